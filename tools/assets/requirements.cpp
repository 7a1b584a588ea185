/*
 * Holds the asset requirements as tables, each built on its first call and then shared by const
 * reference for the rest of the run. The theme table feeds others: pictures, atlases and videos
 * loop over it, so one new theme adds a picture, an atlas and a video. concretePaths flattens the
 * path tables into one sorted list. themes() must not call the tables that depend on it, because a
 * static that is re-entered during its own initialization is undefined behaviour.
 */
#include "tools/assets/requirements.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace assets::req {

// The number follows the base directly, so a separator has to be part of the base: "hi-" and 3
// give "hi-0003.png". Four digits is a minimum width, so larger numbers grow longer instead of
// being cut, and the buffer holds any 32-bit int.
std::string frameName(const std::string& base, int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", i);
    return base + buf + ".png";
}

// Returns a full path, not just a file name: "singer" gives
// "res/game_shadow/image/singerPlist.plist".
std::string themeAtlas(const std::string& theme) {
    return kShadowImage + theme + "Plist.plist";
}

// Position and card number are different things. No theme has card 5, so "seesaw" sits at index 4
// but has card 6. Inserting or reordering rows changes the index of the themes after them, even
// when their card numbers stay the same.
const std::vector<Theme>& themes() {
    // Each row is name, card, minPieces, extras, and each extra is piece, frame, x, y, z. Where a
    // theme has extras, minPieces equals the highest piece they refer to, as with 4 for "singer".
    // Take the piece from its field, not from the frame name: "painter_big_5_2.png" belongs to
    // piece 4.
    static const std::vector<Theme> t = {
        {"planetarium", 1, 1, {}},
        {"singer", 2, 4, {{4, "singer_big_4_1.png", 601, 452, 4}}},
        {"theatre", 3, 1, {}},
        {"car", 4, 1, {}},
        {"seesaw", 6, 1, {}},
        {"slide", 7, 1, {}},
        {"fountain", 8, 1, {}},
        {"shopping", 9, 1, {}},
        {"dog", 10, 1, {}},
        {"painter",
         11,
         5,
         {{4, "painter_big_5_2.png", 791, 388, 4}, {5, "painter_big_5_1.png", 105, 490, 4}}},
        {"mouse", 12, 1, {}},
        {"jelly", 13, 1, {}},
        {"alpaca", 14, 1, {{1, "alpaca_big_1_1.png", 710, 945, 1}}},
        {"bread", 15, 1, {}},
        {"cat", 16, 1, {}},
        {"rabbit", 17, 1, {}},
        {"family",
         18,
         3,
         {{1, "family_big_1_1.png", 603, 361, 4},
          {3, "family_big_3_1.png", 702, 310, 4},
          {3, "family_big_3_2.png", 881, 321, 4}}},
        {"neighbour", 19, 4, {{4, "neighbour_big_4_1.png", 800, 568, 3}}},
        {"pipsy", 20, 1, {}},
    };
    return t;
}

