// Tests of the media generator: each test makes only the few files it needs (a fraction of a
// second each), into a temporary directory of its own.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tools/assets/media/catalog.h"
#include "tools/assets/media/decode.h"
#include "tools/assets/media/instruments.h"
#include "tools/assets/media/media.h"
#include "tools/assets/media/music.h"
#include "tools/assets/media/process.h"
#include "tools/assets/media/sound_sheet.h"
#include "tools/assets/media/video.h"

namespace fs = std::filesystem;
using namespace assets::media;

namespace {

// Stands in for the progress display and counts the calls. The counter is atomic, so the total
// stays right even if steps are reported from several threads at once.
struct CountingProgress : assets::Progress {
    std::atomic<int> steps{0};
    void step(const std::string&) override { ++steps; }
};

// Owns one fresh directory for the length of a test and deletes it with its contents when the test
// ends, also when an ASSERT leaves the test early.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "pebblox-media-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in a NUL; the
        // string is copied into one. If the call fails, path_ stays empty.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when a file cannot be
        // removed. An empty path_ means no directory was made, so there is nothing to delete.
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

bool toolsPresent() {
    return !findProgram("lame").empty() && !findProgram("ffmpeg").empty() &&
           !findProgram("espeak-ng").empty();
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the helper and the test would run on. The do/while makes it a single
// statement.
#define REQUIRE_TOOLS()                                                               \
    do {                                                                              \
        if (!toolsPresent()) GTEST_SKIP() << "espeak-ng, lame or ffmpeg not on PATH"; \
    } while (0)

// The filter holds its own copy of the set, so it stays valid after the argument is gone. Paths
// must match exactly; host files are named without a directory, as in "chinese.mp3".
Options only(std::set<std::string> paths) {
    Options o;
    o.only = [paths](const std::string& p) { return paths.count(p) > 0; };
    return o;
}

// Reads bytes without newline translation, so two encoded files can be compared. A file that
// cannot be opened gives an empty string, just as an empty file does.
std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Looks a track up by its output path. An unknown path throws, so a renamed track fails the test
// at this point instead of comparing against the wrong length.
const MusicTrack& track(const std::string& path) {
    for (const auto& t : musicTracks())
        if (t.path == path) return t;
    throw std::runtime_error("no track " + path);
}

// True when one and the same line starts with the prefix and also holds the part. An empty part
// matches every line, so passing "" asks whether there is any problem at all for that prefix.
bool contains(const std::vector<std::string>& lines, const std::string& prefix,
              const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind(prefix, 0) == 0 && l.find(part) != std::string::npos;
    });
}

// Writes a small card list. A card is four strings in this order: Chinese text, English text,
// Chinese sound file, English sound file. They are indexed without a check and written without XML
// escaping, so a test must give all four and keep "&" and "<" out of them.
void writeCardList(const fs::path& root, const std::vector<std::vector<std::string>>& cards) {
    fs::create_directories(root / "res/game_card/image");
    std::ofstream f(root / kCardListPath);
    f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
         "version=\"1.0\">\n<dict>\n<key>cardVec</key>\n<array>\n";
    for (const auto& c : cards) {
        f << "<dict><key>Chinese</key><string>" << c[0] << "</string><key>English</key><string>"
          << c[1] << "</string><key>cEffect</key><string>" << c[2]
          << "</string><key>eEffect</key><string>" << c[3] << "</string></dict>\n";
    }
    f << "</array>\n</dict>\n</plist>\n";
}

}  // namespace

TEST(MediaCatalog, CoversTheInventory) {
    EXPECT_EQ(musicTracks().size(), 9u);
    EXPECT_EQ(effects().size(), 41u);
    int pack = 0, host = 0;
    // The conditional yields the counter itself, not a copy, so the ++ raises whichever of the two
    // was chosen.
    for (const auto& l : voiceLines()) (l.host ? host : pack)++;
    EXPECT_EQ(pack, 14);  // 7 voice pairs
    EXPECT_EQ(host, 2);   // "chinese" and "english"
    int videosInPack = 0;
    for (const auto& v : videos()) videosInPack += v.host ? 0 : 1;
    EXPECT_EQ(videosInPack, 20);
    std::set<std::string> paths;
    // insert() reports false for a path already in the set. Effects and music share the set, so
    // two entries that would overwrite each other's output are caught across both lists.
    for (const auto& e : effects()) EXPECT_TRUE(paths.insert(e.path).second) << e.path;
    for (const auto& t : musicTracks()) EXPECT_TRUE(paths.insert(t.path).second) << t.path;
    // Every recipe named in the catalog must be one the synthesiser turns into samples; a mistyped
    // recipe name shows up here.
    for (const auto& e : effects()) EXPECT_FALSE(synthEffect(e.recipe).samples.empty()) << e.recipe;
}

