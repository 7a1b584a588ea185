// Tests of the asset checker: one damage at a time to a copy of the generated pack must give
// exactly one plain line naming the damaged file, both from the single check on a small tree
// holding only the files that check reads, and from `pebblox-assets check` on the whole pack.
#include "tools/assets/checker.h"
#include "engine/resources/image.h"
#include "tests/engine/resources/test_support.h"
#include "tests/tools/assets/pack_reader.h"
#include "tools/assets/requirements.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace {

using namespace assets_test;
using assets::Checker;
using assets::plist::Value;
namespace req = assets::req;

// Builds a new dictionary and leaves the argument as it was. A key that isn't there gives a plain
// copy, so a misspelt key damages nothing and the test then fails for want of a problem line.
Value without(const Value& dict, const std::string& key) {
    Value out = Value::dict();
    for (const auto& [k, v] : dict.entries())
        if (k != key) out.set(k, v);
    return out;
}

// An n beyond the end copies the whole array instead of failing.
Value firstItems(const Value& array, size_t n) {
    Value out = Value::array();
    for (size_t i = 0; i < n && i < array.items().size(); ++i) out.push(array.items()[i]);
    return out;
}

// The result is as long as the input; an index past the end replaces nothing.
Value withItem(const Value& array, size_t i, Value item) {
    Value out = Value::array();
    for (size_t k = 0; k < array.items().size(); ++k) out.push(k == i ? item : array.items()[k]);
    return out;
}

using Edit = std::function<Value(const Value&)>;

// Turns an edit of a parsed plist into damage to a file: read, edit, write back to the same path.
// The edit is captured by value because the returned function is stored in a Damage and runs long
// after this call.
std::function<void(const fs::path&)> editPlist(Edit edit) {
    return [edit](const fs::path& p) { writePlist(p, edit(readPlist(p))); };
}

// Item `index` of layout group `group` with its key `key` set to `value`.
Edit setLayoutKey(const std::string& group, size_t index, const std::string& key, Value value) {
    // Captures copies, since the arguments are gone when the edit runs. The group must exist, as
    // find() is dereferenced unchecked, while at() throws for a bad index. With "menu", 4, "tag"
    // and 12, the item at index 4 gets tag 12, so a search of the group for tag 5 finds nothing.
    return [=](const Value& root) {
        Value item = root.find(group)->items().at(index);
        item.set(key, value);
        Value out = root;
        out.set(group, withItem(*root.find(group), index, item));
        return out;
    };
}

