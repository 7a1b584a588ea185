/*
 * Tests Store against real SQLite files, each in a temporary folder of its own. Several tests
 * close the store, or kill the process that holds it, and open the file again, so that the values
 * come from disk and not from memory. Others damage the file or drop its table to see what the
 * store reports and still answers. Tests that expect log lines turn off stderr logging for that
 * stretch and turn it on again.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/storage/store.h"

using namespace px;
namespace fs = std::filesystem;

namespace {

// Declare it before the Store in a test: locals are destroyed in reverse order, so the database
// closes before its folder is deleted.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "pebblox-store-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs the string's writable buffer.
        path = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

TEST(Store, TypedValuesWithDefaultsSurviveReopening) {
    TempDir dir;
    // The "nested" folder does not exist yet; the store has to create it.
    auto file = dir.path / "nested" / "store.sqlite";
    {
        Store s(file);
        EXPECT_TRUE(s.isPersistent());
        EXPECT_FALSE(s.getBool("card_1"));
        EXPECT_TRUE(s.getBool("card_1", true));
        s.setBool("card_1", true);
        s.setInt("n", -12);
        s.setString("name", "熊猫 panda");
    }
    Store s(file);
    EXPECT_TRUE(s.getBool("card_1"));
    EXPECT_EQ(s.getInt("n"), -12);
    EXPECT_EQ(s.getString("name"), "熊猫 panda");
    EXPECT_FALSE(s.has("card_2"));
}

TEST(Store, EveryAcknowledgedWriteSurvivesSigkill) {
    TempDir dir;
    auto file = dir.path / "store.sqlite";
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    // Forks before any Store exists, because a SQLite connection must not be carried across a
    // fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipefd[0]);
        Store s(file);
        for (int i = 0;; ++i) {
            s.setBool("key_" + std::to_string(i), true);
            // Acknowledge only after set returned.
            if (write(pipefd[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    // While the parent holds a write end, the draining read below would never see end of file.
    close(pipefd[1]);
    int last = -1, v;
    while (last < 40 && read(pipefd[0], &v, sizeof v) == sizeof v) last = v;
    kill(child, SIGKILL);
    // Drain acknowledgements that were already sent before the kill landed.
    while (read(pipefd[0], &v, sizeof v) == sizeof v) last = v;
    close(pipefd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Proves the child died from the signal and did not leave through _exit(1) after a failed pipe
    // write.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 40);
    Store s(file);
    // Includes last itself. The child may have stored one more key without acknowledging it, which
    // is not checked.
    for (int i = 0; i <= last; ++i) ASSERT_TRUE(s.getBool("key_" + std::to_string(i))) << i;
}

TEST(Store, CorruptFileIsReportedSetAsideAndReplaced) {
    TempDir dir;
    auto file = dir.path / "store.sqlite";
    {
        std::ofstream out(file, std::ios::binary);
        // A SQLite header is these 15 characters and a zero byte. Here the 16th byte is 0x7f, so
        // the file looks familiar but is not a database.
        out << "SQLite format 3" << std::string(4096, '\x7f');
    }
    std::vector<std::string> lines;
    setLogToStderr(false);
    int sink = addLogSink([&](const std::string& l) { lines.push_back(l); });
    {
        Store s(file);
        EXPECT_TRUE(s.isPersistent());
        ASSERT_TRUE(s.setAside().has_value());
        EXPECT_TRUE(fs::exists(*s.setAside())) << "the damaged file is kept, not deleted";
        EXPECT_FALSE(s.getBool("card_1"));
        s.setBool("card_1", true);
    }
    // Removed before the file is reopened, so the single line expected below comes from the first
    // opening.
    removeLogSink(sink);
    setLogToStderr(true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    Store again(file);
    EXPECT_TRUE(again.getBool("card_1"));
    EXPECT_FALSE(again.setAside().has_value());
}

TEST(Store, AValueWhoseWriteFailedIsStillReadBackThisSession) {
    TempDir dir;
    auto file = dir.path / "s.sqlite";
    Store s(file);
    s.setInt("x", 1);
    // Another connection breaks the store under it, so every later write fails.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "DROP TABLE kv", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    int sink = addLogSink([](const std::string&) {});
    setLogToStderr(false);
    s.setInt("x", 5);
    s.setString("name", "熊猫");
    setLogToStderr(true);
    removeLogSink(sink);
    // The table is gone, so 5 can only come from what the store keeps in memory.
    EXPECT_EQ(s.getInt("x"), 5);
    EXPECT_EQ(s.getString("name"), "熊猫");
    EXPECT_TRUE(s.has("name"));
}

TEST(Store, WriteObserverSeesEveryWrite) {
    TempDir dir;
    Store s(dir.path / "s.sqlite");
    std::vector<std::string> seen;
    // The observer gets values as text: true arrives as "true" and 3 as "3".
    s.onWrite = [&](const std::string& k, const std::string& v) { seen.push_back(k + "=" + v); };
    s.setBool("isShare", true);
    s.setInt("x", 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"isShare=true", "x=3"}));
}

}  // namespace