TEST(MediaMusic, EveryTrackIsWholeBarsAndLoopsWithoutAJump) {
    for (const MusicTrack& t : musicTracks()) {
        SCOPED_TRACE(t.path);
        // With a rate of 44100, for example, 120 bpm gives 22050 samples a beat, but 110 bpm gives
        // 24054.5..., which no buffer length can match. The later length checks rely on this, so
        // the test stops here if it fails.
        ASSERT_EQ(60L * kAudioRate % t.bpm, 0) << "a beat must be a whole number of samples";
        Pcm pcm = composeMusic(t);
        const auto& s = pcm.samples;
        ASSERT_EQ(long(s.size()), loopSamples(t));
        // Four beats make a bar, so nothing may be left over after dividing by four beats' worth
        // of samples.
        EXPECT_EQ(long(s.size()) % (4 * samplesPerBeat(t)), 0);
        // The seam is an upward zero crossing, and no bigger a step than the music takes anyway.
        EXPECT_GE(s.front(), 0.0f);
        EXPECT_LT(s.back(), 0.0f);
        float seam = std::fabs(s.front() - s.back());
        // Despite its name this is the largest step between two neighbouring samples, not an
        // average.
        float typical = 0;
        for (size_t i = 1; i < s.size(); ++i)
            typical = std::max(typical, std::fabs(s[i] - s[i - 1]));
        // Two limits on the step from the last sample back to the first: a fixed one, and one
        // relative to the track, which is the stricter of the two for a track whose own steps are
        // small.
        EXPECT_LT(seam, 0.02f);
        EXPECT_LE(seam, typical);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        // The peak must sit close to 0.8 from both sides, so a track that is too quiet fails as
        // well as one that is too loud.
        EXPECT_NEAR(peak, 0.8f, 0.01f);
    }
}

TEST(MediaMusic, EncodedLoopKeepsItsLengthAndSeam) {
    REQUIRE_TOOLS();
    TempDir dir;
    CountingProgress progress;
    const std::string path = "res/game_jigsaw/audio/a5bg.mp3";
    Report r = generate(dir.path(), dir.path() / "host", progress, only({path}));
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_EQ(r.made, 1);
    DecodedAudio a = decodeAudio(dir.path() / path);
    ASSERT_EQ(a.error, "");
    const MusicTrack& t = track(path);
    // Gapless decoding (the LAME tag) gives back exactly the loop: a whole number of beats.
    EXPECT_EQ(long(a.samples.size()), loopSamples(t));
    EXPECT_EQ(long(a.samples.size()) % samplesPerBeat(t), 0);
    // The limit is wider than the 0.02 used on the composed samples, because MP3 coding is lossy
    // and shifts the sample values a little.
    EXPECT_NEAR(a.samples.front(), a.samples.back(), 0.05);
    EXPECT_LT(std::fabs(a.samples.front()), 0.05);
}

