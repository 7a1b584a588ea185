// Town map 2 (res/second_scene/image/scene2/): the street of friends' houses, its layout,
// atlas, hills, rabbit ears and the place animations named by animation2.plist.
#include "tools/assets/map_common.h"

#include <cmath>

namespace assets {

using namespace art;

namespace {
const std::string& D = req::kMap2;
const std::string& A = req::kMap2Anim;
constexpr double kPi = 3.14159265358979323846;

using HouseFn = void (*)(Pen&, double, double, double, double, int);

// One house per place p (menu item p + 1) and its animation; `frames` 0 for the places
// whose entry is present but unused (7: the rabbit ears, 9: no animation).
struct House {
    // One row feeds the menu item, the atlas frame, the animation entry and the animation frames,
    // so these cannot drift apart. The draw function takes the box and a frame number, where 0 is
    // the idle picture.
    int place;
    std::string frame;   // atlas frame of the idle house
    std::string prefix;  // animation2.plist "image"
    int x, y, w, h, z;   // bottom centre, size, zoder
    int frames;
    HouseFn draw;
};

// The table is built once, on the first call, and lives until the program ends, so the references
// that callers hold stay valid. The order of the rows is also the order of the entries in
// animation2.plist, so insert or move rows with care.
const std::vector<House>& houses() {
    static const std::vector<House> h = {
        {0, "m2_hotdog_house.png", "hotdog_house-", 502, 776, 480, 340, 3, 4, drawHotDogHouse},
        {1, "m2_painter.png", "painter_corner-", 257, 446, 270, 174, 5, 5, drawPainterCorner},
        {2, "m2_acorn_house.png", "acorn_house-", 628, 93, 390, 214, 4, 4, drawAcornHouse},
        {3, "m2_jelly_house.png", "jelly_house-", 1105, 455, 390, 490, 3, 5, drawJellyHouse},
        {4, "m2_alpaca_barn.png", "alpaca_barn-", 1523, 103, 290, 290, 4, 4, drawAlpacaBarn},
        {5, "m2_bakery.png", "bakery-", 1734, 681, 490, 290, 3, 5, drawBakery},
        {6, "m2_burger_house.png", "burger_house-", 2112, 185, 360, 360, 4, 6, drawBurgerHouse},
        {7, "m2_cookie_house.png", "cookie_house-", 2687, 400, 360, 420, 4, 1, drawCookieHouse},
        {8, "m2_family_house.png", "family_house-", 2723, 50, 190, 224, 4, 4, drawFamilyHouse},
        {9, "m2_balloon_house.png", "balloon_house-", 3006, 800, 170, 380, 6, 1, drawBalloonHouse},
        {10, "m2_pipsy_house.png", "pipsy_house-", 3432, 215, 470, 640, 3, 4, drawPipsyHouse},
    };
    return h;
}

std::vector<MapItem> items() {
    std::vector<MapItem> v;
    // The drawing function is stored in the item and runs after this lambda has returned, so it
    // captures phase, colour and tag by value; references to these parameters would dangle. Every
    // hill starts at y -130.
    auto hill = [&](int tag, const char* img, int x, int z, int w, int h, double phase, Color c) {
        v.push_back({"hillside", tag, img, x, -130, z, w, h, [=](Pen& p, double ww, double hh) {
                         drawMound(p, ww, hh, 0.1, phase, c, static_cast<std::uint64_t>(tag), 20,
                                   pal::pink, pal::white);
                     }});
    };
    // The z values stack the hills in three layers, 2 in front, 1 in the middle and 0 at the back,
    // and the back pair is also the palest.
    hill(101, "hill_front_right.png", 3356, 2, 1500, 300, 0.4, pal::grass);
    hill(102, "hill_front_left.png", 919, 2, 1700, 420, 1.1, pal::grass);
    hill(103, "hill_middle_right.png", 3407, 1, 1400, 560, 2.0, pal::grassLight);
    hill(104, "hill_middle_left.png", 855, 1, 2600, 760, 2.7, pal::grassLight);
    hill(105, "hill_back_right.png", 2975, 0, 2300, 720, 3.3, pal::grassLight.lighter(0.15));
    hill(106, "hill_back_left.png", 803, 0, 1700, 1000, 0.9, pal::grassLight.lighter(0.15));
    for (const House& h : houses()) {
        // Only the function pointer is captured, and the final 0 asks for the idle picture. Width
        // and height come from the item when it is rendered.
        HouseFn fn = h.draw;
        v.push_back({"menu", h.place + 1, h.frame, h.x, h.y, h.z, h.w, h.h,
                     [fn](Pen& p, double w, double hh) { fn(p, 0, 0, w, hh, 0); }});
    }
    v.push_back({"small", 21, "m2_pine.png", 60, 150, 5, 110, 200,
                 [](Pen& p, double w, double h) { drawPine(p, 0, 0, w, h); }});
    v.push_back({"small", 22, "m2_flowers.png", 1790, 580, 5, 160, 80,
                 [](Pen& p, double w, double h) { drawFlowers(p, 0, 0, w, h, 22); }});
    v.push_back({"small", 23, "m2_tree.png", 2400, 560, 5, 140, 200,
                 [](Pen& p, double w, double h) { drawTree(p, 0, 0, w, h, pal::grassDark); }});
    v.push_back({"small", 24, "m2_bush.png", 1400, 560, 5, 160, 90,
                 [](Pen& p, double w, double h) { drawBush(p, 0, 0, w, h, pal::forest); }});
    // The fence is inset by 4 pixels on every side, 192 x 52 inside the 200 x 60 picture, which
    // leaves a margin for its outline.
    v.push_back({"small", 25, "m2_fence.png", 3000, 60, 5, 200, 60,
                 [](Pen& p, double w, double h) { drawFence(p, 4, 4, w - 8, h - 8, pal::white); }});
    v.push_back({"small", 26, "m2_lamp.png", 2898, 240, 5, 50, 200,
                 [](Pen& p, double w, double h) { drawLamp(p, 0, 0, w, h); }});
    return v;
}
}  // namespace

void addMap2Jobs(std::vector<Job>& jobs) {
    job(jobs, D + "scene_plist2.plist + imagePlist2.plist", [](Pack& pack) {
        auto list = items();
        pack.plist(D + "scene_plist2.plist", layoutPlist(list, {"hillside", "menu", "small"}));
        AtlasBuilder atlas;
        for (const MapItem& it : list)
            if (it.group != "hillside") atlas.add(it.image, renderItem(it));
        // The two ears share the atlas with the houses but are not in items(), so the layout plist
        // has no entry for them. The last argument selects which of the two ears is drawn.
        atlas.add("rabbit1.png",
                  render(
                      70, 170, [](Pen& p) { drawRabbitEar(p, 0, 0, 70, 170, true); }, 5));
        atlas.add("rabbit2.png",
                  render(
                      70, 170, [](Pen& p) { drawRabbitEar(p, 0, 0, 70, 170, false); }, 5));
        atlas.write(pack, D + "imagePlist2.plist", "imagePlist2.png");
    });
    // The range has to cover every tag used by the hill calls in items(). A hill 107 would appear
    // in the layout at once, but its picture would be written only after this limit is raised.
    for (int tag = 101; tag <= 106; ++tag) {
        job(jobs, D + "hillside " + std::to_string(tag), [tag](Pack& pack) {
            for (const MapItem& it : items())
                if (it.tag == tag && it.group == "hillside")
                    pack.png(D + it.image, renderItem(it, 6).get());
        });
    }
    // farHill is the function defined for map 1, here with a wider picture and a grass tint
    // instead of teal.
    job(jobs, D + "left_hill.png, right_hill.png", [](Pack& pack) {
        picture(pack, D + "left_hill.png", 1900, 1100,
                [](Pen& p) { farHill(p, 1900, 1100, true, pal::grass); });
        picture(pack, D + "right_hill.png", 1900, 1100,
                [](Pen& p) { farHill(p, 1900, 1100, false, pal::grass); });
    });
    job(jobs, A + "animation2.plist", [](Pack& pack) {
        plist::Value anim = plist::Value::array();
        // Each entry's position is the centre of the house, while the table stores its bottom
        // centre, so half the height is added. The hot dog house at y 776 with height 340 gets
        // pos_y 776 + 170 = 946. The animation frames have the house's own size, so a frame
        // centred there covers the idle picture exactly.
        for (const House& h : houses()) {
            plist::Value e = plist::Value::dict();
            e.set("image", h.prefix)
                .set("pos_x", h.x)
                .set("pos_y", h.y + h.h / 2)
                .set("num", h.frames);
            anim.push(std::move(e));
        }
        plist::Value root = plist::Value::dict();
        root.set("anim", std::move(anim));
        pack.plist(A + "animation2.plist", root);
    });
    for (const House& h : houses()) {
        // The job keeps its own copy of the row, including the prefix, size and frame count it
        // needs when it runs. Frame numbers passed to the draw function start at 1, as 0 is
        // reserved for the idle picture in the atlas. Changing a house's size in the table resizes
        // these frames as well.
        job(jobs, A + h.prefix + "NNNN.png", [h](Pack& pack) {
            // Each frame redraws the whole house over the idle one, with the place's motion.
            sequence(pack, A + h.prefix, h.frames, h.w, h.h,
                     [&](Pen& p, int i) { h.draw(p, 0, 0, h.w, h.h, h.frames == 1 ? 1 : i); });
        });
    }
}

}  // namespace assets