// The CRC that PNG chunks carry, computed bit by bit with the reflected polynomial. It starts from
// all ones and is inverted at the end, as PNG requires.
std::uint32_t crc32(const std::uint8_t* p, size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// PNG stores its numbers with the high byte first: 100000 is 0x000186a0 and becomes 00 01 86 a0.
// at() throws if the four bytes don't fit in the buffer.
void putBig32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(at + static_cast<size_t>(i)) = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Throws for an unknown name, so a case that names an atlas missing from the requirements fails
// with that name in the message.
const req::Atlas& atlasNamed(const std::string& plist) {
    for (const req::Atlas& a : req::atlases())
        if (a.plist == plist) return a;
    throw std::runtime_error("no atlas " + plist);
}

// One row of the table. Paths are relative to the pack root, and `file` has to be among what
// `copy` brings over, because the damage is done to the small tree. The name also becomes the
// test's name, so keep it to letters, digits and spaces, and unique once the spaces are dropped.
struct Damage {
    const char* name;
    std::vector<std::string> copy;  // files, or folders ending in '/' (their files only)
    std::string file;               // the damaged file; every line must start with it
    std::function<void(const fs::path&)> damage;
    std::function<void(Checker&)> check;  // the single check that reads the file
    std::string says;                     // words the line must hold
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

const std::string kLoading = req::kPublicImage + "LoadingPlist.plist";
const std::string kDogAtlas = req::themeAtlas("dog");
const std::string kBar = req::kPopcornImage + "progressBar.png";

std::vector<Damage> damages() {
    return {
        {"missing atlas frame",
         {kLoading, req::kPublicImage + "LoadingPlist.png"},
         kLoading,
         editPlist([](const Value& root) {
             Value out = root;
             out.set("frames", without(*root.find("frames"), "loading0003.png"));
             return out;
         }),
         [](Checker& c) { c.checkAtlas(atlasNamed(kLoading)); },
         "missing frame \"loading0003.png\""},
        // Named three times over (the atlas list, the theme's pieces, its kuang/small count);
        // still one line.
        {"missing frame of a shadow theme",
         {req::kShadowImage},
         kDogAtlas,
         editPlist([](const Value& root) {
             Value out = root;
             out.set("frames", without(*root.find("frames"), "dog_big_1.png"));
             return out;
         }),
         [](Checker& c) {
             // Both checks run on the same Checker; with one each, a repeated report of the frame
             // could not show up as a second line.
             c.checkAtlas(atlasNamed(kDogAtlas));
             c.checkThemeData();
         },
         "missing frame \"dog_big_1.png\""},
        {"missing layout tag",
         {req::kMap2},
         req::layouts()[1].plist,
         editPlist(setLayoutKey("menu", 4, "tag", Value::integer(12))),
         [](Checker& c) { c.checkLayout(req::layouts()[1]); },
         "group \"menu\" has no item with tag 5"},
        {"missing layout group",
         {req::kMap1},
         req::layouts()[0].plist,
         editPlist([](const Value& root) { return without(root, "small"); }),
         [](Checker& c) { c.checkLayout(req::layouts()[0]); },
         "has no group \"small\""},
        {"missing key of a layout item",
         {req::kMap3},
         req::layouts()[2].plist,
         editPlist([](const Value& root) {
             Value out = root;
             // Works from the inside out: item 2 loses its key, goes back to its old place in a
             // copy of the group, and the copy replaces the group. The position stays the same, so
             // the message can name item 2, counted from 0.
             out.set("animat", withItem(*root.find("animat"), 2,
                                        without(root.find("animat")->items()[2], "zoder")));
             return out;
         }),
         [](Checker& c) { c.checkLayout(req::layouts()[2]); },
         "group \"animat\" item 2 has no key \"zoder\""},
        {"missing key of a jigsaw piece",
         {req::kJigsawImage},
         req::kPintuPlist,
         editPlist([](const Value& root) {
             // The root of this plist is the array of pieces itself, so no group is looked up.
             // Index 6 counts from 0 and is piece 7 in the message.
             return withItem(root, 6, without(root.items()[6], "pos_y"));
         }),
         [](Checker& c) { c.checkJigsawLayout(); },
         "piece 7 (entry 6) has no key \"pos_y\""},
        {"missing card number of a theme",
         {req::kCurCardIdPlist},
         req::kCurCardIdPlist,
         editPlist([](const Value& root) {
             Value out = root;
             out.set("dog", without(*root.find("dog"), "cardId"));
             return out;
         }),
         [](Checker& c) { c.checkCurCardIds(); },
         "theme \"dog\" has no key \"cardId\""},
        {"jigsaw layout with 19 pieces",
         {req::kJigsawImage},
         req::kPintuPlist,
         editPlist([](const Value& root) { return firstItems(root, 19); }),
         [](Checker& c) { c.checkJigsawLayout(); },
         "has 19 entries, but the jigsaw needs exactly 20"},
        {"card list with 19 cards",
         {req::kCardListPlist, req::kCardAudio},
         req::kCardListPlist,
         editPlist([](const Value& root) {
             Value out = root;
             out.set("cardVec", firstItems(*root.find("cardVec"), 19));
             return out;
         }),
         [](Checker& c) { c.checkCardList(); },
         "has 19 entries, but there are 20 cards"},
        {"shadow theme whose kuang and small differ in length",
         {req::kShadowImage},
         req::kYingziPlist,
         editPlist([](const Value& root) {
             // A copy, so it must be set back into the root below for the change to reach the
             // file. Only "small" loses its last entry, going from 3 to 2, while "kuang" keeps 3.
             Value dog = *root.find("dog");
             dog.set("small",
                     firstItems(*dog.find("small"), dog.find("small")->items().size() - 1));
             Value out = root;
             out.set("dog", dog);
             return out;
         }),
         [](Checker& c) { c.checkThemeData(); },
         "\"kuang\" has 3 entries but \"small\" has 2"},
        {"truncated picture",
         {kBar},
         kBar,
         [](const fs::path& p) {
             auto b = readBytes(p);
             // Keeps the front half, signature and header included, so the file still starts as a
             // PNG and fails for its missing data.
             b.resize(b.size() / 2);
             writeBytes(p, b);
         },
         [](Checker& c) { c.checkPicture(kBar, 134, 211); },
         "cut short"},
        // A header claiming 100000 x 100000 pixels must be refused before 40 GB are asked for.
        {"picture header claiming a huge size",
         {kBar},
         kBar,
         [](const fs::path& p) {
             auto b = readBytes(p);
             // In a PNG the IHDR chunk's type starts at byte 12, its width at 16, its height at 20
             // and its checksum at 29.
             putBig32(b, 16, 100000);
             putBig32(b, 20, 100000);
             // The checksum covers the 4 type bytes and the 13 data bytes, 17 from byte 12 on.
             // Without a new one the picture could be refused for a bad checksum, and the size
             // limit would go untested.
             putBig32(b, 29, crc32(b.data() + 12, 17));
             writeBytes(p, b);
         },
         [](Checker& c) { c.checkPicture(kBar, 134, 211); },
         "100000 x 100000"},
    };
}

// A folder is copied one level deep, and into a target that doesn't hold those files yet, since
// copy_file throws on an existing one; a single file overwrites. Failures throw, so a wrong path
// in a case ends the test.
void copyInto(const fs::path& from, const fs::path& to, const std::string& rel) {
    if (!rel.empty() && rel.back() == '/') {
        fs::create_directories(to / rel);
        for (const auto& e : fs::directory_iterator(from / rel))
            if (e.is_regular_file()) fs::copy_file(e.path(), to / rel / e.path().filename());
        return;
    }
    fs::create_directories((to / rel).parent_path());
    fs::copy_file(from / rel, to / rel, fs::copy_options::overwrite_existing);
}

class AssetChecker : public testing::TestWithParam<Damage> {};

TEST_P(AssetChecker, ReportsTheDamageAsOneLineNamingItsFile) {
    const Damage& d = GetParam();
    TempDir small;
    for (const std::string& rel : d.copy) copyInto(packRoot(), small.path(), rel);
    {
        // Proves that `copy` brings everything the check reads. Otherwise a file missing from the
        // small tree could be taken for the damage.
        Checker before(small.path());
        d.check(before);
        ASSERT_EQ(before.problems(), std::vector<std::string>{}) << "the undamaged copy must pass";
    }
    d.damage(small.path() / d.file);
    // A new Checker, so its problems come from the damaged tree alone.
    Checker c(small.path());
    d.check(c);
    // Fatal, because the next line reads the first problem.
    ASSERT_EQ(c.problems().size(), 1u) << testing::PrintToString(c.problems());
    const std::string& line = c.problems()[0];
    // rfind with start 0 can match only at the beginning, so this tests that the line starts with
    // the file's path and a colon.
    EXPECT_EQ(line.rfind(d.file + ": ", 0), 0u) << line;
    EXPECT_NE(line.find(d.says), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;

    // The whole pack as links, with the damaged file in place of its link.
    TempDir whole;
    // Links make a full pack cheap to build for each case and leave the generated one untouched.
    // They point to the paths the iteration gives, so packRoot() has to be absolute for them to
    // resolve.
    for (const auto& e : fs::recursive_directory_iterator(packRoot())) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), packRoot());
        fs::create_directories((whole.path() / rel).parent_path());
        // The file already damaged in the small tree is used again, so both checks see the same
        // bytes.
        if (rel == d.file)
            fs::copy_file(small.path() / d.file, whole.path() / rel);
        else
            fs::create_symlink(e.path(), whole.path() / rel);
    }
    const ToolResult r = runTool("check '" + whole.path().string() + "'");
    EXPECT_EQ(r.status, 1);
    // Exact equality: the tool may print neither a summary nor a second problem, and its wording
    // must match the single check's.
    EXPECT_EQ(r.out, line + "\n");
}

