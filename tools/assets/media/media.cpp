/*
 * Makes the media files of an asset pack and skips those that are already current. generate()
 * opens a Run (scratch directory, tool identities, stamp table), turns every wanted video, track,
 * voice line, effect and font into a job, and hands the jobs to a thread pool. An encoded output
 * gets a key hashed from its recipe and tools; if the stamp table holds that key and the file
 * still has its recorded hash, the job ends there, otherwise it renders, runs an encoder into a
 * ".part" file, renames it and records the new stamp. Fonts and their README carry no stamps and
 * are compared by content. Jobs share only the Run, whose table is guarded by a mutex and must be
 * saved after the last job.
 */
#include "tools/assets/media/media.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "tools/assets/media/cards.h"
#include "tools/assets/media/catalog.h"
#include "tools/assets/media/instruments.h"
#include "tools/assets/media/music.h"
#include "tools/assets/media/process.h"
#include "tools/assets/media/source_hash.h"
#include "tools/assets/media/video.h"

namespace assets {

namespace fs = std::filesystem;

namespace media {

namespace {

constexpr const char* kStampFile = ".media-stamps";

// A fast 64-bit hash of bytes (FNV-style over 8-byte words with a final mix); not cryptographic.
class Hash {
  public:
    // Folds `size` bytes into the running state; calls can be chained, and their order and split
    // matter to the result.
    Hash& bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t w;
            // memcpy because `data` may lie at any alignment; the word is taken in the machine's
            // byte order.
            std::memcpy(&w, p + i, 8);
            h_ = (h_ ^ w) * 0x100000001b3ULL;
            // Multiplying carries a change only towards the higher bits, so the shift brings some
            // of it back down.
            h_ ^= h_ >> 29;
        }
        // The last 0 to 7 bytes go in one by one: 19 bytes are two words and three single bytes.
        for (; i < size; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ULL;
        // The length closes each call, which keeps the borders between fields:
        // text("ab").text("c") and text("a").text("bc") take different paths through the hash.
        h_ = (h_ ^ size) * 0x9e3779b97f4a7c15ULL;
        return *this;
    }
    Hash& text(const std::string& s) { return bytes(s.data(), s.size()); }
    // Mixes a copy of the state, so calling it changes nothing and more bytes could still be added
    // after it. The result has 16 digits with leading zeros and no spaces, which the stamp file's
    // format relies on.
    std::string hex() const {
        uint64_t z = h_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(z));
        return buf;
    }

  private:
    uint64_t h_ = 0xcbf29ce484222325ULL;
};

// Returns "" when the file cannot be opened. Since Hash::bytes mixes in the length of each call,
// the 64 KiB buffer size is part of the result: changing it gives other hashes for larger files
// and so makes their stamps stale.
std::string hashFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "";
    Hash h;
    std::vector<char> buf(1 << 16);
    while (f) {
        // The last read usually comes up short and sets the fail bit; gcount() still tells how
        // many bytes arrived, and they must be hashed before the loop ends.
        f.read(buf.data(), std::streamsize(buf.size()));
        if (f.gcount() > 0) h.bytes(buf.data(), size_t(f.gcount()));
    }
    return h.hex();
}

// Which build of a tool is on PATH: its path, size and modification time (cheap, no run).
std::string toolIdentity(const std::string& program) {
    fs::path exe = findProgram(program);
    struct stat st {};
    // A missing tool has an identity too, so installing it later changes the keys.
    if (exe.empty() || stat(exe.c_str(), &st) != 0) return program + ":missing";
    return exe.string() + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtime);
}

// Ends each argument with a separator, so that {"a", "bc"} and {"ab", "c"} give different strings
// and therefore different keys.
std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) s += a + '\x1f';
    return s;
}

