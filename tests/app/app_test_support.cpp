/*
 * Builds an atlas fixture in the temporary asset root: one solid picture wide enough for the given
 * names, and a property list that assigns each name its own square of it.
 */
#include "tests/app/app_test_support.h"

#include "engine/resources/file_system.h"

namespace apptest {

void writeAtlas(const px::testing::TempAssets& assets, const std::string& plistPath,
                const std::vector<std::string>& names) {
    std::string dir = px::FileSystem::directoryOf(plistPath);
    // The picture is named after the frame count, so nine names give atlas_9.png, a name tests can
    // rely on.
    std::string picture = "atlas_" + std::to_string(names.size()) + ".png";
    int side = 4;
    assets.writeBytes(dir + picture,
                      px::testing::solidPng(side * int(names.size()), side, 10, 200, 30));
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>texture</key><string>" +
        picture + "</string>\n<key>frames</key>\n<dict>\n";
    for (size_t i = 0; i < names.size(); ++i) {
        // Squares run left to right: the third name (i = 2) starts at x = 8.
        xml += "<key>" + names[i] + "</key><dict><key>x</key><integer>" +
               std::to_string(int(i) * side) +
               "</integer><key>y</key><integer>0</integer><key>w</key><integer>4</integer>"
               "<key>h</key><integer>4</integer></dict>\n";
    }
    xml += "</dict>\n</dict>\n</plist>\n";
    assets.write(plistPath, xml);
}

}  // namespace apptest