const std::vector<Picture>& pictures() {
    static const std::vector<Picture> p = [] {
        std::vector<Picture> v;
        // Leaves width and height at 0, so pictures added this way may have any size.
        auto add = [&](const std::string& dir, std::initializer_list<const char*> names) {
            for (const char* n : names) v.push_back({dir + n});
        };
        add(kPublicImage,
            {"backBegan.png", "backEnded.png", "cardBegan.png", "cardEnded.png", "start.png",
             "frame_ios.png", "shadow.png", "guang1.png", "guang2.png", "guang3.png"});
        add(kTitleImage,
            {"main_bg.png", "English.png", "Chinese.png", "weiba.png", "parent_bt.png"});
        add(kChooserImage,
            {"hillBg.png", "cloudBottom1.png", "cloudBottom2.png", "cloudUp.png", "cloudUp1.png",
             "star1.png", "star2.png", "choose_android.png", "choose2.png", "choose3.png",
             "leftShadow.png", "centreShadow.png", "rightShadow.png"});
        add(kMap1, {"left_hill.png", "right_hill.png", "guangdian.png"});
        add(kMap2, {"left_hill.png", "right_hill.png"});
        add(kMap3, {"zuoshanbao.png", "zuoshanpo.png", "youshanbao.png", "youshanpo.png",
                    "dimian1.png", "dimian2.png"});
        add(kPopcornImage, {"BG.png", "baomihua.png"});
        // The one picture with a required size, 134 by 211, which is why it bypasses the helper.
        v.push_back({kPopcornImage + "progressBar.png", 134, 211});
        add(kShadowImage, {"yingzi_bg1.png", "yingzi_bg2.png", "kuangzi.png"});
        // Theme pictures are named after the theme alone, such as "planetarium.png", and sit
        // beside the theme atlases.
        for (const Theme& t : themes()) v.push_back({kShadowImage + t.name + ".png"});
        add(kCardImage, {"card_bg.png", "card.png", "hill1.png", "hill2.png"});
        add(kShareImage,
            {"shareBt.png", "shareBg.png", "closeB.png", "closeE.png", "shareB.png", "shareE.png"});
        add(kGateImage, {"t10checkbj.png"});
        add(kParentCentre, {"BG.png", "about_android.png"});
        add(kJigsawImage, {"jigsaw_bg.png", "back1.png", "back2.png", "choose1.png", "choose2.png",
                           "choose3.png", "choose4.png", "kuang.png"});
        return v;
    }();
    return p;
}

// A count of n stands for files 1 to n, so "haixiu-" with 2 means haixiu-0001.png and
// haixiu-0002.png. maps() names frame 0005 of "shuiguozhaopai" and "zhaopai" directly, so those
// two counts must not drop below 5.
const std::vector<Sequence>& sequences() {
    static const std::vector<Sequence> s = {
        {kPublicImage + "haixiu-", 2},   {kPublicImage + "hi-", 4},
        {kPublicImage + "laugh-", 2},    {kPublicImage + "sikao-", 2},
        {kPublicImage + "shuohua-", 3},  {kPublicImage + "diandian-", 3},
        {kPublicImage + "huanhu-", 3},   {kPublicImage + "picture", 4},
        {kPublicImage + "tail", 4},      {kMap1Anim + "che1-", 4},
        {kMap1Anim + "tianwenguan-", 5}, {kMap1Anim + "xing", 6},
        {kMap1Anim + "geshou-", 2},      {kMap1Anim + "changge", 2},
        {kMap1Anim + "huanhu-", 2},      {kMap1Anim + "jita-", 4},
        {kMap1Anim + "baomihua-", 5},    {kMap1Anim + "huati-", 9},
        {kMap1Anim + "penquan-", 4},     {kMap1Anim + "shangchang-", 3},
        {kMap3 + "shuiguozhaopai", 5},   {kMap3 + "zhaopai", 5},
    };
    return s;
}

const std::vector<Atlas>& atlases() {
    static const std::vector<Atlas> a = [] {
        std::vector<Atlas> v;
        Atlas loading{kPublicImage + "LoadingPlist.plist", {}};
        for (int i = 1; i <= 9; ++i) loading.frames.push_back(frameName("loading", i));
        v.push_back(loading);
        // An empty frame list still requires the atlas file; it only means that no frame is listed
        // by name here. The jigsaw atlases below use the same form.
        v.push_back({kMap1 + "imagePlist1.plist", {}});
        v.push_back({kMap2 + "imagePlist2.plist", {"rabbit1.png", "rabbit2.png"}});
        v.push_back({kPopcornImage + "popcornList.plist",
                     {"popcorn.png", "progressBg.png", "pop1.png", "pop2.png", "pop3.png"}});
        // The numbered pieces come first, then the extras. "singer" gets singer_big_1.png to
        // singer_big_4.png followed by singer_big_4_1.png, while a theme with minPieces 1 and no
        // extras gets a single frame.
        for (const Theme& t : themes()) {
            Atlas th{themeAtlas(t.name), {}};
            for (int n = 1; n <= t.minPieces; ++n)
                th.frames.push_back(t.name + "_big_" + std::to_string(n) + ".png");
            for (const ThemeExtra& e : t.extras) th.frames.push_back(e.frame);
            v.push_back(th);
        }
        Atlas bright{kCardImage + "brightPlist.plist", {}},
            dark{kCardImage + "darkPlist.plist", {}};
        // Both card atlases are filled in one loop, so each card from 1 to kCards has a bright and
        // a dark frame.
        for (int n = 1; n <= kCards; ++n) {
            bright.frames.push_back("kp_bright_" + std::to_string(n) + ".png");
            dark.frames.push_back("kp_dark_" + std::to_string(n) + ".png");
        }
        v.push_back(bright);
        v.push_back(dark);
        Atlas gate{kGateImage + "h54validateImages.plist",
                   {"h54_bg.png", "h54_frame_small.png", "h54_frame_big.png", "h54_close.png"}};
        // Numbers run from 1 to 10 with four digits, so the last frame is h54_num_0010.png.
        for (int k = 1; k <= 10; ++k) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "h54_num_%04d.png", k);
            gate.frames.push_back(buf);
        }
        v.push_back(gate);
        v.push_back({kParentCentre + "Parents_center.plist", {"pispa_head.png", "pispa_hand.png"}});
        for (int i = 1; i <= kJigsawThemes; ++i)
            v.push_back({kJigsawImage + "PintuList" + std::to_string(i) + ".plist", {}});
        return v;
    }();
    return a;
}

