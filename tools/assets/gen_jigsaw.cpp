// Jigsaw game (res/game_jigsaw/image/): background, buttons, the four theme pictures for the
// chooser, the puzzle frame, pintu1.plist and the four piece atlases, and the win particles.
//
// Each theme's 1000 x 720 picture is cut into 5 x 4 pieces with round tabs; neighbouring
// pieces share the same edge path, so they fit together exactly. Every piece picture is its
// 200 x 180 cell plus a 60-pixel margin that holds the tabs, so its centre is the cell's centre:
// that is the position pintu1.plist gives.
#include "tools/assets/gen_common.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assets {

using namespace art;

namespace {
const std::string& D = req::kJigsawImage;
constexpr double kPi = 3.14159265358979323846;
constexpr int kCols = 5, kRows = 4, kCellW = 200, kCellH = 180, kMargin = 60;  // tabs reach 54 out
constexpr int kPicW = kCols * kCellW, kPicH = kRows * kCellH;                  // 1000 x 720
constexpr int kBoardCX = 960, kBoardCY = 640;  // kuang.png in the 1920 x 1280 board

// Tab direction of an inner edge: +1 bulges right/down (into the next cell), -1 the other way.
int vTab(int col, int row) {
    return ((col * 7 + row * 3) % 2) ? 1 : -1;
}  // edge right of (col, row)
int hTab(int col, int row) {
    return ((col * 5 + row * 11 + 1) % 2) ? 1 : -1;
}  // edge below (col, row)

// The outline points of an edge from a to b (a excluded), with a round tab in the middle
// bulging to the left of the direction of travel when dir is +1 and to the right when -1.
std::vector<Pt> tabPoints(Pt a, Pt b, int dir) {
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const double r = len * 0.13, w = r * 0.6, mid = len / 2, cy = r * 1.05;
    const double dy = std::sqrt(r * r - w * w);
    const Pt u{(b.x - a.x) / len, (b.y - a.y) / len};
    const Pt n{u.y * dir, -u.x * dir};  // towards the bulge (pictures have y down)
    auto at = [&](double along, double out) {
        return Pt{a.x + u.x * along + n.x * out, a.y + u.y * along + n.y * out};
    };
    std::vector<Pt> pts{at(mid - w, 0), at(mid - w, cy - dy)};
    // Around the far side of the circle, from the left neck to the right one.
    const double from = std::atan2(-dy, -w), to = std::atan2(-dy, w) - 2 * kPi;
    constexpr int kSteps = 48;
    for (int i = 1; i < kSteps; ++i) {
        const double t = from + (to - from) * i / kSteps;
        pts.push_back(at(mid + r * std::cos(t), cy + r * std::sin(t)));
    }
    pts.push_back(at(mid + w, cy - dy));
    pts.push_back(at(mid + w, 0));
    pts.push_back(b);
    return pts;
}

// Adds one edge to the path (dir 0: a straight border edge). The two pieces of an inner edge
// walk it in opposite directions; both take the points computed in one fixed direction, so
// their outlines are the same polygon and the pieces cover every pixel of the seam exactly once.
void edge(cairo_t* cr, Pt a, Pt b, int dir) {
    if (dir == 0) {
        cairo_line_to(cr, b.x, b.y);
        return;
    }
    const bool forward = a.x < b.x || (a.x == b.x && a.y < b.y);
    std::vector<Pt> pts = forward ? tabPoints(a, b, dir) : tabPoints(b, a, -dir);
    if (!forward) {
        pts.pop_back();  // a
        std::reverse(pts.begin(), pts.end());
        pts.push_back(b);
    }
    for (const Pt& q : pts) cairo_line_to(cr, q.x, q.y);
}

// The outline of piece (col, row), in picture coordinates.
void piecePath(cairo_t* cr, int col, int row) {
    const double x0 = col * kCellW, y0 = row * kCellH, x1 = x0 + kCellW, y1 = y0 + kCellH;
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    // Each inner edge is walked once by each of its two pieces, in opposite directions; the
    // second negates the tab, so both trace the same curve and the pieces interlock.
    // Top edge (left to right): the edge below the piece above, traced the other way.
    edge(cr, {x0, y0}, {x1, y0}, row == 0 ? 0 : -hTab(col, row - 1));
    // Right edge (top to bottom).
    edge(cr, {x1, y0}, {x1, y1}, col == kCols - 1 ? 0 : vTab(col, row));
    // Bottom edge (right to left).
    edge(cr, {x1, y1}, {x0, y1}, row == kRows - 1 ? 0 : hTab(col, row));
    // Left edge (bottom to top): the edge right of the piece before, traced the other way.
    edge(cr, {x0, y1}, {x0, y0}, col == 0 ? 0 : -vTab(col - 1, row));
    cairo_close_path(cr);
}

void themePicture(Pen& p, int theme) {
    cairo_t* cr = p.cr;
    switch (theme) {
        case 1: {  // Pipsy's town
            fillVertical(cr, 0, 0, kPicW, kPicH, pal::skyBlue, pal::sky);
            drawCloudShape(p, 200, 120, 240, 90, pal::white);
            drawCloudShape(p, 780, 90, 200, 80, pal::white);
            drawHillBand(p, kPicW, kPicH, 420, 80, 2, 0.4, pal::grass, true);
            drawHouse(p, 60, 260, 220, 260,
                      {pal::cream, pal::coral, pal::brown, pal::skyBlue, Roof::Gable, 2, true});
            drawHouse(p, 700, 240, 240, 280,
                      {pal::sand, pal::blue, pal::red, pal::skyBlue, Roof::Round, 2});
            drawTree(p, 300, 330, 160, 220, pal::grassDark);
            PipsyPose pose;
            pose.armR = 150;
            pose.eyes = Eyes::Happy;
            pose.mouth = Mouth::Grin;
            drawPipsy(p, 520, 690, 300, pose);
            drawBalloon(p, 640, 220, 50, pal::red, 120);
            drawFlowers(p, 40, 600, 220, 100, 1);
            drawFlowers(p, 760, 610, 220, 100, 2);
            break;
        }
        case 2: {  // Space
            fillRadial(cr, 500, 360, 700, pal::purple.darker(0.1), pal::night);
            Rng rng(2);
            for (int i = 0; i < 50; ++i)
                drawStar(p, rng.uniform(10, 990), rng.uniform(10, 710), rng.uniform(4, 11),
                         pal::yellow);
            p.disc(780, 200, 90, pal::coral);
            p.ellipse(780, 200, 150, 30).line(pal::yellow, 10);
            drawMoon(p, 80, 60, 200, 200);
            drawRocket(p, 420, 180, 200, 400);
            p.disc(200, 620, 120, pal::teal);
            p.disc(160, 590, 20, pal::teal.darker(0.2));
            break;
        }
        case 3: {  // Farm
            fillVertical(cr, 0, 0, kPicW, kPicH, pal::skyBlue.lighter(0.2), pal::cream);
            p.disc(860, 110, 60, pal::yellow);
            drawHillBand(p, kPicW, kPicH, 380, 60, 2, 1.2, pal::grassLight, true);
            drawAlpacaBarn(p, 620, 200, 340, 340, 0);
            drawFence(p, 0, 470, 1000, 80, pal::white);
            drawCritter(p, Critter::Alpaca, 300, 690, 320,
                        {pal::cream.darker(0.04), pal::pink.lighter(0.5)},
                        {20, 150, 0, 0, Eyes::Happy, Mouth::Smile});
            drawHay(p, 560, 560, 200, 130);
            break;
        }
        default: {  // Sea
            fillVertical(cr, 0, 0, kPicW, 380, pal::skyBlue.lighter(0.3), pal::sky);
            fillVertical(cr, 0, 380, kPicW, 340, pal::blue, pal::deepBlue);
            for (int i = 0; i < 8; ++i)
                p.arcPath(60 + i * 120, 420 + (i % 2) * 60, 30, 200, 340).line(pal::white, 6);
            drawLighthouse(p, 40, 60, 200, 560);
            drawBoat(p, 560, 240, 330, 230);
            for (int i = 0; i < 3; ++i) {
                double fx = 400 + i * 170, fy = 600 - (i % 2) * 40;
                p.oval(fx, fy, 46, 28, i % 2 ? pal::orange : pal::yellow);
                p.poly({{fx + 40, fy}, {fx + 70, fy - 22}, {fx + 70, fy + 22}});
                p.shape(i % 2 ? pal::orange : pal::yellow);
                p.eye(fx - 22, fy - 4, 6);
            }
            drawCloudShape(p, 400, 110, 260, 100, pal::white);
            break;
        }
    }
    p.rrect(0, 0, kPicW, kPicH, 0).line(pal::outline, 6);
}

Surface pieceSurface(cairo_surface_t* pic, int col, int row) {
    return render(kCellW + 2 * kMargin, kCellH + 2 * kMargin, [&](Pen& p) {
        cairo_t* cr = p.cr;
        cairo_translate(cr, kMargin - col * kCellW, kMargin - row * kCellH);
        // The picture and a thin edge line are drawn first and cut out once with the outline:
        // the seam pixels then hold exactly the outline's coverage, which the neighbour's
        // complements (a stroke drawn inside a clip would raise it).
        cairo_push_group(cr);
        cairo_set_source_surface(cr, pic, 0, 0);
        cairo_paint(cr);
        piecePath(cr, col, row);
        cairo_set_source_rgba(cr, pal::outline.r, pal::outline.g, pal::outline.b, 0.7);
        cairo_set_line_width(cr, 4);  // half of it inside the cut
        cairo_stroke(cr);
        cairo_pop_group_to_source(cr);
        piecePath(cr, col, row);
        cairo_fill(cr);
    });
}

void chooserItem(Pen& p, cairo_surface_t* pic, int theme) {
    static const char* names[] = {"Pipsy's Town", "Space Trip", "Happy Farm", "By the Sea"};
    p.box(10, 16, 780, 604, 40, pal::outline.lighter(0.2));
    p.box(10, 10, 780, 600, 40, pal::white);
    cairo_save(p.cr);
    p.rrect(40, 40, 720, 518, 24);
    cairo_clip(p.cr);
    cairo_translate(p.cr, 40, 40);
    cairo_scale(p.cr, 720.0 / kPicW, 518.0 / kPicH);
    cairo_set_source_surface(p.cr, pic, 0, 0);
    cairo_paint(p.cr);
    cairo_restore(p.cr);
    p.rrect(40, 40, 720, 518, 24).line(pal::outline, 6);
    // A puzzle-piece badge and the title.
    p.box(200, 520, 400, 80, 40, pal::coral);
    textFit(p.cr, names[theme - 1], 400, 560, 360, {Font::Latin, 46, pal::white, pal::outline, 3});
    p.disc(720, 70, 44, pal::yellow);
    textFit(p.cr, std::to_string(theme), 720, 70, 50,
            {Font::Latin, 52, pal::outline, pal::outline, 0});
}
}  // namespace

