// Tests of the generated pack (build/assets): it passes the checker, holds everything the game
// names, has the geometry the scenes rely on, and comes out the same on every run.
#include "tests/tools/assets/pack_reader.h"
#include "tools/assets/generator.h"
#include "tools/assets/requirements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

using namespace assets_test;
using assets::Image;
using assets::plist::Value;
namespace req = assets::req;

TEST(GeneratedPack, PassesTheCheckAndHoldsEveryNamedPathAndFrame) {
    const ToolResult r = runTool("check '" + packRoot().string() + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");

    // The checker looks at exactly what the inventory lists, and the pack has all of it.
    const auto inventory = readLines(dataDir() / "inventory_paths.txt");
    ASSERT_FALSE(inventory.empty());
    const auto checked = req::concretePaths();
    const std::set<std::string> checkedSet(checked.begin(), checked.end());
    for (const std::string& p : inventory) {
        EXPECT_TRUE(checkedSet.count(p))
            << p << " is named by the game but the checker does not look at it";
        std::error_code ec;
        EXPECT_GT(fs::file_size(packRoot() / p, ec), 0u) << p;
    }
    EXPECT_EQ(checkedSet.size(), std::set<std::string>(inventory.begin(), inventory.end()).size());

    const auto frames = readLines(dataDir() / "inventory_frames.txt");
    ASSERT_FALSE(frames.empty());
    std::set<std::pair<std::string, std::string>> named;
    for (const req::Atlas& a : req::atlases())
        for (const std::string& f : a.frames) named.insert({a.plist, f});
    PackReader pack(packRoot());
    for (const std::string& line : frames) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string atlas = line.substr(0, tab), frame = line.substr(tab + 1);
        EXPECT_TRUE(named.count({atlas, frame})) << atlas << " " << frame << " is not checked";
        EXPECT_TRUE(pack.plist(atlas).find("frames")->find(frame)) << atlas << " lacks " << frame;
    }
}

TEST(GeneratedPack, ProgressBarHasItsFixedSize) {
    PackReader pack(packRoot());
    const Image& bar = pack.file(req::kPopcornImage + "progressBar.png");
    EXPECT_EQ(bar.width, 134);
    EXPECT_EQ(bar.height, 211);
}

// The 20 pieces of each theme, each drawn centred on its pintu1.plist position on the
// 1920 x 1280 board, cover the 1000 x 720 picture in the frame exactly once: no gap, no
// overlap (antialiased seams add up to full coverage), nothing outside.
TEST(GeneratedPack, JigsawPiecesFitTogetherExactly) {
    PackReader pack(packRoot());
    const Value& layout = pack.plist(req::kPintuPlist);
    ASSERT_EQ(layout.items().size(), static_cast<size_t>(req::kJigsawPieces));
    const Image& frame = pack.file(req::kJigsawImage + "kuang.png");
    constexpr int kBoardW = 1920, kBoardH = 1280, kPicW = 1000, kPicH = 720;
    constexpr int kRounding = 2;  // 8-bit coverage of two complementary edges
    // The picture sits inside the frame's 40-pixel border, the frame centred on the board.
    EXPECT_EQ(frame.width, kPicW + 80);
    EXPECT_EQ(frame.height, kPicH + 80);
    const int left = (kBoardW - kPicW) / 2, top = (kBoardH - kPicH) / 2;  // rows top down
    for (int theme = 1; theme <= req::kJigsawThemes; ++theme) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        const std::string atlas =
            req::kJigsawImage + "PintuList" + std::to_string(theme) + ".plist";
        std::vector<int> sum(static_cast<size_t>(kBoardW) * kBoardH, 0);
        for (const Value& e : layout.items()) {
            const Image piece = pack.frame(atlas, e.find("image")->str());
            // Centre (pos_x, pos_y), y up; whole-pixel placement or the test cannot be exact.
            ASSERT_EQ(piece.width % 2, 0);
            ASSERT_EQ(piece.height % 2, 0);
            const long long x0 = intOf(e, "pos_x") - piece.width / 2;
            const long long y0 = kBoardH - intOf(e, "pos_y") - piece.height / 2;
            for (int y = 0; y < piece.height; ++y)
                for (int x = 0; x < piece.width; ++x) {
                    const int a = piece.alphaAt(x, y);
                    if (!a) continue;
                    const long long bx = x0 + x, by = y0 + y;
                    ASSERT_TRUE(bx >= 0 && by >= 0 && bx < kBoardW && by < kBoardH);
                    sum[static_cast<size_t>(by * kBoardW + bx)] += a;
                }
        }
        int gaps = 0, overlaps = 0, outside = 0;
        for (int y = 0; y < kBoardH; ++y)
            for (int x = 0; x < kBoardW; ++x) {
                const int s = sum[static_cast<size_t>(y) * kBoardW + x];
                const bool in = x >= left && x < left + kPicW && y >= top && y < top + kPicH;
                if (!in)
                    outside += s > 0;
                else if (s < 255 - kRounding)
                    ++gaps;
                else if (s > 255 + kRounding)
                    ++overlaps;
            }
        EXPECT_EQ(gaps, 0);
        EXPECT_EQ(overlaps, 0);
        EXPECT_EQ(outside, 0);
    }
}

// Calls fn(x, y) with the content position (y up) of every visible pixel's centre of a layout
// item: bottom-centre anchor at (pos_x, pos_y), turned clockwise by `degrees` about it.
void forEachVisiblePixel(const Image& img, double px, double py, double degrees,
                         const std::function<void(double, double)>& fn) {
    const double r = degrees * 3.14159265358979323846 / 180, c = std::cos(r), s = std::sin(r);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (img.alphaAt(x, y) == 0) continue;
            const double dx = x + 0.5 - img.width / 2.0, dy = img.height - (y + 0.5);
            fn(px + dx * c + dy * s, py - dx * s + dy * c);
        }
}

