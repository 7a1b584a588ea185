/*
 * Tests that a path can name only something inside the asset root. One table of paths drives both
 * check, which reports a refusal in its result, and resolve, which must reach the same verdict and
 * also log it. Sibling paths are joined without being cleaned, so they are put through check again
 * to see an escape refused. The file tests point the root at a temporary folder, read through it,
 * and confirm that the former root is back once that folder's object is gone.
 */
#include "engine/resources/file_system.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::LogCapture;
using testing::TempAssets;

// A row sets either cleaned or reason. A refused row must have a reason, because it is passed to
// find(), which may not be given a null pointer.
struct PathCase {
    const char* path;
    const char* cleaned;  // nullptr: refused
    const char* reason;   // part of the refusal text
};

// A ".." removes the nearest part still kept: "a/b/../../c" goes a, a/b, a, nothing, c. With
// nothing left to remove the path is refused at once, so "res/../../res/a.png" fails although it
// seems to end up in res again.
const PathCase kPaths[] = {
    {"res/a.png", "res/a.png", nullptr},
    {"a/../b", "b", nullptr},
    {"./res//image/./x.plist", "res/image/x.plist", nullptr},
    {"res/image/../audio/a.mp3", "res/audio/a.mp3", nullptr},
    {"a/b/../../c", "c", nullptr},
    {"dir/", "dir", nullptr},
    {"/etc/passwd", nullptr, "absolute"},
    {"../x", nullptr, "leaves the asset root"},
    {"a/../../x", nullptr, "leaves the asset root"},
    {"res/../../res/a.png", nullptr, "leaves the asset root"},
    {"..", nullptr, "leaves the asset root"},
    {"", nullptr, "empty"},
    {".", nullptr, "asset root itself"},
    {"a/..", nullptr, "asset root itself"},
    {"res\\a.png", nullptr, "backslash"},
};

TEST(FileSystemPaths, CleansOrRefusesEachPath) {
    for (const auto& c : kPaths) {
        SCOPED_TRACE(c.path);
        ResolvedPath r = FileSystem::check(c.path);
        if (c.cleaned) {
            EXPECT_TRUE(r.ok()) << r.error;
            EXPECT_EQ(r.relative, c.cleaned);
            // The full path is built from the cleaned form, not from the text that was passed in.
            EXPECT_EQ(r.full, FileSystem::assetRoot() + "/" + c.cleaned);
        } else {
            EXPECT_FALSE(r.ok());
            EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
            // A refusal leaves both paths empty, so a caller that overlooks the error has no
            // usable path in hand.
            EXPECT_TRUE(r.relative.empty());
            EXPECT_TRUE(r.full.empty());
        }
    }
}

TEST(FileSystemPaths, ResolveLogsOneLineOnlyForARefusal) {
    for (const auto& c : kPaths) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        ResolvedPath r = FileSystem::resolve(c.path);
        EXPECT_EQ(r.ok(), c.cleaned != nullptr);
        if (c.cleaned) {
            EXPECT_EQ(log.count(), 0u) << log.joined();
        } else {
            ASSERT_EQ(log.count(), 1u) << log.joined();
            // The path is looked for as it was given and within quotes, so even the empty path
            // shows in the log, as ''.
            EXPECT_NE(log.lines()[0].find(std::string("'") + c.path + "'"), std::string::npos);
            EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
        }
    }
}