namespace {
// Both ends are included: tagRange(101, 105) gives five tags. It returns an empty list when a is
// greater than b.
std::vector<int> tagRange(int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
}
}  // namespace

// The first two maps bind their tags to a group, so a tag found in the wrong group does not count.
// Their "hillside" pictures are files in the map folder, while "menu" and "small" take frames from
// the map atlas.
const std::vector<Layout>& layouts() {
    static const std::vector<Layout> l = [] {
        std::vector<Layout> v;
        v.push_back({kMap1 + "scene_plist1.plist",
                     kMap1,
                     kMap1 + "imagePlist1.plist",
                     {{"hillside", tagRange(101, 105), false},
                      {"menu", tagRange(1, 9), true},
                      {"small", tagRange(21, 29), true}},
                     {}});
        v.push_back({kMap2 + "scene_plist2.plist",
                     kMap2,
                     kMap2 + "imagePlist2.plist",
                     {{"hillside", tagRange(101, 106), false},
                      {"menu", tagRange(1, 11), true},
                      {"small", tagRange(21, 26), true}},
                     {}});
        // Map 3 does not tie tags to groups: its three groups have empty tag lists, and these 11 +
        // 9 + 8 = 28 tags may be in any of them. It has no atlas either, so all its groups use
        // picture files.
        std::vector<int> any = tagRange(1, 11);
        for (int t : tagRange(21, 29)) any.push_back(t);
        for (int t : tagRange(31, 38)) any.push_back(t);
        v.push_back({kMap3 + "scene_plist3.plist",
                     kMap3,
                     "",
                     {{"menu", {}, false}, {"animat", {}, false}, {"small", {}, false}},
                     any});
        return v;
    }();
    return l;
}

const std::vector<Armature>& armatures() {
    static const std::vector<Armature> a = {
        {kTitleImage + "qiqiu.ExportJson", "qiqiu", {"DAIJI1", "DAIJI2", "DIANJI1", "DIANJI2"}},
        {kPopcornImage + "xiaoshoutishi.ExportJson", "xiaoshoutishi", {"dianjipipsa"}},
    };
    return a;
}

const std::vector<std::string>& particles() {
    static const std::vector<std::string> p = {kPopcornImage + "xing.plist",
                                               kShadowImage + "yingziduishang.plist",
                                               kJigsawImage + "H.plist"};
    return p;
}

