// Damaged map data: each fault is one log line naming the file and what is missing, and the
// map goes on without that piece (its entrance still ends and taps are taken).
#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "games/shadow_scene.h"
#include "maps/map_scene1.h"
#include "maps/map_scene2.h"
#include "maps/map_scene3.h"
#include "tests/maps/map_fixture.h"

namespace pebblox_test {
namespace {

namespace fs = std::filesystem;

// The pack seen through symbolic links, with chosen files replaced or taken away.
class DamagedPack {
  public:
    // Links only the top level of the pack into a new temporary directory; deeper directories
    // become real ones when a file inside them is changed. The random number keeps test runs at
    // the same time apart.
    explicit DamagedPack(fs::path pack) : pack_(std::move(pack)) {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("pebblox_maps_" + std::to_string(rd()));
        fs::create_directories(root_);
        linkEntries(pack_, root_);
    }
    ~DamagedPack() {
        // The overload with an error code is used because a destructor must not throw when the
        // directory cannot be removed.
        std::error_code ec;
        fs::remove_all(root_, ec);  // removes the links, never what they point to
    }
    const fs::path& root() const { return root_; }

    // Reads from the pack itself and not from the damaged view, so an edit starts from the
    // generated text. A file that cannot be opened gives an empty string.
    std::string read(const std::string& rel) const {
        std::ifstream in(pack_ / rel);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& rel, const std::string& text) {
        // The link has to go first: opening it for writing would follow it and overwrite the file
        // in the pack.
        materialise(rel);
        std::ofstream(root_ / rel) << text;
    }
    // Nothing is written after the link is dropped, so the file is missing from this view while
    // the pack keeps it.
    void remove(const std::string& rel) { materialise(rel); }

  private:
    // Goes one level deep, linking a subdirectory as a whole. `from` should be absolute, since a
    // relative target would be looked up from the directory that holds the link.
    static void linkEntries(const fs::path& from, const fs::path& to) {
        for (const auto& e : fs::directory_iterator(from))
            fs::create_symlink(e.path(), to / e.path().filename());
    }
    // Turns the linked directories on the way to `rel` into real ones and drops its link.
    void materialise(const std::string& rel) {
        fs::path src = pack_, dst = root_;
        const fs::path path(rel);
        // For res/a/b.plist, the link "res" becomes a real directory filled with links, then "a"
        // does, and at "b.plist" the link is removed and the loop stops, so the siblings at each
        // level stay reachable.
        for (auto it = path.begin(); it != path.end(); ++it) {
            src /= *it;
            dst /= *it;
            if (fs::is_symlink(dst)) fs::remove(dst);
            if (std::next(it) == path.end()) break;
            // A directory made real by an earlier call is kept, and with it the files already
            // changed inside it.
            if (!fs::exists(dst)) {
                fs::create_directory(dst);
                linkEntries(src, dst);
            }
        }
    }