TEST(MediaVoice, LinesDecodeAndFitTheirRecommendedLength) {
    REQUIRE_TOOLS();
    TempDir dir;
    CountingProgress progress;
    // Three lines belong to the pack and one, "chinese.mp3", to the host, so both output
    // directories are covered.
    std::set<std::string> want = {"res/public/audio/tansuo_c.mp3", "res/public/audio/tansuo_e.mp3",
                                  "res/public/audio/diandian_e.mp3", "chinese.mp3"};
    Report r = generate(dir.path(), dir.path() / "host", progress, only(want));
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_EQ(r.made, 4);
    // Progress must advance once for each file made, not once for each catalog entry that the
    // filter leaves out.
    EXPECT_EQ(progress.steps, 4);
    for (const VoiceLine& l : voiceLines()) {
        if (!want.count(l.path)) continue;
        SCOPED_TRACE(l.path);
        fs::path file = (l.host ? dir.path() / "host" : dir.path()) / l.path;
        DecodedAudio a = decodeAudio(file);
        ASSERT_EQ(a.error, "");
        EXPECT_EQ(a.codec, "mp3");
        EXPECT_GT(a.seconds(), 0.8) << "a real sentence, not a blip";
        // A limit of zero or less would make the next comparison meaningless, so the limit itself
        // is checked first.
        ASSERT_GT(l.maxSeconds, 0);
        EXPECT_LE(a.seconds(), l.maxSeconds);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "chinese.mp3")) << "host sounds stay out of the pack";
}

TEST(MediaVoice, CardVoicesFollowTheCardList) {
    REQUIRE_TOOLS();
    TempDir dir;
    // The second card's English file name climbs out of the sound folder with "../". Its Chinese
    // name is good, so the test also shows that one bad name does not cost the card its other
    // voice.
    writeCardList(dir.path(), {{"天文馆", "Planetarium", "tianwenguan_c.mp3", "tianwenguan_e.mp3"},
                               {"歌手", "Singer", "geshou_c.mp3", "../escape.mp3"}});
    CountingProgress progress;
    Options o;
    // Card voice names come from the list and not from the catalog, so the filter accepts the
    // whole folder by its prefix.
    o.only = [](const std::string& p) { return p.rfind(kCardAudioDir, 0) == 0; };
    Report r = generate(dir.path(), dir.path() / "host", progress, o);
    for (const char* f : {"tianwenguan_c.mp3", "tianwenguan_e.mp3", "geshou_c.mp3"}) {
        fs::path file = dir.path() / kCardAudioDir / f;
        EXPECT_EQ(decodeAudio(file).error, "") << f;
    }
    // The unsafe name is refused, with the list's path in the message.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(kCardListPath), std::string::npos);
    // Cards are numbered from 1 in the message: the bad name is in the second entry.
    EXPECT_NE(r.errors[0].find("card 2"), std::string::npos);
    // This is where "../escape.mp3" would land if it were followed from a folder directly under
    // res/game_card.
    EXPECT_FALSE(fs::exists(dir.path() / "res/game_card/escape.mp3"));
}

TEST(MediaVoice, MissingCardListIsReportedAndSkipped) {
    REQUIRE_TOOLS();
    TempDir dir;
    CountingProgress progress;
    Options o;
    o.only = [](const std::string& p) { return p.rfind(kCardAudioDir, 0) == 0; };
    Report r = generate(dir.path(), dir.path() / "host", progress, o);
    // With no list there are no card names to work through, so exactly one message is expected and
    // not one for each voice.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(kCardListPath), std::string::npos);
    EXPECT_NE(r.errors[0].find("skipped"), std::string::npos);
}

TEST(MediaEffects, AreShortCleanAndDistinct) {
    std::set<size_t> lengths;
    for (const Effect& e : effects()) {
        SCOPED_TRACE(e.path);
        Pcm pcm = synthEffect(e.recipe);
        ASSERT_FALSE(pcm.samples.empty());
        EXPECT_LE(pcm.seconds(), 3.0);
        EXPECT_GE(pcm.seconds(), 0.1);
        // The comparison with zero is exact: the last sample has to be true silence, not merely
        // very quiet.
        EXPECT_EQ(pcm.samples.back(), 0.0f) << "ends silent: no click";
        float peak = 0;
        for (float v : pcm.samples) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.25f);
        EXPECT_LE(peak, 0.86f);
        // Sums the squares in double for the RMS level below. A steady sine at the allowed peak of
        // 0.86 has an RMS of about 0.61 and would fail; a steady sine passes up to a peak of about
        // 0.31. Higher peaks therefore fit only sounds that spend much of their length quieter.
        double energy = 0;
        for (float v : pcm.samples) energy += double(v) * v;
        EXPECT_LE(std::sqrt(energy / double(pcm.samples.size())), 0.221)
            << "no effect much louder than the rest";
    }
    // Same recipe, same samples.
    EXPECT_EQ(synthEffect("laugh").samples, synthEffect("laugh").samples);
}

