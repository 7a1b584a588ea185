// The store never reports a value as kept when it is not durable, and keeps trying.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/storage/store.h"
#include "tests/engine/storage/faulty_vfs.h"

using namespace px;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "pebblox-store-faults-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

void runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Tables named like ours but of another shape: the file is moved aside, a fresh store takes
// its place, and writes are durable again.
TEST(StoreFaults, ATableOfAnotherShapeIsSetAsideAndWritesAreDurable) {
    for (const char* schema : {
             "CREATE TABLE kv (k INTEGER, v BLOB); INSERT INTO kv VALUES (1, x'00');",
             "CREATE TABLE kv (key TEXT, value TEXT); INSERT INTO kv VALUES ('card_1', 'true');",
             "CREATE TABLE kv (id INTEGER PRIMARY KEY, key TEXT, value TEXT);",
         }) {
        SCOPED_TRACE(schema);
        TempDir dir;
        fs::path file = dir.path / "store.sqlite";
        runSql(file, schema);
        {
            Store s(file);
            ASSERT_TRUE(s.setAside().has_value());
            EXPECT_TRUE(fs::exists(*s.setAside()));
            EXPECT_TRUE(s.setBool("card_2", true));
            EXPECT_EQ(s.pendingWrites(), 0u);
        }
        Store again(file);
        EXPECT_FALSE(again.setAside().has_value());
        EXPECT_TRUE(again.getBool("card_2"));
    }
}

TEST(StoreFaults, AReadOnlyFileKeepsWhatItHoldsAndReportsEveryWrite) {
    TempDir dir;
    fs::path file = dir.path / "store.sqlite";
    {
        Store s(file);
        ASSERT_TRUE(s.setBool("card_1", true));
    }
    px::testing::VfsFaults faults{.readOnly = true};
    {
        Store s(file, px::testing::faultyVfs(&faults));
        EXPECT_FALSE(s.setAside().has_value());  // nothing wrong with the file itself
        EXPECT_TRUE(s.getBool("card_1"));
        EXPECT_FALSE(s.setBool("card_2", true));
        EXPECT_TRUE(s.getBool("card_2"));  // kept for the session
        EXPECT_EQ(s.pendingWrites(), 1u);
        EXPECT_FALSE(s.flush());
    }
    Store after(file);
    EXPECT_TRUE(after.getBool("card_1"));
    EXPECT_FALSE(after.getBool("card_2"));  // it was never acknowledged
}

// A full disk: the failed value is reported, kept, and written with the next write or flush
// once there is room.
TEST(StoreFaults, AFullDiskIsReportedAndTheValueIsWrittenOnceThereIsRoom) {
    for (bool byFlush : {false, true}) {
        SCOPED_TRACE(byFlush ? "flush" : "next write");
        TempDir dir;
        fs::path file = dir.path / "store.sqlite";
        px::testing::VfsFaults faults;
        {
            Store s(file, px::testing::faultyVfs(&faults));
            ASSERT_TRUE(s.isPersistent());
            ASSERT_TRUE(s.setBool("card_1", true));
            faults.diskFull = true;
            EXPECT_FALSE(s.setBool("card_2", true));
            EXPECT_FALSE(s.setBool("card_3", true));
            EXPECT_TRUE(s.getBool("card_2"));
            EXPECT_EQ(s.pendingWrites(), 2u);
            faults.diskFull = false;
            if (byFlush)
                EXPECT_TRUE(s.flush());
            else
                EXPECT_TRUE(s.setBool("card_4", true));
            EXPECT_EQ(s.pendingWrites(), 0u);
        }
        Store after(file);
        EXPECT_TRUE(after.getBool("card_1"));
        EXPECT_TRUE(after.getBool("card_2"));
        EXPECT_TRUE(after.getBool("card_3"));
        EXPECT_EQ(after.getBool("card_4"), !byFlush);
    }
}

}  // namespace
