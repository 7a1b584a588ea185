// The application icon: Pipsy's head on a rounded sky tile, at the sizes desktops look for
// (icons/hicolor/NxN/apps/pebblox.png in the host's folder; the install copies them).
#include "tools/assets/gen_common.h"

namespace assets {

namespace {
void drawIcon(art::Pen& p, int size) {
    const double s = size;
    // A small margin, as desktop icons have, and a tile that keeps its shape at 16 px.
    const double m = s * 0.04, r = s * 0.22;
    p.rrect(m, m, s - 2 * m, s - 2 * m, r).fill(art::pal::skyBlue);
    p.rrect(m, m + (s - 2 * m) * 0.62, s - 2 * m, (s - 2 * m) * 0.38, r).fill(art::pal::grass);
    p.rrect(m, m + (s - 2 * m) * 0.62, s - 2 * m, (s - 2 * m) * 0.18, 0).fill(art::pal::grass);
    art::drawPipsyHead(p, s * 0.5, s * 0.5, s * 0.74, art::Eyes::Happy, art::Mouth::Grin);
}
}  // namespace

const std::vector<int>& iconSizes() {
    static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};
    return sizes;
}

void writeIcons(const std::filesystem::path& hostDir, std::vector<std::string>& errors) {
    Pack pack(hostDir);
    for (int size : iconSizes()) {
        std::string n = std::to_string(size);
        // Outlines thin with the size, but never below a pixel.
        double line = std::max(1.0, size / 48.0);
        picture(
            pack, "icons/hicolor/" + n + "x" + n + "/apps/pebblox.png", size, size,
            [size](art::Pen& p) { drawIcon(p, size); }, line);
    }
    for (const auto& e : pack.errors()) errors.push_back(e);
}

}  // namespace assets