TEST(MediaGenerate, IsDeterministicAndKeepsUpToDateFiles) {
    REQUIRE_TOOLS();
    // Two separate directories make the second run start from nothing, so equal bytes come from
    // equal generation and not from files that were kept.
    TempDir a, b;
    CountingProgress progress;
    std::set<std::string> want = {"res/public/audio/a7back.mp3", "res/public/audio/qidai_e.mp3"};
    Report ra = generate(a.path(), a.path() / "host", progress, only(want));
    Report rb = generate(b.path(), b.path() / "host", progress, only(want));
    ASSERT_TRUE(ra.errors.empty() && rb.errors.empty());
    for (const auto& p : want) EXPECT_EQ(readAll(a.path() / p), readAll(b.path() / p)) << p;
    // The third run goes into the first directory, where both outputs already exist and are
    // complete, so it must keep them and make nothing.
    Report again = generate(a.path(), a.path() / "host", progress, only(want));
    EXPECT_EQ(again.made, 0);
    EXPECT_EQ(again.kept, 2);
    // A damaged output is made again even though its inputs did not change.
    fs::resize_file(a.path() / "res/public/audio/a7back.mp3", 100);
    Report repaired = generate(a.path(), a.path() / "host", progress, only(want));
    EXPECT_EQ(repaired.made, 1);
    // The copy in the second directory was not touched, so it serves as the reference for the
    // repaired file.
    EXPECT_EQ(readAll(a.path() / "res/public/audio/a7back.mp3"),
              readAll(b.path() / "res/public/audio/a7back.mp3"));
}

TEST(MediaVideo, RewardVideoHasPicturesAndSound) {
    REQUIRE_TOOLS();
    TempDir dir;
    CountingProgress progress;
    Report r = generate(dir.path(), dir.path() / "host", progress,
                        only({"res/game_shadow/video/cinema.mp4", "intro.mp4"}));
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    for (fs::path file :
         {dir.path() / "res/game_shadow/video/cinema.mp4", dir.path() / "host/intro.mp4"}) {
        SCOPED_TRACE(file.string());
        VideoProbe v = probeVideo(file);
        ASSERT_EQ(v.error, "");
        EXPECT_EQ(v.videoCodec, "h264");
        EXPECT_EQ(v.audioCodec, "aac");
        EXPECT_EQ(v.width, kVideoWidth);
        EXPECT_EQ(v.height, kVideoHeight);
        EXPECT_NEAR(v.fps, kVideoFps, 0.01);
        EXPECT_GE(v.seconds, 2.0);
        // The upper limit leaves 0.2 s over the three seconds of pictures allowed by the test of
        // the rendered frames below, as the encoded sound may run slightly longer than the
        // pictures.
        EXPECT_LE(v.seconds, 3.2);
        // A codec name can be read from the headers alone; counting decoded frames shows that the
        // picture and sound data can be decoded too.
        EXPECT_GT(v.framesDecoded, 0);
        EXPECT_GT(v.audioFramesDecoded, 0);
        EXPECT_LT(fs::file_size(file), 400u * 1024u);
    }
}

TEST(MediaVideo, EveryVideoShowsSomethingMoving) {
    for (const Video& v : videos()) {
        SCOPED_TRACE(v.scene);
        int frames = videoFrameCount(v);
        EXPECT_GE(frames, 2 * kVideoFps);
        EXPECT_LE(frames, 3 * kVideoFps);
        std::vector<uint8_t> first = renderVideoFrame(v, 0);
        ASSERT_EQ(first.size(), videoFrameBytes());
        size_t differing = 0;  // the most bytes that any later frame changes
        // For 60 frames these are frames 20, 30 and 59. The largest difference counts, so a motion
        // that happens to be back at its start in one of them still passes.
        for (int f : {frames / 3, frames / 2, frames - 1}) {
            std::vector<uint8_t> other = renderVideoFrame(v, f);
            size_t d = 0;
            for (size_t i = 0; i < first.size(); ++i) d += first[i] != other[i];
            differing = std::max(differing, d);
        }
        // At least one later frame must change more than half a percent of the bytes of the first.
        EXPECT_GT(differing, first.size() / 200) << "the frames are nearly the same: nothing moves";
        // Not a blank picture: the luma plane has both dark and light parts (scene and title).
        auto [lo, hi] =
            std::minmax_element(first.begin(), first.begin() + kVideoWidth * kVideoHeight);
        EXPECT_GT(int(*hi) - int(*lo), 120);
        // The sound is measured against the video's stated seconds, rounded to the nearest sample,
        // and not against its frame count.
        EXPECT_EQ(long(videoSoundTrack(v).samples.size()),
                  long(std::lround(v.seconds * kAudioRate)));
    }
}