struct LayoutItem {
    std::string group;
    int tag;
    double x, y, degrees;
    Image picture;
};

std::vector<LayoutItem> layoutItems(PackReader& pack, const req::Layout& layout,
                                    const req::MapGeometry& geo) {
    std::vector<LayoutItem> items;
    const Value& root = pack.plist(layout.plist);
    for (const req::LayoutGroup& g : layout.groups) {
        for (const Value& it : root.find(g.name)->items()) {
            LayoutItem li{g.name,
                          static_cast<int>(intOf(it, "tag")),
                          static_cast<double>(intOf(it, "pos_x")),
                          static_cast<double>(intOf(it, "pos_y")),
                          0,
                          {}};
            for (const auto& [tag, deg] : geo.rotations)
                if (tag == li.tag) li.degrees = deg;
            const std::string image = it.find("image")->str();
            li.picture =
                g.framesFromAtlas ? pack.frame(layout.atlas, image) : pack.file(layout.dir + image);
            items.push_back(std::move(li));
        }
    }
    return items;
}

// The rectangle of a place, raised to the base of any fixed sprite the game stands on top of
// it (map 2's rabbit ears sit above place 7's rectangle): the picture must hold them up.
req::Rect tapArea(const req::Rect& r, const req::MapGeometry& geo) {
    req::Rect out = r;
    for (const req::FixedSprite& f : geo.fixed) {
        const double top = out.y + out.h;
        if (f.layer || f.anchorY != 0 || f.x < r.x || f.x > r.x + r.w || f.y < top ||
            f.y > top + 40)
            continue;
        out.h = static_cast<int>(f.y) - out.y;
    }
    return out;
}

// A tap on any part of a place's picture lands in one of the rectangles of that place.
TEST(GeneratedPack, MapPlacePicturesLieInsideTheirTapRectangles) {
    PackReader pack(packRoot());
    ASSERT_EQ(req::maps().size(), req::layouts().size());
    for (size_t m = 0; m < req::maps().size(); ++m) {
        const req::MapGeometry& geo = req::maps()[m];
        SCOPED_TRACE("map " + std::to_string(m + 1));
        ASSERT_EQ(geo.placeItems.size(), geo.places.size());
        const auto items = layoutItems(pack, req::layouts()[m], geo);
        for (size_t p = 0; p < geo.places.size(); ++p) {
            ASSERT_FALSE(geo.placeItems[p].empty()) << "place " << p;
            for (int tag : geo.placeItems[p]) {
                // The rectangles of every place this picture stands for.
                std::vector<req::Rect> rects;
                for (size_t q = 0; q < geo.places.size(); ++q)
                    for (int t : geo.placeItems[q])
                        if (t == tag) rects.push_back(tapArea(geo.places[q], geo));
                int found = 0, outside = 0;
                for (const LayoutItem& it : items) {
                    if (it.tag != tag || it.group == "hillside") continue;
                    ++found;
                    forEachVisiblePixel(
                        it.picture, it.x, it.y, it.degrees, [&](double x, double y) {
                            for (const req::Rect& r : rects)
                                if (x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h)
                                    return;
                            ++outside;
                        });
                }
                EXPECT_EQ(found, 1) << "place " << p << " item " << tag;
                EXPECT_EQ(outside, 0)
                    << "place " << p << " item " << tag << ": pixels outside its rectangle";
            }
        }
    }
}

// The scroll view's content is 3840 x 1280: every building, figure and decoration of the
// layouts (not the hills, which reach past the ends) is within it, so none is cut off.
TEST(GeneratedPack, MapItemsLieInsideTheContent) {
    PackReader pack(packRoot());
    for (size_t m = 0; m < req::maps().size(); ++m) {
        SCOPED_TRACE("map " + std::to_string(m + 1));
        int checked = 0;
        for (const LayoutItem& it : layoutItems(pack, req::layouts()[m], req::maps()[m])) {
            if (it.group == "hillside") continue;
            ++checked;
            int outside = 0;
            forEachVisiblePixel(it.picture, it.x, it.y, it.degrees, [&](double x, double y) {
                outside += !(x >= 0 && x <= 3840 && y >= 0 && y <= 1280);
            });
            EXPECT_EQ(outside, 0) << "item " << it.tag;
        }
        EXPECT_GT(checked, 0);
    }
}

struct QuietProgress : assets::Progress {
    void step(const std::string&) override {}
};

// A fresh generation, on a different number of threads than the build used, writes exactly
// the bytes of the pack in build/assets (sounds, videos and fonts have their own test).
TEST(GeneratedPack, GenerationIsDeterministic) {
    TempDir tmp;
    assets::GenerateOptions o;
    o.root = tmp.path() / "assets";
    o.threads = 3;
    o.media = false;
    QuietProgress progress;
    std::vector<std::string> errors;
    ASSERT_TRUE(assets::generate(o, progress, errors)) << (errors.empty() ? "" : errors.front());
    std::set<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(o.root)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), o.root).string();
        written.insert(rel);
        EXPECT_TRUE(readBytes(e.path()) == readBytes(packRoot() / rel)) << rel << " differs";
    }
    // Every picture and data file the game names came out of this run.
    for (const std::string& p : req::concretePaths()) {
        const std::string ext = fs::path(p).extension().string();
        if (ext == ".png" || ext == ".plist" || ext == ".ExportJson") {
            EXPECT_TRUE(written.count(p)) << p;
        }
    }
}

}  // namespace