    fs::path pack_, root_;
};

// Replaces one occurrence, counted from 0, so nth = 6 changes the seventh. With too few
// occurrences the text comes back unchanged, and a case built on it then fails for want of a log
// line.
std::string replaceNth(std::string text, const std::string& from, const std::string& to,
                       int nth = 0) {
    size_t at = std::string::npos, start = 0;
    for (int i = 0; i <= nth; ++i) {
        at = text.find(from, start);
        if (at == std::string::npos) return text;
        start = at + from.size();
    }
    return text.replace(at, from.size(), to);
}

const std::string kMap1 = "res/second_scene/image/scene1/";
const std::string kMap2Anim = "res/second_scene/image/scene2/animation/";
const std::string kMap3 = "res/second_scene/image/scene3/";

// One fault: which file of which map is damaged, how, and the words its log line must hold.
struct BadData {
    const char* name;
    int map;                                       // 1, 2 or 3
    std::string file;                              // the damaged file
    std::function<std::string(std::string)> edit;  // nullptr: the file is taken away
    std::vector<std::string> said;                 // what the one log line names
};

// GoogleTest finds this by name when it prints a parameter; without it, it would print the bytes
// of the struct.
void PrintTo(const BadData& c, std::ostream* os) {
    *os << c.name;
}

// The order matters: the last test in the file takes the "AnimationLacksAnEntry" case by its
// index, 6.
const BadData kCases[] = {
    {"LayoutFileMissing", 1, kMap1 + "scene_plist1.plist", nullptr, {"not read"}},
    {"LayoutLacksAGroup",
     1,
     kMap1 + "scene_plist1.plist",
     [](std::string t) { return replaceNth(t, "<key>small</key>", "<key>smalls</key>"); },
     {"\"small\""}},
    {"ItemLacksAKey",
     1,
     kMap1 + "scene_plist1.plist",
     [](std::string t) { return replaceNth(t, "<key>zoder</key>", "<key>zorder</key>", 6); },
     {"\"zoder\"", "\"menu\""}},
    {"LayoutLacksATag",
     1,
     kMap1 + "scene_plist1.plist",
     [](std::string t) {
         // The match takes in the line break and the six spaces, so it relies on how the pack's
         // plist is indented; otherwise nothing is replaced and the case fails.
         return replaceNth(t, "<key>tag</key>\n      <integer>5</integer>",
                           "<key>tag</key>\n      <integer>55</integer>");
     },
     {"tagged 5"}},
    {"ItemFrameMissing",
     1,
     kMap1 + "scene_plist1.plist",
     [](std::string t) { return replaceNth(t, "m1_cinema.png", "m1_cinemx.png"); },
     {"m1_cinemx.png"}},
    {"ItemPictureMissing", 3, kMap3 + "m3_windmill.png", nullptr, {"m3_windmill.png"}},
    {"AnimationLacksAnEntry",
     2,
     kMap2Anim + "animation2.plist",
     [](std::string t) {
         // Cuts out the last entry, from its opening tag to the end of its closing one; 7 is the
         // length of "</dict>". The entry must hold no dictionary of its own.
         size_t last = t.rfind("<dict>");
         size_t end = t.find("</dict>", last);
         return t.erase(last, end + 7 - last);
     },
     {"entry 10"}},
    {"AnimationEntryLacksAKey",
     2,
     kMap2Anim + "animation2.plist",
     [](std::string t) { return replaceNth(t, "<key>num</key>", "<key>nmu</key>", 3); },
     {"entry 3 key \"num\""}},
};

class BadDataTest : public MapTest, public ::testing::WithParamInterface<BadData> {};

// Damages one file, runs the map's entrance to its end, and looks for the fault in the log.
TEST_P(BadDataTest, IsOneLogLineAndTheMapGoesOn) {
    const BadData& c = GetParam();
    DamagedPack damaged(pack);
    if (c.edit)
        damaged.write(c.file, c.edit(damaged.read(c.file)));
    else
        damaged.remove(c.file);
    // Set before the map is created, so that the map loads from the damaged view.
    px::FileSystem::setAssetRoot(damaged.root().string());

    px::HarnessOptions o;
    boot(o);
    Global::getInstance()->setMapEnterType(ENTER_NEW);
    if (c.map == 1) start(MapScene1::createScene());
    if (c.map == 2) start(MapScene2::createScene());
    if (c.map == 3) start(MapScene3::createScene());
    ASSERT_NE(map(), nullptr);
    // Maps 2 and 3 are both given the time of map 2's entrance.
    h->advance(c.map == 1 ? kMap1Entrance : kMap2Entrance);
    EXPECT_TRUE(map()->isTouchReady) << "the entrance ends without the missing piece";

    const std::string base = fs::path(c.file).filename().string();
    std::vector<std::string> lines;
    for (const std::string& line : h->logLines())
        if (line.find(base) != std::string::npos) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0] + " / " + lines.back());
    for (const std::string& s : c.said) EXPECT_NE(lines[0].find(s), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Maps, BadDataTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadData>& info) {
                             return std::string(info.param.name);
                         });

// A place whose animation entry is missing starts without its sprite, and its game opens.
TEST_F(MapTest, APlaceWithoutItsAnimationEntryStillOpensItsGame) {
    DamagedPack damaged(pack);
    const std::string file = kMap2Anim + "animation2.plist";
    damaged.write(file, kCases[6].edit(damaged.read(file)));
    px::FileSystem::setAssetRoot(damaged.root().string());
    open([] { return MapScene2::createScene(); });
    h->advance(kMap2Entrance);
    auto* m = layerAs<MapScene2>();
    // Brings place 10 on screen: content x 3432 is then at 3432 - 1920 = 1512.
    scrollTo(-1920);
    // Taken before the tap: the same number afterwards shows that no sprite was added for the
    // missing animation.
    const size_t children = m->scrollView->getContainer()->getChildrenCount();
    // Forgets the sounds of the entrance, so the list below holds only what the tap played.
    h->audio().clear();
    tapContent({3432, 536});  // place 10
    EXPECT_EQ(effects(), std::vector<std::string>{"res/second_scene/audio/scene2/click.mp3"});
    EXPECT_EQ(m->scrollView->getContainer()->getChildrenCount(), children);
    h->advance(1.35);
    ASSERT_NE(layerAs<ShadowScene>(), nullptr);
    EXPECT_EQ(layerAs<ShadowScene>()->themeIndex, 18);
}

}  // namespace
}  // namespace pebblox_test