TEST(MediaFonts, AreCopiedWithTheirLicences) {
    // The fonts are copied from files installed on the machine, so a single absent source skips
    // the whole test.
    for (const Font& f : fonts())
        if (!fs::exists(f.source)) GTEST_SKIP() << f.source << " not installed";
    TempDir dir;
    writeCardList(dir.path(), {{"天文馆", "Planetarium", "a_c.mp3", "a_e.mp3"}});
    CountingProgress progress;
    Report r = generate(dir.path(), dir.path() / "host", progress,
                        only({"fonts/Overlock-Bold.ttf", "fonts/zhongyuan.ttf"}));
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    for (const Font& f : fonts())
        EXPECT_EQ(readAll(dir.path() / f.path), readAll(f.source)) << f.path;
    // The filter names just the two fonts, yet the README with their licences must be written
    // along with them.
    std::string readme = readAll(dir.path() / "fonts/README.txt");
    EXPECT_NE(readme.find("fonts-dejavu-core"), std::string::npos);
    EXPECT_NE(readme.find("fonts-droid-fallback"), std::string::npos);
    EXPECT_NE(readme.find("Apache"), std::string::npos);
    std::vector<std::string> problems;
    assets::checkMedia(dir.path(), problems);
    // The rest of the pack is absent, so other problems are to be expected; just the lines that
    // begin with "fonts/" matter here.
    EXPECT_FALSE(contains(problems, "fonts/", "")) << "fonts should pass the check";
}

TEST(MediaCheck, ReportsTruncatedSoundAndMissingVideo) {
    REQUIRE_TOOLS();
    TempDir dir;
    CountingProgress progress;
    const std::string sound = "res/public/audio/picture.mp3";
    const std::string video = "res/game_shadow/video/car.mp4";
    Report r = generate(dir.path(), dir.path() / "host", progress, only({sound, video}));
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();

    // The first check is the control. It shows that the two files pass while intact, so the
    // messages after the damage below are due to the damage.
    std::vector<std::string> before;
    assets::checkMedia(dir.path(), before);
    EXPECT_FALSE(contains(before, sound + ":", "")) << "a good sound passes";
    EXPECT_FALSE(contains(before, video + ":", "")) << "a good video passes";
    // This video was not asked for, so the check must work from the catalog and not from the files
    // it happens to find.
    EXPECT_TRUE(contains(before, "res/game_shadow/video/dog.mp4: ", "missing"));

    fs::resize_file(dir.path() / sound, fs::file_size(dir.path() / sound) / 2);
    fs::remove(dir.path() / video);
    // A single zero byte makes a file that exists and is not empty but holds no sound. Any message
    // about it is accepted below. The temporary stream closes, and so writes the byte, at the end
    // of the statement.
    std::ofstream(dir.path() / "res/public/audio/a7back.mp3").put('\0');
    std::ofstream(dir.path() / "res/public/audio/shouji.mp3");  // empty

    std::vector<std::string> after;
    assets::checkMedia(dir.path(), after);
    EXPECT_TRUE(contains(after, sound + ": ", "truncated")) << "the cut sound is found";
    EXPECT_TRUE(contains(after, video + ": ", "missing"));
    EXPECT_TRUE(contains(after, "res/public/audio/a7back.mp3: ", ""));
    EXPECT_TRUE(contains(after, "res/public/audio/shouji.mp3: ", "empty"));
}

