// Town-map layouts: one table per map gives every layout item (group, tag, picture, place,
// z-order, size and drawing); the layout plist, the map atlas and the picture files are all
// written from it, so the data and the art cannot disagree.
#pragma once

#include "tools/assets/gen_common.h"

#include <functional>
#include <string>
#include <vector>

namespace assets {

struct MapItem {
    std::string group;  // "hillside", "menu", "small" (map 3: "menu", "animat", "small")
    int tag;
    std::string image;  // frame name (atlas groups) or file name in the map folder
    int x, y;           // bottom-centre in content coordinates (3840 x 1280, y up)
    int z;              // "zoder"
    int w, h;           // picture size
    std::function<void(art::Pen&, double w, double h)> draw;
};

// The layout plist: groups in `groupOrder`, items in table order.
inline plist::Value layoutPlist(const std::vector<MapItem>& items,
                                const std::vector<std::string>& groupOrder) {
    plist::Value root = plist::Value::dict();
    for (const std::string& g : groupOrder) {
        plist::Value arr = plist::Value::array();
        for (const MapItem& it : items) {
            if (it.group != g) continue;
            plist::Value d = plist::Value::dict();
            d.set("image", it.image)
                .set("pos_x", it.x)
                .set("pos_y", it.y)
                .set("tag", it.tag)
                .set("zoder", it.z);
            arr.push(std::move(d));
        }
        root.set(g, std::move(arr));
    }
    return root;
}

inline Surface renderItem(const MapItem& it, double lineWidth = 5) {
    return render(
        it.w, it.h, [&](art::Pen& p) { it.draw(p, it.w, it.h); }, lineWidth);
}

// Far hills behind a town (gen_map1.cpp).
void farHill(art::Pen& p, double w, double h, bool left, art::Color tint);

// A numbered picture-file sequence: frame i (1-based) drawn by `fn(p, i)`.
inline void sequence(Pack& pack, const std::string& base, int count, int w, int h,
                     const std::function<void(art::Pen&, int)>& fn, double lineWidth = 5) {
    for (int i = 1; i <= count; ++i)
        picture(
            pack, req::frameName(base, i), w, h, [&](art::Pen& p) { fn(p, i); }, lineWidth);
}

}  // namespace assets