// Everything shared by the jobs of one run.
class Run {
  public:
    // Runs before any job starts, so loadStamps() needs no lock. rootAbs_ is built from the member
    // root_, not from the parameter, which has been moved from by then; this depends on root_
    // being declared first.
    Run(fs::path root, fs::path hostDir)
        : root_(std::move(root)),
          rootAbs_(fs::absolute(root_).lexically_normal()),
          hostDir_(std::move(hostDir)) {
        std::string pattern = (fs::temp_directory_path() / "pebblox-media-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy of the
        // pattern. If it fails, scratch_ stays empty and hasScratch() tells the caller.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) scratch_ = buf.data();
        lame_ = toolIdentity("lame");
        ffmpeg_ = toolIdentity("ffmpeg");
        espeak_ = toolIdentity("espeak-ng");
        loadStamps();
    }
    ~Run() {
        // The error code overload keeps a failed removal from throwing out of the destructor. Logs
        // and inputs that jobs left behind go away here.
        std::error_code ec;
        if (!scratch_.empty()) fs::remove_all(scratch_, ec);
    }

    const fs::path& root() const { return root_; }
    const fs::path& hostDir() const { return hostDir_; }
    bool hasScratch() const { return !scratch_.empty(); }
    const std::string& lame() const { return lame_; }
    const std::string& ffmpeg() const { return ffmpeg_; }
    const std::string& espeak() const { return espeak_; }

    // A fresh file name in the scratch directory.
    fs::path scratch(const std::string& suffix) {
        // The atomic counter gives each call its own number, whatever the suffix, so parallel jobs
        // do not share a scratch file.
        return scratch_ / ("f" + std::to_string(counter_.fetch_add(1)) + suffix);
    }

    // The stamp key of an output: where it lies relative to the pack (one table for the pack and
    // the host's files beside it), so that the table holds no machine's own paths and a moved
    // pack keeps its stamps.
    std::string stampName(const fs::path& out) const {
        // With the pack in /a/pack, /a/pack/fonts/README.txt becomes "fonts/README.txt" and
        // /a/intro.mp4 becomes "../intro.mp4".
        return fs::absolute(out).lexically_normal().lexically_relative(rootAbs_).string();
    }

    // True only if the recorded key matches and the file on disk still has the recorded hash, so
    // an output that was edited, cut short or deleted is made again. A different key is answered
    // from the table without reading the file.
    bool upToDate(const fs::path& out, const std::string& key) {
        std::string name = stampName(out);
        std::string want;
        {
            // The lock covers only the lookup; hashing a large file under it would hold up the
            // other jobs.
            std::lock_guard lock(mutex_);
            auto it = stamps_.find(name);
            if (it == stamps_.end() || it->second.first != key) return false;
            want = it->second.second;
        }
        std::error_code ec;
        if (!fs::is_regular_file(out, ec) || fs::file_size(out, ec) == 0) return false;
        if (hashFile(out) != want) return false;
        return true;
    }

    // Call it once the output is in its final place, because it hashes the file found there. As in
    // upToDate(), the hashing is done before taking the lock.
    void record(const fs::path& out, const std::string& key) {
        std::string h = hashFile(out);
        std::lock_guard lock(mutex_);
        std::string name = stampName(out);
        stamps_[name] = {key, h};
    }

    // Writes the whole table, including entries loaded from earlier runs, so a run with a filter
    // does not lose the stamps of the files it left out.
    void saveStamps() {
        std::lock_guard lock(mutex_);
        std::error_code ec;
        fs::create_directories(root_, ec);
        fs::path tmp = root_ / (std::string(kStampFile) + ".part");
        {
            std::ofstream f(tmp, std::ios::trunc);
            f << "# media generator stamps: input key, output hash, file (safe to delete)\n";
            for (const auto& [name, v] : stamps_) {
                std::error_code e2;
                // Drops the entries of files that no longer exist, which keeps the table from
                // growing with renamed or removed outputs.
                if (!fs::exists(rootAbs_ / name, e2)) continue;
                f << v.first << ' ' << v.second << ' ' << name << '\n';
            }
        }
        // The block above has closed the stream, so the data is written out before the rename puts
        // the new table in place of the old one.
        fs::rename(tmp, root_ / kStampFile, ec);
    }

  private:
    // Reads lines of the form "key hash name". Without a stamp file the table stays empty, and
    // every stamped output is made again.
    void loadStamps() {
        std::ifstream f(root_ / kStampFile);
        std::string line;
        while (std::getline(f, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream in(line);
            std::string key, h, name;
            if (!(in >> key >> h)) continue;
            // The name is the rest of the line, not one word, so it may contain spaces.
            std::getline(in >> std::ws, name);
            if (!name.empty()) stamps_[name] = {key, h};
        }
    }

    // root_ must stay ahead of rootAbs_, since members are initialised in the order of
    // declaration.
    fs::path root_, rootAbs_, hostDir_, scratch_;
    std::string lame_, ffmpeg_, espeak_;
    std::atomic<int> counter_{0};
    std::mutex mutex_;
    // Output name (see stampName) to its input key and output hash. Guarded by mutex_ once jobs
    // are running.
    std::map<std::string, std::pair<std::string, std::string>> stamps_;
};

// Result of one job: "" when made, "=" when already up to date, otherwise an error.
constexpr const char* kKept = "=";

// Callers put `part` beside `out`, so the rename stays in one directory and replaces an older file
// in one step; a reader never sees a half-written output.
std::string finishOutput(const fs::path& part, const fs::path& out) {
    std::error_code ec;
    fs::rename(part, out, ec);
    if (ec) return "cannot write: " + ec.message();
    return "";
}

// After an encoder ran from the temporary input `wav` into `part`: removes the input, and
// either drops the partial output (returning the encoder's failure) or puts it in place and
// records its stamp.
std::string finishEncoding(Run& run, const ProcessResult& r, const fs::path& wav,
                           const fs::path& part, const fs::path& out, const std::string& key) {
    std::error_code ec;
    fs::remove(wav, ec);
    if (!r.ok) {
        // The earlier output, if there is one, stays as it was together with its old stamp.
        fs::remove(part, ec);
        return r.failure;
    }
    if (std::string e = finishOutput(part, out); !e.empty()) return e;
    run.record(out, key);
    return "";
}

// Several jobs may ask for the same directory; one that already exists is no error.
std::string ensureParent(const fs::path& out) {
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    if (ec) return "cannot create " + out.parent_path().string() + ": " + ec.message();
    return "";
}

// Constant bitrate, mono. The options are also hashed into the keys, so editing them here makes
// every MP3 again.
std::vector<std::string> lameOptions(int kbps) {
    return {"--quiet", "--cbr", "-b", std::to_string(kbps), "-m", "m", "-q", "3", "--noreplaygain"};
}

// The stamp key of an output: the generator's source hash, the tools and the recipe's own inputs.
std::string recipeKey(const Run& run, const std::vector<std::string>& parts) {
    // Every key covers all three tools and the instruments, whether the recipe uses them or not: a
    // new ffmpeg build also remakes the MP3 files. Adding, removing or reordering a field changes
    // all keys.
    Hash h;
    h.text(kMediaSourceHash).text(run.lame()).text(run.ffmpeg()).text(run.espeak());
    h.text(instrumentsIdentity());
    h.text(joined(parts));
    return h.hex();
}

// Encodes mono PCM to an MP3 with fixed options and records `key` for it.
std::string encodeMp3(Run& run, const Pcm& pcm, const fs::path& out, int kbps,
                      const std::string& key) {
    // This is how a failed render shows up: renderScore() reports a soundfont it cannot load
    // through empty samples.
    if (pcm.samples.empty())
        return "nothing to encode (are FluidSynth and the soundfont of timgm6mb-soundfont "
               "installed?)";
    if (std::string e = ensureParent(out); !e.empty()) return e;
    fs::path wav = run.scratch(".wav");
    if (!writeWav(wav, pcm)) return "cannot write a temporary file";
    fs::path part = out.string() + ".part";
    std::vector<std::string> argv = {"lame"};
    const std::vector<std::string> opts = lameOptions(kbps);
    argv.insert(argv.end(), opts.begin(), opts.end());
    argv.push_back(wav.string());
    argv.push_back(part.string());
    ProcessResult r = runProcess(argv, run.scratch(".log"));
    // From here finishEncoding() owns the temporary input and the partial output, on success as on
    // failure.
    return finishEncoding(run, r, wav, part, out, key);
}

// A synthesised sound (music or effect): made only when its key changed.
std::string makeSound(Run& run, const fs::path& out, const std::vector<std::string>& recipe,
                      const std::function<Pcm()>& synth) {
    const int kbps = 96;
    std::vector<std::string> parts = recipe;
    parts.push_back("mp3");
    parts.push_back(joined(lameOptions(kbps)));
    std::string key = recipeKey(run, parts);
    if (run.upToDate(out, key)) return kKept;
    // `synth` is called only after the stamp check, so an unchanged sound costs no synthesis.
    return encodeMp3(run, synth(), out, kbps, key);
}

// Removes leading and trailing silence (keeping a short margin) and evens out the level.
Pcm tidySpeech(Pcm pcm) {
    const float threshold = 0.01f;
    auto& s = pcm.samples;
    // Both scans stop at the first sample of 0.01 or louder. In a clip that is silent throughout,
    // `first` runs to the end and meets `last`.
    size_t first = 0, last = s.size();
    while (first < s.size() && std::fabs(s[first]) < threshold) ++first;
    while (last > first && std::fabs(s[last - 1]) < threshold) --last;
    // An empty or fully silent clip comes back unchanged; there is nothing to cut and no level to
    // scale by.
    if (first >= last) return pcm;
    // Keeps 0.03 s before the sound and 0.08 s after it, so that soft beginnings and fading ends
    // below the threshold survive. At 22050 samples a second the lead is 661 samples. The next two
    // lines clamp both margins to the clip, the first one also against unsigned wrap-around.
    size_t lead = size_t(0.03 * pcm.rate), tail = size_t(0.08 * pcm.rate);
    first = first > lead ? first - lead : 0;
    last = std::min(s.size(), last + tail);
    std::vector<float> cut(s.begin() + long(first), s.begin() + long(last));
    float peak = 0;
    for (float v : cut) peak = std::max(peak, std::fabs(v));
    // Scales the loudest sample to 0.9, so clips match in peak and stay below full scale: a peak
    // of 0.3 gives a gain of 3.
    float gain = peak > 0 ? 0.9f / peak : 1.0f;
    // A 5 ms ramp at each end (110 samples at 22050 a second) starts and ends the clip at zero,
    // which avoids a click at the cut. Sample 55 then gets half the gain.
    size_t fade = size_t(0.005 * pcm.rate);
    for (size_t i = 0; i < cut.size(); ++i) {
        float g = gain;
        if (i < fade) g *= float(i) / float(fade);
        if (cut.size() - 1 - i < fade) g *= float(cut.size() - 1 - i) / float(fade);
        cut[i] *= g;
    }
    s = std::move(cut);
    return pcm;
}

// Settings passed to espeak-ng: voice name with variant, pitch (-p) and speed in words a minute
// (-s).
struct Speaker {
    std::string voice;
    int pitch;
    int speed;
};

// Voices for small children, the same for both languages: espeak-ng's "f4" variant (its softest
// female voice: the lowest spectral centroid of the f variants, where f3 is brighter), a
// little higher than the default pitch (60 against 50) and clearly slower (135 words a minute
// against 175), with a short gap between words so that each one stands out.
// Mandarin uses espeak-ng's "cmn-latn-pinyin" voice: in this espeak-ng (1.51) plain "cmn" reads the
// pinyin it makes of Chinese characters with English rules ("ni3" as "nee three"); the pinyin voice
// turns the same characters into Mandarin syllables with tones.
Speaker speakerFor(Lang lang) {
    return lang == Lang::Chinese ? Speaker{"cmn-latn-pinyin+f4", 60, 135}
                                 : Speaker{"en-us+f4", 60, 135};
}

// Makes one voice MP3. `maxSeconds` of 0 or less means no limit. Returns as every job does: ""
// when made, kKept when current, otherwise a message.
std::string speak(Run& run, const std::string& text, Lang lang, double maxSeconds,
                  const fs::path& out) {
    Speaker sp = speakerFor(lang);
    const int kbps = 48;
    // The key holds the limit and the starting speed. The speed finally used follows from these
    // and the tool, so it need not be known before speaking.
    std::string key =
        recipeKey(run, {"voice", text, sp.voice, std::to_string(sp.pitch), std::to_string(sp.speed),
                        std::to_string(maxSeconds), joined(lameOptions(kbps))});
    if (run.upToDate(out, key)) return kKept;
    if (std::string e = ensureParent(out); !e.empty()) return e;
    // The text goes through a file, so a line that begins with "-" cannot be taken for an option.
    fs::path textFile = run.scratch(".txt");
    {
        std::ofstream f(textFile, std::ios::binary);
        f << text << '\n';
    }
    // Speak; when a length limit applies, speed up in small steps until the line fits with a
    // margin.
    const double margin = 0.2;
    Pcm pcm;
    int speed = sp.speed;
    // At most six tries, each about a tenth faster: 135, 148, 162, 178, 195 and 214 words a
    // minute. With a limit of 3 s the loop stops at the first clip of 2.8 s or less.
    for (int attempt = 0; attempt < 6; ++attempt) {
        fs::path wav = run.scratch(".wav");
        // "-g 1" sets the gap between words and "-b 1" declares the text to be UTF-8, which the
        // Chinese lines need.
        ProcessResult r = runProcess({"espeak-ng", "-v", sp.voice, "-p", std::to_string(sp.pitch),
                                      "-s", std::to_string(speed), "-g", "1", "-b", "1", "-f",
                                      textFile.string(), "-w", wav.string()},
                                     run.scratch(".log"));
        if (!r.ok) return r.failure;
        // Tidied before it is measured, so silence around the speech does not count towards the
        // limit.
        pcm = tidySpeech(readWav(wav));
        std::error_code ec;
        fs::remove(wav, ec);
        if (pcm.samples.empty()) return "espeak-ng produced no sound";
        if (maxSeconds <= 0 || pcm.seconds() <= maxSeconds - margin) break;
        speed = int(speed * 1.1);
    }
    std::error_code ec;
    fs::remove(textFile, ec);
    if (std::string e = encodeMp3(run, pcm, out, kbps, key); !e.empty()) return e;
    // Measured against the limit itself, without the margin. The clip is already in place at this
    // point: the limit is a recommendation, and the message only reports it.
    if (maxSeconds > 0 && pcm.seconds() > maxSeconds) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%.2f s, longer than the recommended %.1f s", pcm.seconds(),
                      maxSeconds);
        return buf;
    }
    return "";
}

