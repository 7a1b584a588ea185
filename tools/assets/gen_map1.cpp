// Town map 1 (res/second_scene/image/scene1/): the layout, its atlas, the hills and the
// places' animations. Every place picture lies inside its tap rectangle on the map.
#include "tools/assets/map_common.h"

#include <array>
#include <cmath>

namespace assets {

using namespace art;

namespace {
// D and A are namespace-scope references, so the job lambdas below use them without capturing
// them. Captures are kept for values that change per job, such as a hill's tag.
const std::string& D = req::kMap1;
const std::string& A = req::kMap1Anim;
constexpr double kPi = 3.14159265358979323846;

// The parked car (item 4) is turned by 52 degrees when built; its picture is drawn turned
// back by 52 degrees so that it shows level, centred where the driving car starts (1107, 290).
constexpr int kParkedSize = 180;
constexpr double kParkAngle = 52;

// The treehouse's box; the slide animation follows its slide.
constexpr int kTreeX = 2490, kTreeY = 785, kTreeW = 270, kTreeH = 463;
// The slide animation's frame: centred at (2496, 883).
constexpr int kSlideW = 280, kSlideH = 200;

// Point on a cubic Bezier.
Pt bez(Pt a, Pt b, Pt c, Pt d, double t) {
    // The four weights add up to 1, so t = 0 gives a and t = 1 gives d, while b and c only pull
    // the curve towards them. At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
    double u = 1 - t;
    return {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
            u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}

// The road of the car (its paths A and B) on hillside item 102, whose picture of size
// w x h has its bottom centre at content (895, 0).
void road(Pen& p, double w, double h) {
    // Turns a content point (y up) into a picture point (y down). For the 1900 x 700 hill the
    // shift is 895 - 950 = -55, so the parking point (1107, 290) lands at (1162, 410). The 895 has
    // to equal the x that items() gives to item 102, or the road slides sideways off the car's
    // path.
    auto img = [&](Pt c) { return Pt{c.x - (895 - w / 2), h - c.y}; };
    // Mapping only the four control points is enough, because shifting and flipping them moves the
    // whole curve the same way. The local A hides the animation folder A inside this lambda.
    auto path = [&](Pt a, Pt b, Pt c, Pt d, Color col, double width) {
        Pt A = img(a), B = img(b), C = img(c), Dd = img(d);
        p.curve(A, B, C, Dd, col, width);
    };
    // Path B crosses the hill from the left, path A starts at the parking point, and both end at
    // (1260, -108). That end is below content 0, so the road runs out through the bottom edge of
    // the picture instead of stopping on the hill.
    const Pt b0{36, 513}, b1{665, 700}, b2{1230, 400}, b3{1260, -108};
    const Pt a0{1107, 290}, a1{1213, 90}, a2{1237, 0}, a3{1260, -108};
    // Both roads get their outline before either gets its grey surface, so at the junction the
    // grey of one covers the outline of the other. The border left showing is (96 - 84) / 2 = 6
    // pixels on path B and 4.8 on the narrower path A.
    for (auto [col, width] : {std::pair{pal::outline, 96.0}, std::pair{pal::grey, 84.0}}) {
        path(b0, b1, b2, b3, col, width);
        path(a0, a1, a2, a3, col, width * 0.8);
    }
    // A dashed middle line.
    cairo_set_dash(p.cr, std::array<double, 2>{26, 22}.data(), 2, 0);
    path(b0, b1, b2, b3, pal::white, 6);
    // The dash pattern stays set in the cairo context, so it is cleared here; otherwise later
    // strokes in this picture would be dashed too.
    cairo_set_dash(p.cr, nullptr, 0, 0);
    // The parking spot under the car.
    Pt spot = img({1107, 290});
    p.oval(spot.x, spot.y + 30, 80, 24, pal::grey.darker(0.08));
}

// Paints one hill, chosen by its layout tag; a tag without a case leaves the picture empty. The
// tag is also handed to drawMound, next to the flower count and colours. For 102 the mound has to
// come first, since the road is painted on top of it.
void hillside(Pen& p, double w, double h, int tag) {
    switch (tag) {
        case 101:
            drawMound(p, w, h, 0.08, 0.3, pal::grassLight, 101, 30, pal::white, pal::yellow);
            break;
        case 103:
            drawMound(p, w, h, 0.1, 1.3, pal::grass.lighter(0.1), 103, 26, pal::white, pal::yellow);
            break;
        case 104:
            drawMound(p, w, h, 0.08, 2.2, pal::grass, 104, 22, pal::white, pal::yellow);
            break;
        case 105:
            drawMound(p, w, h, 0.2, 3.1, pal::grassLight.darker(0.04), 105, 18, pal::white,
                      pal::yellow);
            break;
        case 102:
            drawMound(p, w, h, 0.1, 0.9, pal::grassDark.lighter(0.1), 102, 26, pal::white,
                      pal::yellow);
            road(p, w, h);
            break;
    }
}

// A singer (the place 1 character): yellow jacket, purple trousers.
const PersonLook kSinger{pal::skin, pal::purple, pal::yellow, pal::purple, Hair::Curly};

// The microphone is placed from the right hand that drawPerson returns, so it follows whatever arm
// angle the pose has, and it is drawn last so that it lies over the hand. The idle layout picture
// passes false and gets no microphone.
void singer(Pen& p, double w, double h, const PersonPose& pose, bool mic) {
    Hands hands = drawPerson(p, w / 2, h - 2, h - 6, kSinger, pose);
    if (mic) {
        p.seg(hands.right.x, hands.right.y, hands.right.x - 4, hands.right.y - 16, pal::outline, 4);
        p.oval(hands.right.x - 5, hands.right.y - 20, 5, 6, pal::grey);
    }
}

// Frame 0 is the idle layout picture and has no note. The animation's frames start at 1 and
// alternate between two pictures: odd ones have the arm at 45, an open mouth and the note at y 22,
// even ones the arm at 70, a smile and the note at y 14.
void guitarist(Pen& p, double w, double h, int frame) {
    PersonPose pose{
        30, frame % 2 ? 45.0 : 70.0, 0, 0, Eyes::Happy, frame % 2 ? Mouth::Open : Mouth::Smile};
    Hands hands = drawPerson(p, w / 2, h - 2, h - 6,
                             {pal::skinDark, pal::outline, pal::teal, pal::navy, Hair::Cap}, pose);
    // The guitar is placed from the picture size and not from the hands, so it stays still while
    // the strumming arm moves between frames.
    drawGuitar(p, w / 2 - 4, h * 0.58, h * 0.42, -55, pal::coral);
    (void)hands;
    if (frame > 0) drawNote(p, w - 14, 14 + (frame % 2) * 8, 22, pal::purple);
}

void crowd(Pen& p, double w, double h, int frame) {
    (void)w;
    const Color shirts[] = {pal::coral, pal::blue, pal::grass, pal::pink, pal::orange, pal::teal};
    const Hair hairs[] = {Hair::Short, Hair::Pigtails, Hair::Curly,
                          Hair::Long,  Hair::Cap,      Hair::Bun};
    const Color skins[] = {pal::skin,     pal::skinDark, pal::skin,
                           rgb(0xe8b48a), pal::skin,     pal::skinDark};
    for (int i = 0; i < 6; ++i) {
        // In frame 0 nobody cheers. After that, people with an even i + frame raise both arms: 1,
        // 3 and 5 in frame 1, then 0, 2 and 4 in frame 2, so neighbours take turns. The same test
        // below makes them 4 taller and lifts their feet by 6 for the jump.
        double up = (frame > 0 && (i + frame) % 2 == 0) ? 165 : 30;
        PersonPose pose{up,
                        up,
                        0,
                        0,
                        frame > 0 ? Eyes::Happy : Eyes::Open,
                        frame > 0 ? Mouth::Open : Mouth::Smile};
        double x = 26 + i * 49.5,
               hh = 96 + (i % 2) * 14 + ((frame > 0 && (i + frame) % 2 == 0) ? 4 : 0);
        drawPerson(p, x, h - 2 - (frame > 0 && (i + frame) % 2 == 0 ? 6 : 0), hh,
                   {skins[i], i % 2 ? pal::darkBrown : pal::outline, shirts[i], pal::navy, hairs[i],
                    i == 3, false, true},
                   pose);
    }
}

// The origin moves to the middle of the picture before the turn, so the car rotates about its own
// centre. Its 140 x 94 box has a diagonal of about 169, which fits the 180 square at any angle.
// The size is the same as in the driving frames, so the car does not change size when it sets off.
void parkedCar(Pen& p, double w, double h) {
    p.save();
    p.translate(w / 2, h / 2);
    p.rotate(-kParkAngle);
    drawCar(p, -70, -47, 140, 94, 0, pal::red);
    p.restore();
}

// Builds the whole layout anew on each call; x and y are the bottom centre of a picture in content
// coordinates, with y up. Both the layout plist and the pictures are made from this list, so a
// place's size and position are changed here only. Tags are 101 to 105 for hills, 1 to 9 for
// places and 21 to 29 for small things.
std::vector<MapItem> items() {
    std::vector<MapItem> v;
    auto add = [&](std::string g, int tag, std::string img, int x, int y, int z, int w, int h,
                   std::function<void(Pen&, double, double)> fn) {
        v.push_back({g, tag, img, x, y, z, w, h, fn});
    };
    // Hills: the layout position is where they start; the entrance raises them to (x, 0).
    add("hillside", 101, "hill_back.png", 2400, -140, 0, 1500, 1050,
        [](Pen& p, double w, double h) { hillside(p, w, h, 101); });
    // The x of 895 is also written into road(), which converts the car's path to this picture;
    // change both together. The path is computed for the raised hill at y 0, not for the starting
    // y of -140.
    add("hillside", 102, "hill_road.png", 895, -140, 2, 1900, 700,
        [](Pen& p, double w, double h) { hillside(p, w, h, 102); });
    add("hillside", 103, "hill_right.png", 2824, -140, 1, 2100, 640,
        [](Pen& p, double w, double h) { hillside(p, w, h, 103); });
    add("hillside", 104, "hill_middle.png", 1700, -140, 1, 1500, 820,
        [](Pen& p, double w, double h) { hillside(p, w, h, 104); });
    add("hillside", 105, "hill_left.png", 496, -140, 1, 1200, 560,
        [](Pen& p, double w, double h) { hillside(p, w, h, 105); });
    // Places (menu) and small things, each inside its place's rectangle.
    // The planetarium and its dome stand in front of the road, so the car drives behind them.
    add("menu", 1, "m1_planetarium.png", 382, 212, 9, 290, 430,
        [](Pen& p, double w, double h) { drawPlanetariumTower(p, 0, 0, w, h); });
    add("menu", 2, "m1_singer.png", 810, 572, 6, 80, 120, [](Pen& p, double w, double h) {
        singer(p, w, h, {20, 150, 0, 0, Eyes::Open, Mouth::Smile}, false);
    });
    add("menu", 3, "m1_theatre.png", 1195, 568, 3, 390, 390,
        [](Pen& p, double w, double h) { drawTheatre(p, 0, 0, w, h, false); });
    // The item turns about its bottom centre, so that point is set back from the wanted centre by
    // half the picture size along the turned axis. With 90 * sin 52 = 70.9 and 90 * cos 52 = 55.4,
    // the position becomes (1036, 235), and the picture's middle comes out at (1107, 290).
    add("menu", 4, "m1_car_parked.png",
        static_cast<int>(std::lround(1107 - kParkedSize / 2.0 * std::sin(kParkAngle * kPi / 180))),
        static_cast<int>(std::lround(290 - kParkedSize / 2.0 * std::cos(kParkAngle * kPi / 180))),
        7, kParkedSize, kParkedSize, parkedCar);
    add("menu", 5, "m1_cinema.png", 1795, 172, 3, 460, 480,
        [](Pen& p, double w, double h) { drawCinema(p, 0, 0, w, h, 0); });
    add("menu", 6, "m1_swing_tree.png", 1470, 700, 3, 130, 260, [](Pen& p, double w, double h) {
        p.box(w / 2 - 8, h * 0.4, 16, h * 0.6, 6, pal::brown);
        p.disc(w / 2, h * 0.3, w * 0.46, pal::pink);
        p.disc(w / 2, h * 0.3, w * 0.3, pal::pink.lighter(0.35));
        p.disc(w / 2, h * 0.3, w * 0.14, pal::white);
        drawBird(p, w * 0.75, h * 0.1, 30, pal::skyBlue, true);
    });
    // The box comes from the kTree constants because the slide job computes the child's path from
    // the same numbers; moving the treehouse therefore moves the path too, but not the frame
    // centre, which is fixed at (2496, 883).
    add("menu", 7, "m1_treehouse.png", kTreeX, kTreeY, 3, kTreeW, kTreeH,
        [](Pen& p, double w, double h) { drawTreehouse(p, 0, 0, w, h); });
    add("menu", 8, "m1_fountain.png", 2500, 477, 3, 300, 170,
        [](Pen& p, double w, double h) { drawFountain(p, 0, 0, w, h, 0); });
    add("menu", 9, "m1_mall.png", 3266, 100, 3, 730, 558,
        [](Pen& p, double w, double h) { drawMall(p, 0, 0, w, h); });
    // Shares x 382 with the tower, whose top is at 212 + 430 = 642. The dome's bottom at 626
    // overlaps it by 16, and z 10 against the tower's 9 puts the dome in front. The 260 x 190 size
    // equals that of the dome's animation frames.
    add("small", 21, "m1_dome.png", 382, 626, 10, 260, 190,
        [](Pen& p, double w, double h) { drawPlanetariumDome(p, 0, 0, w, h, 0); });
    add("small", 22, "m1_tree.png", 640, 330, 5, 160, 220,
        [](Pen& p, double w, double h) { drawTree(p, 0, 0, w, h, pal::grassDark); });
    add("small", 23, "m1_flowers.png", 1450, 250, 5, 160, 80,
        [](Pen& p, double w, double h) { drawFlowers(p, 0, 0, w, h, 23); });
    add("small", 24, "m1_guitarist.png", 1320, 630, 5, 100, 120,
        [](Pen& p, double w, double h) { guitarist(p, w, h, 0); });
    add("small", 25, "m1_mic.png", 1123, 625, 5, 40, 110,
        [](Pen& p, double w, double h) { drawMicStand(p, 0, 0, w, h); });
    add("small", 26, "m1_crowd.png", 1145, 416, 4, 300, 120,
        [](Pen& p, double w, double h) { crowd(p, w, h, 0); });
    add("small", 27, "m1_seesaw.png", 2140, 851, 5, 200, 92,
        [](Pen& p, double w, double h) { drawSeesaw(p, 0, 0, w, h, -8, false); });
    add("small", 28, "m1_bush.png", 2200, 380, 5, 160, 90,
        [](Pen& p, double w, double h) { drawBush(p, 0, 0, w, h, pal::forest); });
    add("small", 29, "m1_lamp.png", 2780, 420, 5, 50, 200,
        [](Pen& p, double w, double h) { drawLamp(p, 0, 0, w, h); });
    return v;
}

// The glow fades to fully transparent at radius w / 2, so the square picture shows no hard edge.
void badge(Pen& p, double w, double h) {
    fillRadial(p.cr, w / 2, h / 2, w / 2, pal::yellow.withAlpha(0.9), pal::yellow.withAlpha(0));
    drawSparkle(p, w / 2, h / 2, w * 0.36, pal::white);
}

}  // namespace

// Far hills behind the town (layer children with parallax), with clouds above them.
void farHill(Pen& p, double w, double h, bool left, Color tint) {
    // Kept outside the unnamed namespace because map 2 draws its far hills with it as well. Line
    // width 0 leaves the pale hill bands without an outline, and it is set back to 5 for the
    // clouds. The left flag changes the wave phases and the cloud seed, so the two sides do not
    // look alike.
    p.lw = 0;
    drawHillBand(p, w, h, h * 0.38, h * 0.25, 2, left ? 0.4 : 2.4, tint.lighter(0.55), false);
    drawHillBand(p, w, h, h * 0.55, h * 0.2, 3, left ? 1.4 : 0.2, tint.lighter(0.4), false);
    p.lw = 5;
    Rng rng(left ? 11 : 12);
    for (int i = 0; i < 3; ++i)
        drawCloudShape(p, w * (0.2 + 0.3 * i) + rng.uniform(-60, 60),
                       h * 0.12 + rng.uniform(0, h * 0.1), 260, 100, pal::white);
}

namespace {}  // namespace

void addMap1Jobs(std::vector<Job>& jobs) {
    job(jobs, D + "scene_plist1.plist + imagePlist1.plist", [](Pack& pack) {
        auto list = items();
        pack.plist(D + "scene_plist1.plist", layoutPlist(list, {"hillside", "menu", "small"}));
        AtlasBuilder atlas;
        // Hills go into the layout but not into the atlas; each is written as a picture of its own
        // by the jobs below. The frame name is the item's image name, which ties the atlas to the
        // layout.
        for (const MapItem& it : list)
            if (it.group != "hillside") atlas.add(it.image, renderItem(it));
        // The badge also as an atlas frame, for a loader that looks for it there.
        atlas.add("guangdian.png", render(56, 56, [](Pen& p) { badge(p, 56, 56); }));
        atlas.write(pack, D + "imagePlist1.plist", "imagePlist1.png");
    });
    // Each hill is a separate job that calls items() again and picks its own entry, so jobs share
    // no list. A new hill in items() also needs its tag here, or the layout would name a picture
    // that is never written.
    for (int tag : {101, 102, 103, 104, 105}) {
        job(jobs, D + "hillside " + std::to_string(tag), [tag](Pack& pack) {
            for (const MapItem& it : items())
                if (it.tag == tag && it.group == "hillside")
                    pack.png(D + it.image, renderItem(it, 6).get());
        });
    }
    job(jobs, D + "left_hill.png, right_hill.png, guangdian.png", [](Pack& pack) {
        picture(pack, D + "left_hill.png", 1600, 1100,
                [](Pen& p) { farHill(p, 1600, 1100, true, pal::teal); });
        picture(pack, D + "right_hill.png", 1600, 1100,
                [](Pen& p) { farHill(p, 1600, 1100, false, pal::teal); });
        picture(pack, D + "guangdian.png", 56, 56, [](Pen& p) { badge(p, 56, 56); });
    });
    job(jobs, A + "che1- (car)", [](Pack& pack) {
        // Frames count from 1, so the angle runs 0, 22.5, 45, 67.5 and the next step would
        // complete a quarter turn. The car also bobs by one pixel, with y going 4, 3, 4, 3.
        sequence(pack, A + "che1-", 4, 150, 100, [](Pen& p, int i) {
            drawCar(p, 5, 3 + (i % 2), 140, 94, (i - 1) * 22.5, pal::red);
        });
    });
    job(jobs, A + "tianwenguan-, xing (planetarium)", [](Pack& pack) {
        // The opening value goes 0, 0.25, 0.5, 0.75, 1. The first frame therefore makes the same
        // drawing call as the idle dome in the layout, and the animation starts without a jump.
        sequence(pack, A + "tianwenguan-", 5, 260, 190,
                 [](Pen& p, int i) { drawPlanetariumDome(p, 0, 0, 260, 190, (i - 1) / 4.0); });
        sequence(
            pack, A + "xing", 6, 200, 200,
            [](Pen& p, int i) {
                // The generator is seeded again for every frame, and x and y are drawn even for
                // stars that are not shown yet. Star k thus keeps its place through all frames
                // while only its size pulses between 10 and 18.
                Rng rng(7);
                for (int k = 0; k < 7; ++k) {
                    double x = rng.uniform(20, 180), y = rng.uniform(20, 180);
                    double phase = std::sin((i + k * 1.7) * 1.1);
                    // Stars appear one by one: two in frame 1, three in frame 2, and all seven in
                    // frame 6.
                    if (k < i + 1)
                        drawStar(p, x, y, 10 + 8 * (0.5 + 0.5 * phase),
                                 k % 2 ? pal::yellow : pal::white);
                }
                // A shooting star crossing the frame.
                double t = (i - 1) / 5.0;
                p.seg(20 + t * 140, 170 - t * 140, 50 + t * 140, 140 - t * 140,
                      pal::yellow.withAlpha(0.5), 8);
                drawStar(p, 50 + t * 140, 140 - t * 140, 14, pal::yellow);
            },
            4);
    });
    job(jobs, A + "geshou-, changge, huanhu-, jita- (stage)", [](Pack& pack) {
        sequence(pack, A + "geshou-", 2, 80, 120, [](Pen& p, int i) {
            singer(p, 80, 120, {20, 40, i == 1 ? 18.0 : -18.0, 0, Eyes::Open, Mouth::Smile}, true);
        });
        sequence(pack, A + "changge", 2, 80, 120, [](Pen& p, int i) {
            singer(p, 80, 120,
                   {i == 1 ? 120.0 : 150.0, 40, 0, 0, Eyes::Happy, i == 1 ? Mouth::Open : Mouth::O},
                   true);
            drawNote(p, i == 1 ? 12 : 66, i == 1 ? 16 : 10, 18, pal::coral);
        });
        // Only frames 1 and 2 are written here; frame 0, the quiet crowd, is the picture in the
        // layout.
        sequence(pack, A + "huanhu-", 2, 300, 120, [](Pen& p, int i) { crowd(p, 300, 120, i); });
        sequence(pack, A + "jita-", 4, 100, 120, [](Pen& p, int i) { guitarist(p, 100, 120, i); });
    });
    job(jobs, A + "baomihua- (popcorn)", [](Pack& pack) {
        sequence(
            pack, A + "baomihua-", 5, 200, 200,
            [](Pen& p, int i) {
                // Kernels pop into puffs and fly out of the cinema's bucket.
                const double t = (i - 1) / 4.0;
                // The six pieces fan out around straight up, which is -pi/2 because y points down.
                // Angles are 0.45 radians apart, up to 1.125 to either side, and the distance from
                // (100, 120) grows from 20 to 95 over the five frames.
                for (int k = 0; k < 6; ++k) {
                    double a = -kPi / 2 + (k - 2.5) * 0.45;
                    double d = 20 + t * 75;
                    double x = 100 + std::cos(a) * d, y = 120 + std::sin(a) * d * 1.1;
                    // Holds in frames 1 and 2 (t 0 and 0.25), where the odd pieces are still
                    // kernels; from frame 3 on every piece is a puff.
                    if (t < 0.3 && k % 2)
                        drawKernel(p, x, y, 22, k * 30);
                    else
                        drawPuff(p, x, y, 26 + t * 18, static_cast<std::uint64_t>(k));
                }
                if (i >= 3) drawSparkle(p, 100, 60 - t * 30, 14 + t * 10, pal::yellow);
            },
            3);
    });
    job(jobs, A + "huati- (slide)", [](Pack& pack) {
        // A child slides down the treehouse's slide; the frame is centred at (2496, 883).
        const double k = std::min(kTreeW / 280.0, kTreeH / 480.0);
        // Maps a point of the treehouse's 280 x 480 design to content coordinates: x 140 of the
        // design lies on kTreeX and its bottom on kTreeY. The smaller ratio keeps the proportions;
        // here the width decides, 270 / 280 = 0.964.
        auto content = [&](Pt canon) {
            return Pt{kTreeX - 140 * k + canon.x * k, kTreeY + (480 - canon.y) * k};
        };
        // These are the frame's left and top edges in content, 2356 and 983; frame() subtracts
        // them and flips y. The landing point (262, 478) becomes content (2607.6, 786.9) and then
        // about (251.6, 196.1), near the bottom right corner of the 280 x 200 frame.
        const double fx0 = 2496 - kSlideW / 2.0, fy0 = 883 + kSlideH / 2.0;
        auto frame = [&](Pt c) { return Pt{c.x - fx0, fy0 - c.y}; };
        sequence(
            pack, A + "huati-", 9, kSlideW, kSlideH,
            [&](Pen& p, int i) {
                // The curve's start would fall about 6 pixels above the frame, so the ride begins
                // at t 0.32, where y is about 46. Frame 8 reaches t = 1, and the min keeps frame 9
                // from running past the end. That last frame replaces the point with the landing
                // spot and shows the child with both arms raised.
                double t = std::min(1.0, 0.32 + (i - 1) / 7.0 * 0.68);
                Pt onSlide = frame(content(bez({197, 268}, {238, 304}, {240, 420}, {270, 470}, t)));
                bool done = i == 9;
                PersonPose pose{
                    done ? 160.0 : 120.0, done ? 160.0 : 110.0, 0,    done ? 0.0 : 25 * t,
                    Eyes::Happy,          Mouth::Open,          !done};
                if (done) onSlide = frame(content({262, 478}));
                drawPerson(p, onSlide.x - (done ? 22 : 8), onSlide.y + (done ? 0 : 4), 58,
                           {pal::skin, pal::gold, pal::coral, pal::blue, Hair::Pigtails, false,
                            false, true},
                           pose);
                if (i >= 6) drawSparkle(p, onSlide.x - 30, onSlide.y - 50, 8 + i, pal::yellow);
            },
            3);
    });
    job(jobs, A + "penquan-, shangchang-", [](Pack& pack) {
        sequence(pack, A + "penquan-", 4, 300, 170,
                 [](Pen& p, int i) { drawFountain(p, 0, 0, 300, 170, i - 1); });
        // The mall's lights are drawn alone in a 260 x 200 picture, unlike the fountain, whose
        // frames repeat the whole 300 x 170 place picture.
        sequence(pack, A + "shangchang-", 3, 260, 200,
                 [](Pen& p, int i) { drawMallLights(p, 0, 0, 260, 200, i - 1); });
    });
}

}  // namespace assets