void addJigsawJobs(std::vector<Job>& jobs) {
    job(jobs, D + "jigsaw_bg.png, buttons, kuang.png", [](Pack& pack) {
        picture(pack, D + "jigsaw_bg.png", 1920, 1280, [](Pen& p) {
            fillVertical(p.cr, 0, 0, 1920, 1280, pal::sand.lighter(0.4), pal::sand);
            p.lw = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 12; ++x)
                    if ((x + y) % 2)
                        p.rrect(x * 160.0, y * 160.0, 160, 160, 0).fill(pal::white.withAlpha(0.22));
        });
        for (bool pressed : {false, true}) {
            picture(
                pack, D + (pressed ? "back2.png" : "back1.png"), 150, 150,
                [pressed](Pen& p) {
                    const double dy = pressed ? 6 : 0;
                    p.disc(75, 81, 62, pal::teal.darker(0.35));
                    p.disc(75, 75 + dy, 62, pressed ? pal::teal.darker(0.1) : pal::teal);
                    p.poly({{45, 75 + dy},
                            {80, 45 + dy},
                            {80, 62 + dy},
                            {108, 62 + dy},
                            {108, 88 + dy},
                            {80, 88 + dy},
                            {80, 105 + dy}});
                    p.shape(pal::white);
                },
                5);
        }
        // The frame: a wooden border around the 1000 x 720 picture on a light backing board, with
        // room left and right (the board is 1920 wide) for the scattered pieces.
        picture(
            pack, D + "kuang.png", 1080, 800,
            [](Pen& p) {
                p.box(6, 10, 1068, 786, 30, pal::darkBrown);
                p.box(6, 6, 1068, 786, 30, pal::brown);
                p.rrect(40, 40, 1000, 720, 6).fill(pal::cream);
                p.rrect(40, 40, 1000, 720, 6).line(pal::outline, 6);
                for (int i = 0; i < 4; ++i)
                    p.disc(i % 2 ? 1050 : 30, i < 2 ? 30 : 770, 10, pal::gold);
            },
            6);
    });
    job(jobs, D + "pintu1.plist", [](Pack& pack) {
        plist::Value root = plist::Value::array();
        const int left = kBoardCX - kPicW / 2, top = kBoardCY + kPicH / 2;
        for (int n = 0; n < kCols * kRows; ++n) {
            const int col = n % kCols, row = n / kCols;
            char name[32];
            std::snprintf(name, sizeof name, "piece_%02d.png", n + 1);
            root.push(plist::Value::dict()
                          .set("image", name)
                          .set("pos_x", left + col * kCellW + kCellW / 2)
                          .set("pos_y", top - row * kCellH - kCellH / 2));
        }
        pack.plist(D + "pintu1.plist", root);
    });
    for (int theme = 1; theme <= req::kJigsawThemes; ++theme) {
        job(jobs, D + "PintuList" + std::to_string(theme) + ".plist", [theme](Pack& pack) {
            Surface pic = render(
                kPicW, kPicH, [&](Pen& p) { themePicture(p, theme); }, 5);
            AtlasBuilder atlas;
            for (int n = 0; n < kCols * kRows; ++n) {
                char name[32];
                std::snprintf(name, sizeof name, "piece_%02d.png", n + 1);
                atlas.add(name, pieceSurface(pic.get(), n % kCols, n / kCols));
            }
            const std::string t = std::to_string(theme);
            atlas.write(pack, D + "PintuList" + t + ".plist", "PintuList" + t + ".png");
            picture(
                pack, D + "choose" + t + ".png", 800, 630,
                [&](Pen& p) { chooserItem(p, pic.get(), theme); }, 5);
        });
    }
    job(jobs, D + "H.plist", [](Pack& pack) {
        pack.png(D + "particle_heart.png", render(64, 64, [](Pen& p) {
                                               p.lw = 0;
                                               p.heart(32, 36, 60).fill(pal::white);
                                           }).get());
        const double c0[4] = {1, 0.45, 0.65, 1}, c1[4] = {1, 0.85, 0.3, 0};
        pack.plist(D + "H.plist", particleSystem("particle_heart.png", 200, 160, 1.2, 1.8, 0.5, 70,
                                                 620, 200, -520, 120, 70, 20, c0, c1));
    });
}

}  // namespace assets