INSTANTIATE_TEST_SUITE_P(OneDamage, AssetChecker, testing::ValuesIn(damages()),
                         [](const testing::TestParamInfo<Damage>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // spaces are dropped and the letter after each is raised: "missing
                             // atlas frame" becomes MissingAtlasFrame, "card list with 19 cards"
                             // becomes CardListWith19Cards.
                             std::string n;
                             bool up = true;
                             for (const char* p = info.param.name; *p; ++p) {
                                 if (*p == ' ') {
                                     up = true;
                                 } else {
                                     // The cast to unsigned char is needed because toupper is
                                     // undefined for negative values, which a plain char can hold.
                                     n += up ? static_cast<char>(
                                                   std::toupper(static_cast<unsigned char>(*p)))
                                             : *p;
                                     up = false;
                                 }
                             }
                             return n;
                         });

}  // namespace

namespace {

// The checker reads pictures with the game's decoder: what the game loads passes, whatever
// its colour type or bit depth, and what it refuses is refused.
TEST(AssetCheckerReaders, AcceptsThePicturesTheGameLoads) {
    struct Case {
        const char* name;
        int colorType, bitDepth;
    };
    for (Case c : {Case{"16-bit RGBA", 6, 16}, Case{"16-bit grey", 0, 16}, Case{"8-bit RGB", 2, 8},
                   Case{"2-bit grey", 0, 2}}) {
        SCOPED_TRACE(c.name);
        TempDir small;
        // Also makes the folders on the way to kBar; the picture itself is replaced below.
        copyInto(packRoot(), small.path(), kBar);
        px::testing::PngPicture pic;
        // The size the check is asked for, so the cases differ in pixel format alone.
        pic.width = 134;
        pic.height = 211;
        pic.colorType = c.colorType;
        pic.bitDepth = c.bitDepth;
        // Samples per pixel by PNG colour type: 6 is RGBA with 4, 2 is RGB with 3, and the grey
        // type 0 has 1.
        const int channels = c.colorType == 6 ? 4 : c.colorType == 2 ? 3 : 1;
        // The largest sample the depth can hold: 3 for 2 bits, 255 for 8, 65535 for 16.
        const unsigned top = (1u << c.bitDepth) - 1;
        // One 16-bit element per sample whatever the depth, so the RGBA case holds 134 * 211 * 4 =
        // 113096 of them.
        pic.samples.assign(size_t(pic.width) * pic.height * channels, uint16_t(top));
        const std::vector<uint8_t> bytes = px::testing::encodePng(pic);
        // Settles first that the game's decoder takes the picture; without that, a pass from the
        // checker would say nothing about agreement.
        ASSERT_TRUE(px::decodePng(bytes.data(), bytes.size()).ok()) << "the game loads it";
        writeBytes(small.path() / kBar, bytes);
        Checker checker(small.path());
        checker.checkPicture(kBar, 134, 211);
        EXPECT_EQ(checker.problems(), std::vector<std::string>{});

        // Cut short, the game refuses it, and so does the checker.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
        ASSERT_FALSE(px::decodePng(cut.data(), cut.size()).ok());
        writeBytes(small.path() / kBar, cut);
        // A second Checker, so the count of 1 belongs to the cut file alone.
        Checker refused(small.path());
        refused.checkPicture(kBar, 134, 211);
        EXPECT_EQ(refused.problems().size(), 1u);
    }
}

}  // namespace
