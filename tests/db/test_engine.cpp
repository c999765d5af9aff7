// Which database a venue works on, and the few places the server's SQL differs from the file's.
#include "Engine.h"
#include "Errors.h"
#include "TestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kx::db::Engine;

struct DialectCase {
    const char* name;
    const char* sql;
    const char* server;
};

const DialectCase kDialect[] = {
    {"QuotedMixedCaseNamesFold", R"(SELECT "rec_ID" FROM "TableList")", R"(SELECT "rec_id" FROM "tablelist")"},
    {"ChineseAliasesStay", R"(SELECT 1 AS "部门名称")", R"(SELECT 1 AS "部门名称")"},
    {"TheCollationCStays", R"(name VARCHAR(4) COLLATE "C")", R"(name VARCHAR(4) COLLATE "C")"},
    {"LikeMatchesEitherCase", "WHERE a LIKE ? AND b not like '%x'", "WHERE a ILIKE ? AND b not ILIKE '%x'"},
    {"StringsAreLeftAlone", R"(SELECT 'LIKE "Ab"' || 'it''s like')", R"(SELECT 'LIKE "Ab"' || 'it''s like')"},
    {"WordsContainingLikeStay", "SELECT likely, unlike_x FROM t", "SELECT likely, unlike_x FROM t"},
    {"CommentsAreLeftAlone", "SELECT 1 -- LIKE \"X\"\nFROM t", "SELECT 1 -- LIKE \"X\"\nFROM t"},
};

class DialectTest : public ::testing::TestWithParam<DialectCase> {};

TEST_P(DialectTest, TheServerGetsItsFormAndTheFileTheStatementAsWritten) {
    EXPECT_EQ(kx::db::dialectSql(Engine::Server, QString::fromUtf8(GetParam().sql)).toStdString(), GetParam().server);
    EXPECT_EQ(kx::db::dialectSql(Engine::File, QString::fromUtf8(GetParam().sql)).toStdString(), GetParam().sql);
}

INSTANTIATE_TEST_SUITE_P(Engine, DialectTest, ::testing::ValuesIn(kDialect),
                         [](const auto& info) { return std::string(info.param.name); });

// The connection setting: the environment variable for the venue's file, else database.ini beside it.
class SettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        KX_FILE_ENGINE_ONLY(); // the suite on a server provides its own databases
        saved = qgetenv("KESTRIX_DATABASE");
        qunsetenv("KESTRIX_DATABASE");
        QDir().mkpath(dir.filePath("data"));
        file = dir.filePath("data/VenueData.MDB");
    }
    void TearDown() override {
        if (saved.isNull()) qunsetenv("KESTRIX_DATABASE");
        else qputenv("KESTRIX_DATABASE", saved);
    }
    void writeIni(const QByteArray& text) {
        QFile f(dir.filePath("data/database.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
    QString file;
    QByteArray saved;
};

TEST_F(SettingTest, WithoutOneTheFileIsUsed) { EXPECT_TRUE(kx::db::serverUrlFor(file).isEmpty()); }

TEST_F(SettingTest, TheIniNamesTheServerAsAKeyOrAsTheWholeLine) {
    writeIni("# the venue's server\n[database]\nurl = postgresql://kx@db1:5433/venue\n");
    EXPECT_EQ(kx::db::serverUrlFor(file), "postgresql://kx@db1:5433/venue");
    writeIni("postgresql://kx@db1/venue\n");
    EXPECT_EQ(kx::db::serverUrlFor(file), "postgresql://kx@db1/venue");
}

TEST_F(SettingTest, TheEnvironmentComesFirstForTheVenuesFileOnly) {
    writeIni("url=postgresql://kx@db1/venue\n");
    qputenv("KESTRIX_DATABASE", "postgresql://kx@db2/other");
    EXPECT_EQ(kx::db::serverUrlFor(file), "postgresql://kx@db2/other");
    EXPECT_TRUE(kx::db::serverUrlFor(dir.filePath("back/VenueData-2026-12-01.bak")).isEmpty());
}

TEST_F(SettingTest, APasswordInTheFileOrAnotherKindOfAddressIsRefused) {
    writeIni("url=postgresql://kx:secret@db1/venue\n");
    EXPECT_THROW(kx::db::serverUrlFor(file), kx::DbError);
    writeIni("url=mysql://kx@db1/venue\n");
    EXPECT_THROW(kx::db::serverUrlFor(file), kx::DbError);
}

TEST(ServerAddress, PartsAndTheShownFormWithoutPassword) {
    const auto a = kx::db::parseServerUrl("postgresql://kx@db1:5433/venue?sslmode=require");
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.host, "db1");
    EXPECT_EQ(a.port, 5433);
    EXPECT_EQ(a.user, "kx");
    EXPECT_EQ(a.database, "venue");
    EXPECT_EQ(a.options, "sslmode=require");
    EXPECT_EQ(kx::db::parseServerUrl("postgresql://kx@db1/venue").port, 5432);
    EXPECT_FALSE(kx::db::parseServerUrl("postgresql://kx@db1").valid);
    EXPECT_EQ(kx::db::displayUrl("postgresql://kx:secret@db1/venue"), "postgresql://kx@db1/venue");
}

} // namespace
