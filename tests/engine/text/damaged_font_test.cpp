// Seeded damaged copies of the pack's Latin font: a label never crashes, a font that cannot be
// opened or drawn is named in one log line, and what draws has a sane size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/text/label.h"
#include "tests/engine/resources/damage.h"
#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

TEST(DamagedFonts, LabelsShowNothingOrSaneTextAndNameTheFile) {
    const char* build = std::getenv("PEBBLOX_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "run with ctest";
    std::ifstream in(std::string(build) + "/assets/fonts/Overlock-Bold.ttf", std::ios::binary);
    const std::vector<uint8_t> font{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(font.size(), 1000u);
    testing::TempAssets assets;
    int refused = 0, drawn = 0;
    // Open fonts stay in the process-wide cache, one per file: a modest number of copies.
    const auto copies = damage::fontCopies(font, 80, 101);
    for (size_t i = 0; i < copies.size(); ++i) {
        const std::string path = "fonts/copy" + std::to_string(i) + ".ttf";
        assets.writeBytes(path, copies[i].bytes);
        testing::LogCapture log;
        RefPtr<Label> label = Label::createWithTTF("Pebblox \xe5\xa5\xbd", path, 24);
        label->setString("two\nlines");
        ASSERT_TRUE(label) << copies[i].how;
        for (const std::string& line : log.lines())
            EXPECT_NE(line.find(path), std::string::npos) << copies[i].how << ": " << line;
        if (!label->hasFont()) {
            ++refused;
            EXPECT_EQ(log.count(), 1u) << copies[i].how << "\n" << log.joined();
            EXPECT_EQ(label->getTexture(), nullptr) << copies[i].how;
            continue;
        }
        if (const Texture* t = label->getTexture()) {
            ++drawn;
            EXPECT_GT(t->width(), 0) << copies[i].how;
            EXPECT_LT(t->width(), 4096) << copies[i].how;
            EXPECT_LT(t->height(), 4096) << copies[i].how;
            EXPECT_EQ(t->pixels().size(), size_t(t->width()) * size_t(t->height()) * 4);
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(refused, 5);
    EXPECT_GT(drawn, 5);
}

}  // namespace
}  // namespace px
