// Contact sheets: PNG pages that show every picture and every atlas frame of an asset tree
// with its name, for people to review the art at a glance.
#pragma once

#include "tools/assets/progress.h"

#include <filesystem>
#include <string>
#include <vector>

namespace assets {

// Reads every PNG of `packRoot` (atlas textures are shown frame by frame, named
// "atlas.plist#frame") and writes pages "sheet-01.png", ... into `outDir`, replacing old ones.
void writeContactSheet(const std::filesystem::path& packRoot, const std::filesystem::path& outDir,
                       Progress& progress, int threads, std::vector<std::string>& errors);

// Steps writeContactSheet() reports.
int contactSheetStepCount();

}  // namespace assets
