/*
 * Loads the mute setting at construction and applies it by blanking the mixer's final buffer in a
 * post-mix callback. The callback is handed the SoundSwitch itself and reads muted_ for each
 * buffer, so toggle() takes effect without touching the mixer. attach() does nothing until the
 * audio device is open, and the destructor takes the hook away because it points at this object.
 */
#include "hosts/desktop/sound_switch.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pebblox {

namespace fs = std::filesystem;

DesktopSettings DesktopSettings::load(const fs::path& file, std::string* problem) {
    DesktopSettings s;
    std::ifstream in(file);
    if (!in) return s;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        // Without an '=', eq is npos: the key is the whole line and the value is empty, so the
        // line counts as a problem.
        std::string key = line.substr(0, eq),
                    value = eq == std::string::npos ? "" : line.substr(eq + 1);
        // A later valid line overrides an earlier one. Only the first bad line is reported, as the
        // message is written only while problem is empty.
        if (key == "muted" && (value == "0" || value == "1")) {
            s.muted = value == "1";
        } else if (problem && problem->empty()) {
            *problem = file.string() + ": line " + std::to_string(n) + " is not 'muted=0' or " +
                       "'muted=1'; ignored";
        }
    }
    return s;
}

bool DesktopSettings::save(const fs::path& file, std::string* error) const {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << "# Pebblox on the desktop; M in the window changes it.\n"
            << "muted=" << (muted ? 1 : 0) << "\n";
        // Flushed before the test so that a failed write of buffered text is noticed; the block's
        // end then closes the file before the rename.
        out.flush();
        if (!out) {
            if (error) *error = "cannot write " + tmp.string();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        if (error) *error = "cannot write " + file.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

namespace {
// Runs on SDL's audio thread, so muted_ has to be atomic.
void silence(void* self, Uint8* stream, int len) {
    if (!static_cast<SoundSwitch*>(self)->muted()) return;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(nullptr, &format, nullptr);
    // Silence is the middle of the sample range: zero for signed and float formats, but 0x80 in
    // each byte for unsigned ones (128 of 0 to 255 in U8).
    bool unsignedSamples = format == AUDIO_U8 || format == AUDIO_U16LSB || format == AUDIO_U16MSB;
    std::memset(stream, unsignedSamples ? 0x80 : 0, size_t(len));
}
}  // namespace

SoundSwitch::SoundSwitch(fs::path settingsFile) : file_(std::move(settingsFile)) {
    std::string problem;
    muted_ = DesktopSettings::load(file_, &problem).muted;
    if (!problem.empty()) std::fprintf(stderr, "pebblox: %s\n", problem.c_str());
}

SoundSwitch::~SoundSwitch() {
    if (attached_) Mix_SetPostMix(nullptr, nullptr);
}

void SoundSwitch::attach() {
    // With no device attached_ stays false, so a later call can still hook in.
    if (attached_ || Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) return;
    Mix_SetPostMix(silence, this);
    attached_ = true;
}

bool SoundSwitch::toggle(std::string* error) {
    muted_ = !muted_.load();
    DesktopSettings s;
    s.muted = muted_;
    return s.save(file_, error);
}

}  // namespace pebblox
