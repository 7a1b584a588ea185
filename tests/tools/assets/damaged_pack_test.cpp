// The asset checker on seeded damaged copies of pack files: it never crashes, hangs or throws,
// and reports in plain one-line problems; `pebblox-assets check` survives a damaged tree.
#include "tests/engine/resources/damage.h"
#include "tests/tools/assets/pack_reader.h"
#include "tools/assets/checker.h"
#include "tools/assets/png_io.h"
#include "tools/assets/requirements.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <functional>

namespace {

using namespace assets_test;
using assets::Checker;
namespace req = assets::req;
namespace damage = px::damage;

// The result refers to an element of the list, so it lasts only as long as the list that
// req::armatures() hands out. An unlisted path throws, so a test cannot go on with nothing to
// check.
const req::Armature& armatureAt(const std::string& path) {
    for (const req::Armature& a : req::armatures())
        if (a.path == path) return a;
    throw std::runtime_error("no armature " + path);
}

const req::Atlas& atlasAt(const std::string& plist) {
    for (const req::Atlas& a : req::atlases())
        if (a.plist == plist) return a;
    throw std::runtime_error("no atlas " + plist);
}

// A name ending in '/' copies the regular files directly in that folder and leaves its subfolders
// out. That branch does not overwrite, so copying the same folder twice into one tree throws,
// while a single file replaces what is there.
void copyInto(const fs::path& to, const std::string& rel) {
    if (!rel.empty() && rel.back() == '/') {
        fs::create_directories(to / rel);
        for (const auto& e : fs::directory_iterator(packRoot() / rel))
            if (e.is_regular_file()) fs::copy_file(e.path(), to / rel / e.path().filename());
        return;
    }
    fs::create_directories((to / rel).parent_path());
    fs::copy_file(packRoot() / rel, to / rel, fs::copy_options::overwrite_existing);
}

// These are EXPECTs, so one bad line does not hide the others; the caller looks at HasFailure() to
// stop.
void expectPlainLines(const std::vector<std::string>& problems, const std::string& how) {
    // A damaged copy of one file gives a handful of lines, never one per impossible frame.
    EXPECT_LT(problems.size(), 200u) << how;
    for (const std::string& p : problems) {
        EXPECT_NE(p.find(": "), std::string::npos) << how << ": " << p;
        EXPECT_EQ(p.find('\n'), std::string::npos) << how << ": " << p;
        // rfind with position 0 can match only at the start, so a line that merely mentions "res/"
        // further on still fails.
        EXPECT_NE(p.rfind("res/", 0), std::string::npos) << how << ": " << p;
    }
}

// One row of the parameterized test. `copy` must bring in whatever `check` reads besides `file`,
// or each round would report a missing neighbour instead of the damage.
struct Target {
    const char* name;
    std::vector<std::string> copy;  // files, or folders ending in '/'
    std::string file;               // the file damaged
    enum Kind { Plist, Json, Png } kind;
    std::function<void(Checker&)> check;
    int copies = 60;  // fewer where one check decodes a folder of pictures
};

class DamagedPackCopies : public testing::TestWithParam<Target> {};

// The tree is built once and only `file` is rewritten in each round, so a check meets one damaged
// file among intact ones.
TEST_P(DamagedPackCopies, AreReportedInPlainLinesWithoutCrashing) {
    const Target& t = GetParam();
    TempDir tree;
    for (const std::string& rel : t.copy) copyInto(tree.path(), rel);
    // Read from the pack and not from the tree, so that each copy starts from whole bytes and
    // damage never piles up.
    const std::vector<std::uint8_t> original = readBytes(packRoot() / t.file);
    const std::string text(original.begin(), original.end());
    // The seeds are fixed, so a copy named by c.how in a failure can be made again by running the
    // test again.
    std::vector<damage::Copy> copies =
        t.kind == Target::Png    ? damage::pngCopies(original, t.copies, 81)
        : t.kind == Target::Json ? damage::jsonCopies(text, t.copies, 82)
                                 : damage::plistCopies(text, t.copies, 83);
    int reported = 0;
    for (const damage::Copy& c : copies) {
        writeBytes(tree.path() / t.file, c.bytes);
        // A new checker for each copy keeps the problems of earlier copies out of the counts
        // below.
        Checker checker(tree.path());
        ASSERT_NO_THROW(t.check(checker)) << c.how;
        expectPlainLines(checker.problems(), c.how);
        reported += !checker.problems().empty();
        if (HasFailure()) return;
    }
    // Damage may leave a file acceptable, so not every copy has to be reported. The division is
    // whole: 60 copies need at least 21 reports and 20 copies at least 7, which a check that
    // notices nothing cannot reach.
    EXPECT_GT(reported, t.copies / 3);
}

// The fields are filled by position: a trailing 20 sets `copies`, and rows without it keep 60. The
// last lambda turns `name` into the test's name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPackCopies,
    testing::Values(
        Target{"Atlas",
               {req::kPopcornImage + "popcornList.plist", req::kPopcornImage + "popcornList.png"},
               req::kPopcornImage + "popcornList.plist",
               Target::Plist,
               [](Checker& c) { c.checkAtlas(atlasAt(req::kPopcornImage + "popcornList.plist")); }},
        Target{"Layout",
               {req::kMap2},
               req::layouts()[1].plist,
               Target::Plist,
               [](Checker& c) { c.checkLayout(req::layouts()[1]); },
               20},
        Target{"PlaceAnimations",
               {req::kMap2Anim},
               req::kAnimation2Plist,
               Target::Plist,
               [](Checker& c) { c.checkAnimation2(); },
               20},
        Target{"Particles",
               {req::kPopcornImage + "xing.plist", req::kPopcornImage + "particle_star.png"},
               req::kPopcornImage + "xing.plist",
               Target::Plist,
               [](Checker& c) { c.checkParticle(req::kPopcornImage + "xing.plist"); }},
        Target{"Armature",
               {req::kPopcornImage + "xiaoshoutishi.ExportJson",
                req::kPopcornImage + "xiaoshoutishi_parts/"},
               req::kPopcornImage + "xiaoshoutishi.ExportJson",
               Target::Json,
               [](Checker& c) {
                   // The lookup happens when the check runs, inside ASSERT_NO_THROW, so a path
                   // missing from the list fails this case alone.
                   c.checkArmature(armatureAt(req::kPopcornImage + "xiaoshoutishi.ExportJson"));
               }},
        Target{"Picture",
               {req::kPopcornImage + "particle_star.png"},
               req::kPopcornImage + "particle_star.png",
               Target::Png,
               [](Checker& c) { c.checkPicture(req::kPopcornImage + "particle_star.png"); }}),
    [](const testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

// Numbers no game could use, put in the pack's files one at a time: one plain line, at once.
TEST(HostileNumbers, AreOneLineEach) {
    using assets::plist::Value;
    // `edit` gets the parsed root and returns a changed copy, and `says` is text that the single
    // problem line must contain.
    struct Case {
        const char* name;
        std::vector<std::string> copy;
        std::string file;
        std::function<Value(const Value&)> edit;
        std::function<void(Checker&)> check;
        const char* says;
    };
    // Makes an edit that sets `num` in the first `anim` entry and copies the rest unchanged, so
    // one line is the right answer. The inner lambda captures num by value because it outlives
    // this call. Of the numbers used below, 4294967297 is 2^32 + 1: cut to 32 bits it would be 1
    // and look like a sound count.
    auto withNum = [](long long num) {
        return [num](const Value& root) {
            Value anim = Value::array();
            for (size_t i = 0; i < root.find("anim")->items().size(); ++i) {
                Value e = root.find("anim")->items()[i];
                if (i == 0) e.set("num", Value::integer(num));
                anim.push(e);
            }
            Value out = root;
            out.set("anim", anim);
            return out;
        };
    };
    const std::string atlas = req::kPopcornImage + "popcornList.plist";
    const Case cases[] = {
        // Each of these once counted frames up to the number (for ever, in effect).
        {"frame count with five digits",
         {req::kMap2Anim},
         req::kAnimation2Plist,
         withNum(100000),
         [](Checker& c) { c.checkAnimation2(); },
         "at most 9999 frames"},
        {"frame count beyond an int",
         {req::kMap2Anim},
         req::kAnimation2Plist,
         withNum(4294967297LL),
         [](Checker& c) { c.checkAnimation2(); },
         "out of range"},
        // x + w overflowed a long long.
        {"frame x at the largest integer",
         {atlas, req::kPopcornImage + "popcornList.png"},
         atlas,
         [](const Value& root) {
             // Each level is a copy, so the change has to be put back from the inside out: the
             // frame into `frames`, then `frames` into the root.
             Value frames = *root.find("frames");
             Value f = frames.entries()[0].second;
             // This value still fits a long long, so the property list itself reads well and it is
             // the atlas check that has to refuse it.
             f.set("x", Value::integer(9223372036854775807LL));
             frames.set(frames.entries()[0].first, f);
             Value out = root;
             out.set("frames", frames);
             return out;
         },
         [&](Checker& c) { c.checkAtlas(atlasAt(atlas)); },
         "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tree;
        for (const std::string& rel : c.copy) copyInto(tree.path(), rel);
        // The edited value goes back through the property-list writer, so the file stays well
        // formed and only the number is hostile. The read is finished before the write truncates
        // the same file.
        writePlist(tree.path() / c.file, c.edit(readPlist(tree.path() / c.file)));
        Checker checker(tree.path());
        c.check(checker);
        // An ASSERT, because the lines below index the first problem.
        ASSERT_EQ(checker.problems().size(), 1u) << testing::PrintToString(checker.problems());
        EXPECT_EQ(checker.problems()[0].rfind(c.file + ": ", 0), 0u) << checker.problems()[0];
        EXPECT_NE(checker.problems()[0].find(c.says), std::string::npos) << checker.problems()[0];
    }
}

// A pipe where a picture should be would block the reader for ever.
TEST(HostileFiles, APipeInPlaceOfAPictureIsOneLine) {
    TempDir tree;
    const std::string rel = req::kPopcornImage + "particle_star.png";
    fs::create_directories((tree.path() / rel).parent_path());
    // Nothing opens this pipe for writing, so an ordinary open for reading would wait here. The
    // checker therefore has to look at the kind of file before it opens it.
    ASSERT_EQ(mkfifo((tree.path() / rel).c_str(), 0600), 0);
    Checker checker(tree.path());
    checker.checkPicture(rel);
    ASSERT_EQ(checker.problems().size(), 1u) << testing::PrintToString(checker.problems());
    EXPECT_EQ(checker.problems()[0].rfind(rel + ": is not a regular file", 0), 0u)
        << checker.problems()[0];
}

// Hostile values the seeded copies reach only by chance, each read by the property-list reader
// (which the checker and generator share): a plain error or a value that reads back exactly.
TEST(HostilePropertyLists, AreRefusedOrReadExactly) {
    // The 100000 arrays are all closed again, so the text is balanced and depth is the only reason
    // to refuse it. A reader that recursed without a limit would run out of stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    for (int i = 0; i < 100000; ++i) deep += "</array>";
    const std::string head = "<plist version=\"1.0\">", tail = "</plist>";
    // The integers sit on the edges of a long long: 9223372036854775808 is one past the largest
    // and its negative is the smallest. 1e300 fits a double, whereas 1e999 is beyond its range of
    // about 1.8e308.
    struct Case {
        std::string body;
        bool ok;
    } cases[] = {
        {deep, false},
        {"<integer>9223372036854775808</integer>", false},
        {"<integer>-9223372036854775808</integer>", true},
        {"<real>1e300</real>", true},
        {"<real>-1e300</real>", true},
        {"<real>9.3e18</real>", true},
        {"<real>1e999</real>", false},
        {"<real>nan</real>", false},
        {"<string>1e300</string>", true},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters because the nested body is 1.5 million characters long.
        SCOPED_TRACE(c.body.substr(0, 60));
        std::string error;
        auto v = assets::plist::parse(head + c.body + tail, error);
        ASSERT_EQ(v.has_value(), c.ok) << error;
        if (!v) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        // A whole number is read only when it fits; then it is the real truncated.
        if (auto r = v->asReal()) {
            // For 1e300 there must be no integer at all, not a wrapped one. The limit 9.2e18 lies
            // just under 2^63, about 9.22e18, so a missing integer is accepted only close to that
            // edge or past it.
            if (auto i = v->asInteger())
                EXPECT_EQ(double(*i), std::trunc(*r));
            else
                EXPECT_GE(std::fabs(*r), 9.2e18);
        }
    }
}

TEST(HostilePictures, AHeaderClaimingMoreThanTheFileHoldsIsRefusedBeforeAllocating) {
    // A 16384 x 16384 header with the CRC made right: 1 GiB of pixels from a file of a kilobyte.
    std::vector<std::uint8_t> b =
        readBytes(packRoot() / (req::kPopcornImage + "particle_star.png"));
    // The damage is chosen by the seed, so the wanted header is searched for by its description
    // and only the first match is decoded.
    for (const damage::Copy& c : damage::pngCopies(b, 300, 84)) {
        if (c.how.find("header claims 16384 x 16384") == std::string::npos) continue;
        std::string error;
        EXPECT_FALSE(assets::decodePngBytes(c.bytes, error)) << c.how;
        EXPECT_NE(error.find("cut short"), std::string::npos) << error;
        return;
    }
    // Reached when no copy matched; without it the test would pass having decoded nothing.
    FAIL() << "no copy with a 16384 x 16384 header";
}

// The whole tool on a tree where every property list and armature is a damaged copy and every
// other file is the pack's: it finishes with status 1 and one plain line per problem.
TEST(DamagedPackTree, CheckFinishesWithPlainLines) {
    TempDir whole;
    // One generator hands every damaged file its own seed. Directory order is unspecified, so
    // which file gets which seed can differ between file systems.
    damage::Rng rng(85);
    int damaged = 0;
    for (const auto& e : fs::recursive_directory_iterator(packRoot())) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), packRoot());
        const std::string ext = rel.extension().string();
        fs::create_directories((whole.path() / rel).parent_path());
        if (ext != ".plist" && ext != ".ExportJson") {
            // A link spares copying the large rest of the pack. Its target is resolved from the
            // link's own folder, so the pack's root has to be an absolute path.
            fs::create_symlink(e.path(), whole.path() / rel);
            continue;
        }
        const std::vector<std::uint8_t> bytes = readBytes(e.path());
        const std::string text(bytes.begin(), bytes.end());
        auto copy = ext == ".plist" ? damage::plistCopies(text, 1, rng.next())
                                    : damage::jsonCopies(text, 1, rng.next());
        writeBytes(whole.path() / rel, copy[0].bytes);
        ++damaged;
    }
    // Guards against an empty or misplaced pack, where the tool would have no damage to find.
    ASSERT_GT(damaged, 20);
    const ToolResult r = runTool("check '" + whole.path().string() + "'");
    // Status 1 tells reported problems from a crash, which comes back as -1 or as the shell's 128
    // plus the signal number.
    ASSERT_EQ(r.status, 1) << r.out.substr(0, 2000);
    std::vector<std::string> lines;
    // Every line must end in a newline. For "a: b\nc: d\n" the starts are 0 and 5, and the loop
    // ends at 10, the size; a tail without a newline fails the ASSERT.
    for (size_t at = 0; at < r.out.size();) {
        size_t end = r.out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "the last line is cut";
        lines.push_back(r.out.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_FALSE(lines.empty());
    for (const std::string& l : lines) EXPECT_NE(l.find(": "), std::string::npos) << l;
}

}  // namespace