// directoryOf keeps the trailing slash and gives an empty string when there is no folder, so a
// name can be appended in both cases. An absolute name is returned unchanged, and ".." stays in
// the result.
TEST(FileSystemPaths, DirectoriesAndSiblings) {
    struct Case {
        const char* dataFile;
        const char* name;
        const char* dir;
        const char* sibling;
    } cases[] = {
        {"res/map/atlas.plist", "atlas.png", "res/map/", "res/map/atlas.png"},
        {"atlas.plist", "atlas.png", "", "atlas.png"},
        {"res/map/a.ExportJson", "../shared/b.png", "res/map/", "res/map/../shared/b.png"},
        {"res/map/a.plist", "/abs.png", "res/map/", "/abs.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataFile);
        EXPECT_EQ(FileSystem::directoryOf(c.dataFile), c.dir);
        EXPECT_EQ(FileSystem::siblingPath(c.dataFile, c.name), c.sibling);
    }
    // A data file's name still goes through the root check.
    EXPECT_TRUE(FileSystem::check(FileSystem::siblingPath("res/a.plist", "../b.png")).ok());
    // Joined, this is "res/../../b.png": the first ".." uses up res and the second leaves the
    // root. With a single ".." the result is "b.png", still inside.
    EXPECT_FALSE(FileSystem::check(FileSystem::siblingPath("res/a.plist", "../../b.png")).ok());
    EXPECT_FALSE(FileSystem::check(FileSystem::siblingPath("res/a.plist", "/b.png")).ok());
}

TEST(FileSystemFiles, ReadsFilesUnderTheRootOnly) {
    TempAssets assets;
    // The length is given because a string built from the bare literal would end at the NUL byte.
    assets.write("res/data.txt", std::string("a\0b\n", 4));
    assets.write("res/empty.txt", "");
    assets.mkdir("res/folder");
    // A file beside the root that "../" would reach.
    std::string outside = assets.root().filename().string() + "-outside.txt";
    { std::ofstream(assets.root().parent_path() / outside) << "secret"; }

    // The path is a std::string since one row is put together at run time. "res/./sub/../data.txt"
    // must work although no folder res/sub was made, which shows that paths are cleaned as text
    // before the disk is touched.
    struct Case {
        std::string path;
        bool exists;
        const char* content;  // nullptr: the read fails
        const char* reason;
    } cases[] = {
        {"res/data.txt", true, "a?b\n", nullptr},
        {"res/./sub/../data.txt", true, "a?b\n", nullptr},
        {"res/empty.txt", true, "", nullptr},
        {"res/missing.txt", false, nullptr, "not found"},
        {"res/folder", false, nullptr, "not a regular file"},
        {"../" + outside, false, nullptr, "leaves the asset root"},
        {"/etc/hostname", false, nullptr, "absolute"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // exists answers for regular files only: the folder is on disk, yet its row expects false.
        EXPECT_EQ(FileSystem::exists(c.path), c.exists);
        std::vector<uint8_t> bytes;
        std::string error;
        bool ok = FileSystem::readBytes(c.path, bytes, error);
        if (c.content) {
            ASSERT_TRUE(ok) << error;
            // '?' stands for a NUL byte, which must come through unchanged.
            std::string expected = c.content;
            for (auto& ch : expected)
                if (ch == '?') ch = '\0';
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
        } else {
            EXPECT_FALSE(ok);
            // A failed read leaves the output empty, and the reason comes back through error.
            EXPECT_TRUE(bytes.empty());
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
    // This file lies beside the temporary root and not in it, so it is removed by hand.
    std::filesystem::remove(assets.root().parent_path() / outside);
}

TEST(FileSystemFiles, RootIsRestoredAndTrailingSlashesDropped) {
    std::string before = FileSystem::assetRoot();
    {
        TempAssets assets;
        EXPECT_EQ(FileSystem::assetRoot(), assets.root().string());
        // Were the slashes kept, the root would no longer equal the folder's name, and joining it
        // with "/" and a relative path would give a run of slashes.
        FileSystem::setAssetRoot(assets.root().string() + "//");
        EXPECT_EQ(FileSystem::assetRoot(), assets.root().string());
        assets.write("x.txt", "x");
        EXPECT_TRUE(FileSystem::exists("x.txt"));
    }
    // The end of the block brings back the root from before TempAssets, even though the root was
    // set again inside it.
    EXPECT_EQ(FileSystem::assetRoot(), before);
}

}  // namespace
}  // namespace px