// Pipes raw frames to ffmpeg on its standard input and gives it the sound as a WAV file. Frames
// and sound are rendered only after the stamp check, as they are the costly part.
std::string makeVideo(Run& run, const Video& video, const fs::path& out) {
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", kVideoWidth, kVideoHeight);
    // Raw video has no header, so ffmpeg must be told format, size and rate. They have to match
    // what renderVideoFrames() produces, or the picture comes out scrambled.
    std::vector<std::string> inputOpts = {
        "-f",          "rawvideo", "-pixel_format", "yuv420p",
        "-video_size", size,       "-framerate",    std::to_string(kVideoFps)};
    // One encoder thread, no metadata and the bitexact flags keep the output the same from run to
    // run. "-f mp4" is required because the file is written under a ".part" name, from which
    // ffmpeg cannot tell the container. "+faststart" moves the index to the front, so playback can
    // begin before the whole file is read.
    std::vector<std::string> outputOpts = {"-map",
                                           "0:v:0",
                                           "-map",
                                           "1:a:0",
                                           "-c:v",
                                           "libx264",
                                           "-preset",
                                           "veryfast",
                                           "-crf",
                                           "26",
                                           "-pix_fmt",
                                           "yuv420p",
                                           "-profile:v",
                                           "main",
                                           "-threads",
                                           "1",
                                           "-c:a",
                                           "aac",
                                           "-b:a",
                                           "64k",
                                           "-ac",
                                           "1",
                                           "-ar",
                                           std::to_string(kAudioRate),
                                           "-map_metadata",
                                           "-1",
                                           "-fflags",
                                           "+bitexact",
                                           "-flags",
                                           "+bitexact",
                                           "-movflags",
                                           "+faststart",
                                           "-f",
                                           "mp4"};
    std::string key =
        recipeKey(run, {"mp4", video.path, video.scene, video.title, std::to_string(video.seconds),
                        joined(inputOpts), joined(outputOpts)});
    if (run.upToDate(out, key)) return kKept;
    if (std::string e = ensureParent(out); !e.empty()) return e;
    std::vector<uint8_t> frames = renderVideoFrames(video);
    Pcm sound = videoSoundTrack(video);
    fs::path wav = run.scratch(".wav");
    if (!writeWav(wav, sound)) return "cannot write a temporary file";
    fs::path part = out.string() + ".part";
    // "-y" lets ffmpeg overwrite a ".part" file left by an interrupted run instead of refusing.
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"};
    // ffmpeg applies options to the next input named, so these must come before "-i pipe:0". That
    // order also makes the frames input 0 and the WAV input 1, as the "-map" options expect.
    argv.insert(argv.end(), inputOpts.begin(), inputOpts.end());
    argv.insert(argv.end(), {"-i", "pipe:0", "-i", wav.string()});
    argv.insert(argv.end(), outputOpts.begin(), outputOpts.end());
    argv.push_back(part.string());
    ProcessResult r = runProcess(argv, run.scratch(".log"), [&](int fd) {
        return writeAll(fd, frames.data(), frames.size());
    });
    return finishEncoding(run, r, wav, part, out, key);
}