const std::vector<std::string>& sounds() {
    static const std::vector<std::string> s = [] {
        std::vector<std::string> v;
        auto add = [&](const std::string& dir, std::initializer_list<const char*> names) {
            for (const char* n : names) v.push_back(dir + n);
        };
        // Each voice stem stands for two files: "tansuo" requires tansuo_c.mp3 and tansuo_e.mp3.
        // Adding a stem therefore adds both.
        auto voices = [&](const std::string& dir, std::initializer_list<const char*> stems) {
            for (const char* n : stems) {
                v.push_back(dir + n + "_c.mp3");
                v.push_back(dir + n + "_e.mp3");
            }
        };
        add(kPublicAudio, {"a7back.mp3", "pipsa_daxiao.mp3", "picture.mp3", "shouji.mp3"});
        voices(kPublicAudio, {"haoxiangni", "dianying", "tansuo", "qidai", "diandian", "gongxi"});
        add(kTitleAudio, {"main_bg.mp3", "main_qiqiu.mp3", "main_button.mp3"});
        add(kChooserAudio, {"sceneBg.mp3", "clickMap.mp3", "change.mp3"});
        add(kMap1Audio, {"sceneBg1.mp3", "xing.mp3", "huanhu.mp3", "didi.mp3", "dianying.mp3",
                         "qiaoqiaoban.mp3", "huati.mp3", "penquan.mp3", "shangchang.mp3"});
        add(kMap2Audio, {"sceneBg2.mp3", "turn.mp3", "click.mp3", "guodong.mp3", "mianbao.mp3",
                         "hanbao.mp3", "ear.mp3"});
        // The header has no constant for this folder, so the path is spelled out.
        add("res/second_scene/audio/scene3/", {"sceneBg3.mp3", "tap.mp3"});
        add(kPopcornAudio, {"popBg.mp3", "popRock.mp3", "popOut.mp3", "progress.mp3",
                            "tongRock.mp3", "celebrate.mp3"});
        add(kShadowAudio,
            {"bgMusic1.mp3", "bgMusic2.mp3", "right.mp3", "wrong.mp3", "celebrate.mp3"});
        add(kCardAudio, {"cardBig.mp3", "cardSmall.mp3"});
        voices(kCardAudio, {"shoujikapian"});
        add(kGateAudio, {"pub_au_click1.mp3", "same2_au_right.mp3", "zhuanpan_cuowu.mp3"});
        add(kJigsawAudio,
            {"a5bg.mp3", "a6change.mp3", "a6click.mp3", "a5sanluo.mp3", "a5put.mp3", "a5win.mp3"});
        return v;
    }();
    return s;
}

const std::vector<std::string>& videos() {
    static const std::vector<std::string> v = [] {
        std::vector<std::string> r;
        // One video per theme, named after it; "cinema.mp4" belongs to no theme and is added
        // separately.
        for (const Theme& t : themes()) r.push_back(kShadowVideo + t.name + ".mp4");
        r.push_back(kShadowVideo + "cinema.mp4");
        return r;
    }();
    return v;
}

const std::vector<std::string>& fonts() {
    static const std::vector<std::string> f = {kFonts + "Overlock-Bold.ttf",
                                               kFonts + "zhongyuan.ttf"};
    return f;
}

const std::vector<int>& animation2UsedEntries() {
    // Zero-based indices, each below kAnimation2Entries (11). Entries 7 and 9 are left out because
    // the map does not play them.
    static const std::vector<int> u = {0, 1, 2, 3, 4, 5, 6, 8, 10};
    return u;
}

