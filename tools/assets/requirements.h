// What the game names in its asset tree. The generator writes these; the checker verifies them.
#pragma once

#include <string>
#include <vector>

namespace assets::req {

// A picture file the game loads by its path. width/height 0: any size.
struct Picture {
    std::string path;
    int width = 0;
    int height = 0;
};

// Numbered picture files: base + %04d + ".png", frames 1..count.
struct Sequence {
    std::string base;
    int count;
};

// An atlas and the frame names the game asks for by name.
struct Atlas {
    std::string plist;
    std::vector<std::string> frames;
};

struct Armature {
    std::string path;
    std::string name;
    std::vector<std::string> animations;
};

// An extra picture that completes a shadow theme when a piece is placed.
struct ThemeExtra {
    int piece;
    std::string frame;
    int x, y, z;
};

struct Theme {
    std::string name;
    int card;       // card number
    int minPieces;  // the extra frames name pieces up to this number
    std::vector<ThemeExtra> extras;
};

// A map layout: the groups it must have and the tags the map looks up.
struct LayoutGroup {
    std::string name;
    std::vector<int> tags;  // tags that must exist in this group (empty: see anyGroupTags)
    bool framesFromAtlas;   // true: "image" is a frame of `atlas`; false: a file in `dir`
};

struct Layout {
    std::string plist;
    std::string dir;    // picture folder of the map ("res/second_scene/image/sceneN/")
    std::string atlas;  // map atlas, or empty
    std::vector<LayoutGroup> groups;
    std::vector<int> anyGroupTags;  // map 3: tags that must exist in some group
};

// Directories.
inline const std::string kPublicImage = "res/public/image/";
inline const std::string kPublicAudio = "res/public/audio/";
inline const std::string kTitleImage = "res/mainScene/image/";
inline const std::string kTitleAudio = "res/mainScene/audio/";
inline const std::string kChooserImage = "res/second_scene/image/scene/";
inline const std::string kChooserAudio = "res/second_scene/audio/scene/";
inline const std::string kMap1 = "res/second_scene/image/scene1/";
inline const std::string kMap1Anim = "res/second_scene/image/scene1/animation/";
inline const std::string kMap1Audio = "res/second_scene/audio/scene1/";
inline const std::string kMap2 = "res/second_scene/image/scene2/";
inline const std::string kMap2Anim = "res/second_scene/image/scene2/animation/";
inline const std::string kMap2Audio = "res/second_scene/audio/scene2/";
inline const std::string kMap3 = "res/second_scene/image/scene3/";
inline const std::string kPopcornImage = "res/game_popcorn/image/";
inline const std::string kPopcornAudio = "res/game_popcorn/audio/";
inline const std::string kShadowImage = "res/game_shadow/image/";
inline const std::string kShadowAudio = "res/game_shadow/audio/";
inline const std::string kShadowVideo = "res/game_shadow/video/";
inline const std::string kCardImage = "res/game_card/image/";
inline const std::string kCardAudio = "res/game_card/audio/";
inline const std::string kShareImage = "res/share/image/";
inline const std::string kGateImage = "parent_door/image/";
inline const std::string kGateAudio = "parent_door/audio/";
inline const std::string kParentCentre = "parent_center/";
inline const std::string kJigsawImage = "res/game_jigsaw/image/";
inline const std::string kJigsawAudio = "res/game_jigsaw/audio/";
inline const std::string kFonts = "fonts/";

// Data files.
inline const std::string kYingziPlist = kShadowImage + "yingzi_Plist.plist";
inline const std::string kCurCardIdPlist = kShadowImage + "curCardIdPlist.plist";
inline const std::string kCardListPlist = kCardImage + "cardList.plist";
inline const std::string kAnimation2Plist = kMap2Anim + "animation2.plist";
inline const std::string kPintuPlist = kJigsawImage + "pintu1.plist";

// The 19 shadow themes in index order.
const std::vector<Theme>& themes();
// "<theme>Plist.plist" in the shadow picture folder.
std::string themeAtlas(const std::string& theme);

const std::vector<Picture>& pictures();    // picture files named by path (not sequences)
const std::vector<Sequence>& sequences();  // picture-file frame sequences
const std::vector<Atlas>& atlases();       // every named atlas and its named frames
const std::vector<Layout>& layouts();      // map layouts 1..3
const std::vector<Armature>& armatures();
const std::vector<std::string>& particles();  // particle files; each must have a finite duration
const std::vector<std::string>& sounds();     // music, effects and voice lines named by path
const std::vector<std::string>& videos();
const std::vector<std::string>& fonts();

// Map 2 place animations: the entries of "anim" that the map plays.
const std::vector<int>& animation2UsedEntries();
inline constexpr int kAnimation2Entries = 11;
inline constexpr int kCards = 20;
inline constexpr int kJigsawPieces = 20;
inline constexpr int kJigsawThemes = 4;

// Where a town map puts things, for previews and geometry tests.
struct Rect {
    int x, y, w, h;  // content coordinates, y up
};
struct FixedSprite {
    std::string picture;  // a file, or "atlas.plist#frame"
    double x, y, anchorX, anchorY;
    int z;
    bool layer;  // a layer child (hills with parallax), drawn behind the content at offset 0
};
struct MapGeometry {
    std::string layout;
    unsigned background;  // 0xRRGGBB
    std::vector<Rect> places;
    std::vector<std::pair<int, int>> hillsideFinalX;  // tag -> final x (y 0)
    std::vector<std::pair<int, double>> rotations;    // tag -> degrees clockwise when built
    std::vector<FixedSprite> fixed;
    // place -> tags of the layout items that picture it (a tap on them starts the place)
    std::vector<std::vector<int>> placeItems;
};
const std::vector<MapGeometry>& maps();

// Every concrete path above (pictures, sequence frames, plists, armatures, particles, sounds,
// videos, fonts), sorted.
std::vector<std::string> concretePaths();

// "base" + %04d + ".png".
std::string frameName(const std::string& base, int i);

}  // namespace assets::req