// Returns "" for a file that cannot be read, the same as for an empty one; callers that care about
// the difference must check first.
std::string readAll(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Writes `content` to `out` unless it already holds exactly that.
std::string writeIfChanged(const fs::path& out, const std::string& content, bool& changed) {
    changed = false;
    std::error_code ec;
    // The size is compared first, so the old file is read only when it could be equal. The check
    // for a regular file keeps a missing file from passing as empty content.
    if (fs::is_regular_file(out, ec) && fs::file_size(out, ec) == content.size() &&
        readAll(out) == content)
        return "";
    if (std::string e = ensureParent(out); !e.empty()) return e;
    fs::path part = out.string() + ".part";
    {
        std::ofstream f(part, std::ios::binary | std::ios::trunc);
        f.write(content.data(), std::streamsize(content.size()));
        if (!f) return "cannot write";
    }
    changed = true;
    return finishOutput(part, out);
}

// Needs no stamp: source and output are compared byte for byte on each run.
std::string copyFont(const Font& font, const fs::path& out) {
    std::error_code ec;
    if (!fs::is_regular_file(font.source, ec))
        return "source font " + font.source + " is missing (install the Debian package " +
               font.package + ")";
    bool changed = false;
    std::string e = writeIfChanged(out, readAll(font.source), changed);
    if (!e.empty()) return e;
    return changed ? "" : kKept;
}

std::string fontReadme() {
    std::ostringstream r;
    r << "Fonts of the Pebblox asset pack\n"
      << "===============================\n\n"
      << "The card album asks for two fonts by name. The pack ships free fonts from "
         "Debian\n"
      << "packages under those names; the generator copies them byte for byte.\n\n";
    for (const Font& f : fonts()) {
        r << f.path << "\n"
          << "  copied from: " << f.source << "\n"
          << "  Debian package: " << f.package << "\n"
          << "  used for: "
          << (f.coverage == "latin" ? "English card names (Latin)" : "Chinese card names") << "\n"
          << "  licence: " << f.licence << "\n\n";
    }
    r << "The full copyright and licence statements of the two packages follow.\n";
    for (const Font& f : fonts()) {
        r << "\n----- " << f.package << ": " << f.copyright << " -----\n\n";
        std::string text = readAll(f.copyright);
        r << (text.empty() ? "(not found on the machine that generated this pack)\n" : text);
    }
    return r.str();
}

// Cores this process may run on (its CPU affinity), which may be fewer than the machine has.
unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return unsigned(n);
    }
    // hardware_concurrency() may return 0 when the count is unknown; the pool needs at least one
    // thread.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