TEST(MediaCheck, ReportsACutVideo) {
    REQUIRE_TOOLS();
    TempDir dir;
    CountingProgress progress;
    const std::string video = "res/game_shadow/video/dog.mp4";
    Report r = generate(dir.path(), dir.path() / "host", progress, only({video}));
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    // Multiplying before dividing keeps the first two thirds; 2 / 3 worked out first would be 0 in
    // integers.
    fs::resize_file(dir.path() / video, fs::file_size(dir.path() / video) * 2 / 3);
    std::vector<std::string> problems;
    assets::checkMedia(dir.path(), problems);
    EXPECT_TRUE(contains(problems, video + ": ", "truncated"));
}

// Notes rendered by the instruments: the same score gives the same samples, a note sounds
// where it was placed, and round a loop a note struck near the end rings on at the start.
TEST(MediaInstruments, RenderNotesWhereTheyArePlacedAndRoundTheLoop) {
    // RMS level between two times in seconds. The end is clamped to the buffer, and an empty span
    // gives 0 instead of dividing by zero.
    auto level = [](const Pcm& p, double from, double to) {
        double e = 0;
        size_t a = size_t(from * p.rate), b = std::min(p.samples.size(), size_t(to * p.rate));
        for (size_t i = a; i < b; ++i) e += double(p.samples[i]) * p.samples[i];
        return b > a ? std::sqrt(e / double(b - a)) : 0.0;
    };
    Score score;
    score.note(1.0, 0.5, gm::kPiano, 60, 100);
    std::string error;
    Pcm once = renderScore(score, 2.0, false, &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(once.samples.size(), size_t(2 * kAudioRate));
    EXPECT_EQ(once.samples, renderScore(score, 2.0, false).samples);
    // The window stops 0.1 s before the note at 1.0 s, so the start of the note cannot leak into
    // the silence being measured.
    EXPECT_LT(level(once, 0.0, 0.9), 1e-4) << "silent before the note";
    EXPECT_GT(level(once, 1.0, 1.4), 0.01);

    Score late;
    // A note of 0.3 s placed at 1.8 s runs to 2.1 s, past the 2 s buffer. Without looping that
    // remainder is cut off; with looping it must appear at the start.
    late.note(1.8, 0.3, gm::kPiano, 60, 100);
    Pcm cut = renderScore(late, 2.0, false);
    Pcm looped = renderScore(late, 2.0, true);
    EXPECT_LT(level(cut, 0.0, 0.3), 1e-4);
    EXPECT_GT(level(looped, 0.0, 0.3), 0.005) << "the tail wraps to the start";
    // Where the note itself plays, the wrapped tail (long decayed) changes next to nothing.
    float worst = 0;
    for (size_t i = size_t(1.8 * kAudioRate); i < cut.samples.size(); ++i)
        worst = std::max(worst, std::fabs(cut.samples[i] - looped.samples[i]));
    EXPECT_LT(worst, 1e-3f);

    // Different instruments for the same note sound different.
    Score other;
    other.note(1.0, 0.5, gm::kXylophone, 60, 100);
    EXPECT_NE(renderScore(other, 2.0, false).samples, once.samples);
}

// The sound pages: written for what decodes, one line for each sound that does not.
TEST(MediaSoundSheet, DrawsWhatDecodesAndNamesWhatDoesNot) {
    REQUIRE_TOOLS();
    if (findProgram("sox").empty()) GTEST_SKIP() << "sox not on PATH";
    TempDir dir;
    CountingProgress progress;
    // The one sound that exists in the pack; every other pack sound is absent and so has to be
    // reported.
    const std::string made = "res/public/audio/a7back.mp3";
    Report r = generate(dir.path() / "pack", dir.path() / "host", progress, only({made}));
    ASSERT_TRUE(r.errors.empty());
    std::vector<std::string> errors;
    writeSoundSheet(dir.path() / "pack", dir.path() / "sheet", errors);
    EXPECT_TRUE(fs::exists(dir.path() / "sheet" / "sounds-01.png"));
    // Every track and effect but the one that was made, plus the sound of each pack video, since
    // no video was made. With the catalog sizes checked above that is 9 + 41 - 1 + 20 = 69 lines.
    size_t expected = musicTracks().size() + effects().size() - 1;
    for (const Video& v : videos()) expected += v.host ? 0 : 1;
    EXPECT_EQ(errors.size(), expected);
    for (const std::string& e : errors) EXPECT_EQ(e.find(made), std::string::npos) << e;
}
