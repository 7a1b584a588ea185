// The asset generator: draws and writes the whole pack.
#pragma once

#include "tools/assets/pack.h"
#include "tools/assets/progress.h"

#include <filesystem>
#include <string>
#include <vector>

namespace assets {

struct GenerateOptions {
    std::filesystem::path root;      // the asset tree (build/assets)
    std::filesystem::path hostDir;   // the host's own files (build/host); empty: no media
    std::filesystem::path sheetDir;  // contact-sheet pages; empty: none
    int threads = 0;                 // 0: one per core (at most 8)
    bool media = true;               // also write sounds, videos and fonts (media part)
};

// Every job that draws pictures, atlases, layouts, data, armatures and particles.
std::vector<Job> pictureJobs();

// How many steps generate() reports, for a progress display (media steps not included).
int generateStepCount(const GenerateOptions& options);

// Writes the pack. Returns false and fills `errors` when something could not be written.
bool generate(const GenerateOptions& options, Progress& progress, std::vector<std::string>& errors);

// A progress display on stderr: one updating line on a terminal, a line per tenth otherwise.
class ConsoleProgress : public Progress {
  public:
    ConsoleProgress(int expectedSteps, bool quiet);
    void step(const std::string& what) override;
    void finish(const std::string& summary);

  private:
    int expected_;
    int done_ = 0;
    int lastTenth_ = -1;
    bool tty_;
    bool quiet_;
    std::mutex mutex_;
};

// Area job lists (one file each).
void addPublicJobs(std::vector<Job>& jobs);
void addTitleJobs(std::vector<Job>& jobs);
void addChooserJobs(std::vector<Job>& jobs);
void addMap1Jobs(std::vector<Job>& jobs);
void addMap2Jobs(std::vector<Job>& jobs);
void addMap3Jobs(std::vector<Job>& jobs);
void addPopcornJobs(std::vector<Job>& jobs);
void addShadowJobs(std::vector<Job>& jobs);
void addCardJobs(std::vector<Job>& jobs);
void addParentJobs(std::vector<Job>& jobs);
void addJigsawJobs(std::vector<Job>& jobs);
void addReadmeJob(std::vector<Job>& jobs);

// The application icon at every size in iconSizes(): hostDir/icons/hicolor/NxN/apps/pebblox.png.
const std::vector<int>& iconSizes();
void writeIcons(const std::filesystem::path& hostDir, std::vector<std::string>& errors);

}  // namespace assets