// Builds the job list, runs it and counts the results. A failed file becomes an entry in the
// report and does not stop the others; only a missing scratch directory ends the run early.
Report generate(const fs::path& root, const fs::path& hostDir, Progress& progress,
                const Options& options) {
    Report report;
    Run run(root, hostDir);
    // Without a filter every path is accepted.
    auto wanted = [&](const std::string& path) { return !options.only || options.only(path); };
    std::vector<Job> jobs;
    if (!run.hasScratch()) {
        report.errors.push_back(fs::temp_directory_path().string() +
                                ": cannot create a temporary directory");
        std::cerr << "media: " << report.errors.back() << '\n';
        return report;
    }

    // Longest first, so that the pool stays busy to the end.
    for (const Video& v : videos()) {
        std::string name = v.path;
        if (!wanted(name)) continue;
        fs::path out = (v.host ? hostDir : root) / v.path;
        // Jobs run after this loop has ended, so they copy `v` and `out`; only `run` is captured
        // by reference, since it outlives the pool. The loops below do the same.
        jobs.push_back({name, [&run, v, out] { return makeVideo(run, v, out); }});
    }
    for (const MusicTrack& t : musicTracks()) {
        if (!wanted(t.path)) continue;
        fs::path out = root / t.path;
        jobs.push_back(
            {t.path, [&run, t, out] {
                 // The track adds only its path to the key; a change in how it is composed has to
                 // show through kMediaSourceHash. The inner lambda refers to the job's own copy of
                 // `t`.
                 return makeSound(run, out, {"music", t.path}, [&t] { return composeMusic(t); });
             }});
    }
    for (const VoiceLine& l : voiceLines()) {
        if (!wanted(l.path)) continue;
        fs::path out = (l.host ? hostDir : root) / l.path;
        jobs.push_back(
            {l.path, [&run, l, out] { return speak(run, l.text, l.lang, l.maxSeconds, out); }});
    }

    // Card voices, named by the card list. With a filter, a missing list is an error only when
    // the filter asks for the card voice folder ("res/game_card/audio/*").
    CardList cards = readCardList(root / kCardListPath);
    if (!cards.ok && wanted(std::string(kCardAudioDir) + "*")) {
        report.errors.push_back(std::string(kCardListPath) + ": " + cards.error +
                                "; card voice lines skipped");
        std::cerr << "media: " << report.errors.back() << '\n';
    }
    // Card voice paths already claimed. When two cards name the same file, the first one speaks
    // it; two jobs for one path would write the same ".part" file at the same time.
    std::set<std::string> cardFiles;
    for (size_t n = 0; cards.ok && n < cards.cards.size(); ++n) {
        const CardEntry& c = cards.cards[n];
        // Each card gives up to two voice files: the Chinese name under cEffect and the English
        // name under eEffect.
        const std::pair<const std::string*, std::pair<const std::string*, Lang>> pairs[] = {
            {&c.cEffect, {&c.chinese, Lang::Chinese}}, {&c.eEffect, {&c.english, Lang::English}}};
        for (const auto& [file, what] : pairs) {
            std::string rel = kCardAudioDir + *file;
            const std::string& text = *what.first;
            // Cards are counted from 1 in messages.
            std::string label =
                std::string(kCardListPath) + ": card " + std::to_string(n + 1) + " ";
            if (!isSafeRelative(*file)) {
                report.errors.push_back(label + "has no usable voice file name (\"" + *file +
                                        "\")");
                std::cerr << "media: " << report.errors.back() << '\n';
                continue;
            }
            if (!wanted(rel) || !cardFiles.insert(rel).second) continue;
            if (text.empty()) {
                report.errors.push_back(label + "has no " +
                                        (what.second == Lang::Chinese ? "Chinese" : "English") +
                                        " name to speak");
                std::cerr << "media: " << report.errors.back() << '\n';
                continue;
            }
            fs::path out = root / rel;
            // A plain local, because lambdas could not capture structured bindings before C++20.
            // `text` is a reference, but capturing it by value copies the string.
            Lang lang = what.second;
            jobs.push_back(
                {rel, [&run, text, lang, out] { return speak(run, text, lang, 0, out); }});
        }
    }

    for (const Effect& e : effects()) {
        if (!wanted(e.path)) continue;
        fs::path out = root / e.path;
        jobs.push_back({e.path, [&run, e, out] {
                            // The recipe is part of the key, so editing one effect's recipe
                            // remakes only that effect.
                            return makeSound(run, out, {"effect", e.path, e.recipe},
                                             [&e] { return synthEffect(e.recipe); });
                        }});
    }

    // The README does not go through the filter itself: it is written whenever at least one font
    // is wanted.
    bool anyFont = false;
    for (const Font& f : fonts()) {
        if (!wanted(f.path)) continue;
        anyFont = true;
        fs::path out = root / f.path;
        jobs.push_back({f.path, [f, out] { return copyFont(f, out); }});
    }
    if (anyFont) {
        fs::path out = root / "fonts/README.txt";
        jobs.push_back({"fonts/README.txt", [out] {
                            bool changed = false;
                            std::string e = writeIfChanged(out, fontReadme(), changed);
                            return e.empty() && !changed ? std::string(kKept) : e;
                        }});
    }

    unsigned threads = options.threads ? options.threads : usableCores();
    // The callback changes `report` without a lock, so runJobs() must not call it from two threads
    // at once. Each branch makes exactly one progress step, so the count matches the number of
    // jobs.
    runJobs(std::move(jobs), threads, [&](const std::string& what, const std::string& error) {
        if (error.empty()) {
            ++report.made;
            progress.step(what);
        } else if (error == kKept) {
            ++report.kept;
            progress.step(what + " (up to date)");
        } else {
            report.errors.push_back(what + ": " + error);
            std::cerr << "media: " << report.errors.back() << '\n';
            progress.step(what + " (failed)");
        }
    });
    // Saved even when some jobs failed, so the next run repeats only those. It must come after
    // runJobs(), when no job can record any more.
    run.saveStamps();
    return report;
}

}  // namespace media

void generateMedia(const fs::path& root, const fs::path& hostDir, Progress& progress) {
    // Default options: no filter and one thread per usable core. The report can be dropped because
    // its errors have already gone to stderr.
    media::generate(root, hostDir, progress, {});
}

}  // namespace assets