// places and placeItems are parallel lists: item list i belongs to place i, so both must grow,
// shrink and be reordered together. The maps have 10, 11 and 8 places. A place can have several
// items, as the first place of map 1 has tags 1 and 21, and two places can share one, as its last
// two do with tag 9.
const std::vector<MapGeometry>& maps() {
    // Each entry gives layout, background, places, hillside positions, rotations, fixed sprites
    // and place items, in that order. The hillside tags match the "hillside" groups in layouts():
    // 101 to 105 for map 1 and 101 to 106 for map 2. Map 3 has no such group, so its list is
    // empty.
    static const std::vector<MapGeometry> m = {
        {kMap1 + "scene_plist1.plist",
         0xbbffe2,
         {{184, 202, 350, 650},
          {765, 567, 90, 130},
          {995, 562, 400, 400},
          {1032, 210, 180, 180},
          {1545, 165, 500, 500},
          {2035, 847, 210, 100},
          {2353, 777, 300, 500},
          {2303, 387, 400, 260},
          {3076, 93, 400, 600},
          {2845, 85, 800, 400}},
         {{101, 2400}, {102, 895}, {103, 2824}, {104, 1700}, {105, 496}},
         {{4, 52}, {30, -18}},
         {{kMap1 + "left_hill.png", -600, 0, 0, 0, 1, true},
          {kMap1 + "right_hill.png", 3240, 0, 1, 0, 1, true},
          {kShareImage + "shareBt.png", 1813, 456, 0.5, 0.5, 10, false}},
         {{1, 21}, {2}, {3, 24}, {4}, {5}, {27}, {7}, {8}, {9}, {9}}},
        {kMap2 + "scene_plist2.plist",
         0xffffe0,
         {{252, 772, 500, 350},
          {117, 443, 280, 180},
          {428, 90, 400, 220},
          {905, 450, 400, 500},
          {1373, 98, 300, 300},
          {1484, 676, 500, 300},
          {1927, 180, 370, 370},
          {2502, 400, 370, 400},
          {2623, 47, 200, 230},
          {2916, 745, 180, 500},
          {3192, 211, 480, 650}},
         {{101, 3356}, {102, 919}, {103, 3407}, {104, 855}, {105, 2975}, {106, 803}},
         {},
         {{kMap2 + "left_hill.png", -1000, 0, 0, 0, 1, true},
          {kMap2 + "right_hill.png", 3740, 0, 1, 0, 1, true},
          {kMap2 + "imagePlist2.plist#rabbit1.png", 2643, 801, 1, 0, 6, false},
          {kMap2 + "imagePlist2.plist#rabbit2.png", 2700, 821, 0, 0, 6, false}},
         {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}}},
        {kMap3 + "scene_plist3.plist",
         0xfff5b9,
         {{150, 240, 450, 800},
          {863, 230, 150, 200},
          {718, 502, 800, 400},
          {1615, 488, 100, 150},
          {1786, 623, 500, 600},
          {2515, 317, 450, 450},
          {3080, 647, 450, 450},
          {3251, 218, 400, 200}},
         {},
         {},
         {{kMap3 + "zuoshanbao.png", 850, 740, 0.5, 0.5, 1, true},
          {kMap3 + "zuoshanpo.png", 960, 576, 0.5, 0.5, 2, true},
          {kMap3 + "youshanbao.png", 3100, 568, 0.5, 0.5, 1, true},
          {kMap3 + "youshanpo.png", 2594, 711, 0.5, 0.5, 2, true},
          {kMap3 + "dimian1.png", 373, 541, 0.5, 0.5, 0, false},
          {kMap3 + "dimian2.png", 3464, 541, 0.5, 0.5, 0, false},
          {kMap3 + "shuiguozhaopai0005.png", 360, 978, 0.5, 0.5, 1, false},
          {kMap3 + "zhaopai0005.png", 1085, 968, 0.5, 0.5, 1, false}},
         {{1}, {7}, {2}, {8}, {3}, {4}, {5}, {6}}},
    };
    return m;
}

// The set both sorts the paths and merges duplicates, so a file named by two tables appears once.
// Order is plain string order, with capitals before small letters. maps() is not consulted: a
// picture named there must also be in pictures(), sequences() or an atlas to be covered.
std::vector<std::string> concretePaths() {
    std::set<std::string> s;
    for (const auto& p : pictures()) s.insert(p.path);
    for (const auto& q : sequences())
        for (int i = 1; i <= q.count; ++i) s.insert(frameName(q.base, i));
    // Only the atlas file is a path; its frame names live inside the atlas and are left out.
    for (const auto& a : atlases()) s.insert(a.plist);
    for (const auto& l : layouts()) s.insert(l.plist);
    // These five data files are in no table, only constants in the header, so a new one has to be
    // added here by hand.
    for (const auto& p :
         {kYingziPlist, kCurCardIdPlist, kCardListPlist, kAnimation2Plist, kPintuPlist})
        s.insert(p);
    for (const auto& a : armatures()) s.insert(a.path);
    for (const auto& p : particles()) s.insert(p);
    for (const auto& p : sounds()) s.insert(p);
    for (const auto& p : videos()) s.insert(p);
    for (const auto& p : fonts()) s.insert(p);
    return {s.begin(), s.end()};
}

}  // namespace assets::req
