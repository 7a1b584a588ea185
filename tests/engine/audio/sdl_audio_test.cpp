// The SDL2_mixer backend under SDL's silent "dummy" driver: real decoding and real mixer
// channels, no sound device needed.
#include "engine/audio/sdl/sdl_audio.h"

#include "engine/audio/sdl/media_file.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/services/services.h"
#include "tests/engine/audio/media_fixtures.h"

namespace px {
namespace {

// Gives each test its own open SdlAudio on the dummy driver, with the asset root set to the
// fixture folder, so sounds are named by bare file names. Log lines are collected as well, since
// many rules here are about how often something is reported.
class SdlAudioTest : public ::testing::Test {
  protected:
    // Runs once for the whole suite. The three tones differ in length, 0.5, 0.3 and 1.0 seconds,
    // and the cache test depends on that for its different decoded sizes.
    static void SetUpTestSuite() {
        auto tone = test::makeTone("tone.mp3", 0.5);
        ASSERT_FALSE(tone.empty()) << "ffmpeg could not make the test tone";
        ASSERT_FALSE(test::makeTone("tone2.mp3", 0.3, 660).empty());
        ASSERT_FALSE(test::makeTone("music.mp3", 1.0, 330).empty());
        test::writeFile("empty.mp3", "");
        std::string noise;
        // A fixed start value gives the same bytes in every run; unsigned overflow wraps by
        // definition. The first step makes x 3554416254, and its bits 16 to 23 give the byte 0xDC.
        for (unsigned i = 0, x = 12345; i < 2000; ++i)
            noise += char((x = x * 1103515245 + 12345) >> 16);
        test::writeFile("garbage.mp3", noise);
        // The tag and the start of the first frame, no complete frame.
        test::writeFile("truncated.mp3", test::headOf(tone, 300));
    }

    // The sink goes in before the backend is created, so lines logged while opening the device are
    // collected too. Tests that count lines over a certain stretch clear lines_ first.
    void SetUp() override {
        setLogToStderr(false);
        sink_ = addLogSink([this](const std::string& line) { lines_.push_back(line); });
        FileSystem::setAssetRoot(test::fixtureDir().string());
        audio_ = std::make_unique<SdlAudio>("dummy");
        ASSERT_TRUE(audio_->isOpen());
    }

    // The backend is destroyed while the sink is still attached. The sink's closure holds this, so
    // it must be removed before the fixture dies. The stderr setting and the asset root outlast
    // the fixture, so they are put back for later tests.
    void TearDown() override {
        audio_.reset();
        removeLogSink(sink_);
        setLogToStderr(true);
        FileSystem::setAssetRoot(".");
    }

    // Counts lines, not occurrences: a line that holds the text twice adds one.
    int linesWith(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines_) n += l.find(text) != std::string::npos;
        return n;
    }

    std::unique_ptr<SdlAudio> audio_;
    std::vector<std::string> lines_;
    int sink_ = 0;
};

TEST_F(SdlAudioTest, OpensTheRequestedDriver) {
    EXPECT_EQ(audio_->driverName(), "dummy");
    EXPECT_EQ(SdlAudio::active(), audio_.get());
    EXPECT_GT(audio_->outputRate(), 0);
    EXPECT_GT(audio_->outputChannels(), 0);
}

TEST_F(SdlAudioTest, FallsBackToTheSilentDriverWhenTheDeviceCannotOpen) {
    // The fixture's backend has to go first, because an instance made while another is open stays
    // closed, and the fallback would never be tried.
    audio_.reset();
    lines_.clear();
    SdlAudio fallback("no-such-driver");
    ASSERT_TRUE(fallback.isOpen());
    EXPECT_EQ(fallback.driverName(), "dummy");
    EXPECT_EQ(linesWith("cannot open the sound device"), 1);
    EXPECT_NE(fallback.playEffect("tone.mp3", true), 0u);
}

TEST_F(SdlAudioTest, ASecondInstanceStaysSilentAndLeavesTheFirstAlone) {
    // Looped, so that it cannot end by itself before the checks after the block.
    unsigned id = audio_->playEffect("tone.mp3", true);
    {
        // Lives in its own block so that its destructor runs too: closing an instance that never
        // opened must not close the mixer under the first.
        SdlAudio second("dummy");
        EXPECT_FALSE(second.isOpen());
        EXPECT_EQ(second.playEffect("tone.mp3"), 0u);
        EXPECT_EQ(second.play2d("tone.mp3"), -1);
        EXPECT_EQ(SdlAudio::active(), audio_.get());
    }
    EXPECT_TRUE(audio_->isEffectPlaying(id));
    EXPECT_EQ(SdlAudio::active(), audio_.get());
}

TEST_F(SdlAudioTest, ServicesPlayThroughTheBackendTheyAreGivenAndRecordWithout) {
    {
        // One backend object serves both audio interfaces. The pointers come from get(), so the
        // fixture remains the owner and the backend has to survive the end of this Services.
        ServicesOptions options;
        options.audio = audio_.get();
        options.audio2 = audio_.get();
        Services given(options);
        EXPECT_EQ(&given.audio(), audio_.get());
        EXPECT_EQ(&given.audio2(), audio_.get());
    }
    Services own;
    // The pointer form of dynamic_cast yields null for another type, so this checks which class
    // was created by default.
    EXPECT_NE(dynamic_cast<RecordingAudio*>(&own.audio()), nullptr);
    EXPECT_NE(dynamic_cast<RecordingAudio*>(&own.audio2()), nullptr);
}

// --- music -----------------------------------------------------------------------------

TEST_F(SdlAudioTest, MusicPlaysPausesResumesAndStops) {
    audio_->playBackgroundMusic("music.mp3", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    EXPECT_FALSE(audio_->isMusicPaused());
    EXPECT_EQ(audio_->musicPath(), "music.mp3");

    audio_->pauseBackgroundMusic();
    EXPECT_TRUE(audio_->isMusicPaused());
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying()) << "a paused track still counts as playing";
    audio_->resumeBackgroundMusic();
    EXPECT_FALSE(audio_->isMusicPaused());

    // The argument decides whether the track is released: false stops it but keeps its path, true,
    // further down, also clears the path.
    audio_->stopBackgroundMusic(false);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(audio_->musicPath(), "music.mp3") << "stop without release keeps the track";
    audio_->resumeBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying()) << "resume does not restart stopped music";

    audio_->playBackgroundMusic("music.mp3", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->stopBackgroundMusic(true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(audio_->musicPath(), "");
}

TEST_F(SdlAudioTest, ANewTrackReplacesTheOldOneEvenWhenItFails) {
    audio_->playBackgroundMusic("music.mp3", true);
    audio_->playBackgroundMusic("tone.mp3", true);
    EXPECT_EQ(audio_->musicPath(), "tone.mp3");
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    // The old track is given up even though the new one cannot load, so the path ends up empty
    // rather than naming either file.
    audio_->playBackgroundMusic("missing.mp3", true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(audio_->musicPath(), "");
}

// --- files that cannot be played ---------------------------------------------------------

TEST_F(SdlAudioTest, BadFilesFailWithOneLogLineEach) {
    struct Case {
        const char* path;
        const char* reason;  // part of the logged reason
    };
    // The cases go from a file that is absent, through files with unusable content, to paths
    // refused for their form. A tone.mp3 does exist inside the root, so a lookup that merely
    // dropped the leading dots would play it and fail the test.
    const Case cases[] = {
        {"missing.mp3", "not found"},
        {"empty.mp3", "empty"},
        {"garbage.mp3", ""},
        {"truncated.mp3", ""},
        {"../tone.mp3", "leaves the asset root"},
        {"/etc/hostname", "absolute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string quoted = std::string("'") + c.path + "'";
        // Cleared before each of the three ways to play, so each must report the failure itself,
        // even for a file already found bad.
        lines_.clear();
        EXPECT_EQ(audio_->playEffect(c.path), 0u);
        // Stops the test on failure, because lines_.back() below needs at least one line.
        ASSERT_EQ(linesWith(quoted), 1);
        EXPECT_EQ(linesWith(c.reason), 1);
        // The reason follows the path and is not empty.
        const std::string& line = lines_.back();
        // Two characters are allowed for the separator after the closing quote. For 'empty.mp3',
        // 11 characters with its quotes, starting at position 20, the line must be longer than 33.
        EXPECT_GT(line.size(), line.find(quoted) + quoted.size() + 2);

        lines_.clear();
        EXPECT_EQ(audio_->play2d(c.path), -1);
        EXPECT_EQ(linesWith(quoted), 1);

        lines_.clear();
        audio_->playBackgroundMusic(c.path, true);
        EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
        EXPECT_EQ(linesWith(quoted), 1);
    }
    EXPECT_EQ(audio_->cachedEffectCount(), 0u) << "failures are not cached";
    // The backend still works afterwards.
    EXPECT_NE(audio_->playEffect("tone.mp3", true), 0u);
}

// An mp3 cut short decodes up to the cut with no error from the mixer: the backend tells it
// from a whole file by its frames and its frame-count header, and says so once.
TEST_F(SdlAudioTest, ACutSoundPlaysUpToTheCutAndIsNamedOnce) {
    // The megabyte is only an upper bound: headOf shrinks its result to the bytes really read, and
    // half a second at 64 kbit/s is about 4000 bytes.
    const std::string whole = test::headOf(test::fixtureDir() / "tone.mp3", size_t(1) << 20);
    ASSERT_GT(whole.size(), 2000u);
    // These two bytes begin an MPEG-1 Layer III frame header, so the last match is taken as the
    // start of the final frame.
    const size_t lastFrame = whole.rfind("\xff\xfb");
    ASSERT_NE(lastFrame, std::string::npos);
    struct Case {
        const char* name;
        std::string bytes;
        bool cut;
    };
    // Each cut lands somewhere else: 3/5 of 4000 bytes would keep 2400 and end inside a frame,
    // lastFrame leaves only complete frames, and lastFrame + 2 leaves half of a four-byte header.
    // The uncut cases guard against false alarms: a trailing 128-byte tag (3 + 125) is no cut, and
    // neither is data without any frames.
    const Case cases[] = {
        {"whole.mp3", whole, false},
        {"with-v1-tag.mp3", whole + "TAG" + std::string(125, ' '), false},
        {"cut-in-a-frame.mp3", whole.substr(0, whole.size() * 3 / 5), true},
        {"cut-at-a-frame.mp3", whole.substr(0, lastFrame), true},
        {"cut-in-a-header.mp3", whole.substr(0, lastFrame + 2), true},
        {"not-mpeg.mp3", std::string(4000, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = test::writeFile(c.name, c.bytes);
        // mp3CutShort returns a description of the cut, and an empty string when it finds none.
        EXPECT_EQ(mp3CutShort(file.string()).empty(), !c.cut) << mp3CutShort(file.string());
        if (!c.cut) continue;
        lines_.clear();
        EXPECT_NE(audio_->playEffect(c.name), 0u) << "a cut sound still plays";
        audio_->unloadEffect(c.name);
        EXPECT_NE(audio_->playEffect(c.name), 0u);
        audio_->playBackgroundMusic(c.name, false);
        EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
        audio_->stopBackgroundMusic(true);
        EXPECT_EQ(lines_.size(), 1u) << "said once, not at every load";
        EXPECT_EQ(linesWith(std::string("'") + c.name + "' plays only up to where the file is cut"),
                  1);
    }
}

// A bad sound is read once: later plays answer from what the first one found (the mixer's
// failed decode is not repeated, nor the leak it had), until the sound is unloaded.
TEST_F(SdlAudioTest, ASoundThatFailedToLoadIsNotReadAgainUntilUnloaded) {
    // The fixture folder is kept between runs, so this also replaces the playable copy that an
    // earlier run left under the same name.
    test::writeFile("mended.mp3", "not a sound");
    EXPECT_EQ(audio_->playEffect("mended.mp3"), 0u);
    // Mended on disk: still silent, and still reported, until unloaded.
    std::filesystem::copy_file(test::fixtureDir() / "tone.mp3", test::fixtureDir() / "mended.mp3",
                               std::filesystem::copy_options::overwrite_existing);
    lines_.clear();
    EXPECT_EQ(audio_->playEffect("mended.mp3"), 0u);
    EXPECT_EQ(linesWith("'mended.mp3'"), 1);
    // Unloading also forgets the remembered failure, so the next play reads the mended file.
    audio_->unloadEffect("mended.mp3");
    EXPECT_NE(audio_->playEffect("mended.mp3"), 0u);
}

// --- effects -----------------------------------------------------------------------------

TEST_F(SdlAudioTest, EffectIdsAreUniqueAndDecodedDataIsShared) {
    std::set<unsigned> ids;
    const int count = 40;  // more than the channels opened at first: the group grows
    for (int i = 0; i < count; ++i) {
        // Odd rounds play tone.mp3 and even ones tone2.mp3, 20 each. They loop, so all 40 must
        // still be sounding when the ids are checked.
        unsigned id = audio_->playEffect(i % 2 ? "tone.mp3" : "tone2.mp3", true);
        ASSERT_NE(id, 0u);
        ids.insert(id);
    }
    // A set drops duplicates, so a full count proves that no id was handed out twice.
    EXPECT_EQ(ids.size(), size_t(count));
    for (unsigned id : ids) EXPECT_TRUE(audio_->isEffectPlaying(id)) << id;
    EXPECT_EQ(audio_->cachedEffectCount(), 2u);
}

TEST_F(SdlAudioTest, StoppingAStaleIdLeavesTheChannelsNewSoundAlone) {
    unsigned first = audio_->playEffect("tone.mp3", true);
    audio_->stopEffect(first);
    EXPECT_FALSE(audio_->isEffectPlaying(first));
    // The freed channel is the first free one, so the next effect takes it over.
    unsigned second = audio_->playEffect("tone2.mp3", true);
    ASSERT_NE(second, first);
    // Three ids that name no live effect: one already stopped, the 0 that a failed play returns,
    // and one far beyond those handed out. None may reach the channel that second now uses.
    audio_->stopEffect(first);
    audio_->stopEffect(0);
    audio_->stopEffect(second + 1000);
    EXPECT_TRUE(audio_->isEffectPlaying(second));
    EXPECT_FALSE(audio_->isEffectPlaying(first));
}

TEST_F(SdlAudioTest, StopEffectStopsOnlyItsOwnSound) {
    // The same file twice, so only the id can tell the two sounds apart.
    unsigned a = audio_->playEffect("tone.mp3", true);
    unsigned b = audio_->playEffect("tone.mp3", true);
    audio_->stopEffect(a);
    EXPECT_FALSE(audio_->isEffectPlaying(a));
    EXPECT_TRUE(audio_->isEffectPlaying(b));
    audio_->stopAllEffects();
    EXPECT_FALSE(audio_->isEffectPlaying(b));
}

// The expected volume is gain times effects volume, held to 0..1 and scaled to 128: 0.5 * 0.5 *
// 128 = 32, while a gain of 2 gives 128 and a gain of -1 gives 0.
TEST_F(SdlAudioTest, GainAndEffectsVolumeSetTheChannelVolume) {
    struct Case {
        float gain, effectsVolume;
        int expected;  // of 128
    };
    const Case cases[] = {{1, 1, 128},   {0.5f, 1, 64},    {0, 1, 0}, {2, 1, 128},
                          {1, 0.5f, 64}, {0.5f, 0.5f, 32}, {-1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gain " << c.gain << " volume " << c.effectsVolume);
        // The previous case left its own volume behind, so each starts again from full and lowers
        // it only once the effect is playing.
        audio_->setEffectsVolume(1);
        unsigned id = audio_->playEffect("tone.mp3", true, 1, 0, c.gain);
        audio_->setEffectsVolume(c.effectsVolume);  // applies to effects already playing
        EXPECT_EQ(audio_->effectChannelVolume(id), c.expected);
        audio_->stopEffect(id);
    }
}

TEST_F(SdlAudioTest, PitchIsAcceptedAndReportedOnce) {
    EXPECT_NE(audio_->playEffect("tone.mp3", false, 1.5f), 0u);
    EXPECT_NE(audio_->playEffect("tone.mp3", false, 0.5f), 0u);
    EXPECT_NE(audio_->playEffect("tone.mp3", false, 1.0f), 0u);
    // Two plays ask for a changed pitch, yet together they leave one line.
    EXPECT_EQ(linesWith("pitch"), 1);
}

TEST_F(SdlAudioTest, PanningAnyWayStillPlays) {
    // 7 lies outside the -1..1 range of the other values and must not stop the sound from playing.
    for (float pan : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 7.0f}) {
        unsigned id = audio_->playEffect("tone.mp3", true, 1, pan, 1);
        EXPECT_TRUE(audio_->isEffectPlaying(id)) << pan;
    }
}

TEST_F(SdlAudioTest, UnloadKeepsAnEffectThatIsStillPlaying) {
    unsigned id = audio_->playEffect("tone.mp3", true);
    // Has no effect on the cache while the effect sounds; the same call after stopEffect frees the
    // entry.
    audio_->unloadEffect("tone.mp3");
    EXPECT_EQ(audio_->cachedEffectCount(), 1u);
    EXPECT_TRUE(audio_->isEffectPlaying(id));
    audio_->stopEffect(id);
    audio_->unloadEffect("tone.mp3");
    EXPECT_EQ(audio_->cachedEffectCount(), 0u);
    EXPECT_NE(audio_->playEffect("tone.mp3"), 0u) << "an unloaded effect loads again";
}

TEST_F(SdlAudioTest, TheEffectCacheDropsTheLeastRecentlyPlayedSoundsThatAreSilent) {
    // Sizes of the decoded effects, measured one at a time.
    std::map<std::string, size_t> size;
    // Each sound is stopped before it is unloaded, since a playing one would stay cached. The
    // cache is then empty again, so the next reading covers one sound alone.
    for (const char* p : {"tone.mp3", "tone2.mp3", "music.mp3"}) {
        audio_->playEffect(p);
        audio_->stopAllEffects();
        size[p] = audio_->cachedEffectBytes();
        audio_->unloadEffect(p);
        ASSERT_GT(size[p], 0u) << p;
        ASSERT_EQ(audio_->cachedEffectBytes(), 0u);
    }
    // Room for the two tones but not for the longer sound as well.
    audio_->setEffectCacheLimit(size["tone.mp3"] + size["tone2.mp3"]);

    unsigned tone = audio_->playEffect("tone.mp3", true);  // stays playing
    audio_->playEffect("tone2.mp3");
    // The id of tone2.mp3 was not kept, so this counts on ids being consecutive. Once stopped, the
    // sound stays cached but silent, which makes it the one that may be dropped.
    audio_->stopEffect(tone + 1);
    EXPECT_EQ(audio_->cachedEffectCount(), 2u);
    // The three sounds exceed the limit. tone.mp3 is playing and music.mp3 has just been loaded,
    // so only tone2.mp3 can go.
    audio_->playEffect("music.mp3");
    audio_->stopAllEffects();
    EXPECT_TRUE(audio_->isEffectCached("tone.mp3")) << "it was playing when the cache was full";
    EXPECT_FALSE(audio_->isEffectCached("tone2.mp3"));
    EXPECT_TRUE(audio_->isEffectCached("music.mp3")) << "the sound just loaded is kept";
    // This total is above the limit, as music.mp3 is longer than the tone2.mp3 it displaced:
    // sounds in use or just loaded outrank the limit.
    EXPECT_EQ(audio_->cachedEffectBytes(), size["tone.mp3"] + size["music.mp3"]);

    // Nothing plays now. Played again, the tone is newer than the longer sound although it
    // was loaded first; a tighter limit frees the least recently played.
    audio_->playEffect("tone.mp3");
    audio_->stopAllEffects();
    // Lowering the limit frees sounds at once, without waiting for the next load.
    audio_->setEffectCacheLimit(size["tone.mp3"]);
    EXPECT_TRUE(audio_->isEffectCached("tone.mp3"));
    EXPECT_FALSE(audio_->isEffectCached("music.mp3"));
    EXPECT_EQ(audio_->cachedEffectBytes(), size["tone.mp3"]);
    audio_->setEffectCacheLimit(0);
    EXPECT_EQ(audio_->cachedEffectCount(), 0u);
    EXPECT_EQ(audio_->cachedEffectBytes(), 0u);
}

// --- the app's pause and the second engine -------------------------------------------------

TEST_F(SdlAudioTest, PausingAllEffectsLeavesTheSecondEngineAlone) {
    unsigned effect = audio_->playEffect("tone.mp3", true);
    // Both sounds loop, so a change in either state can only come from the calls below.
    int handle = audio_->play2d("tone2.mp3", true, 1);
    ASSERT_GE(handle, 0);

    audio_->pauseAllEffects();
    EXPECT_TRUE(audio_->isEffectPaused(effect));
    EXPECT_TRUE(audio_->isPlaying2d(handle));
    EXPECT_FALSE(audio_->isPaused2d(handle));

    audio_->resumeAllEffects();
    EXPECT_FALSE(audio_->isEffectPaused(effect));
    EXPECT_TRUE(audio_->isEffectPlaying(effect));

    audio_->stopAllEffects();
    EXPECT_FALSE(audio_->isEffectPlaying(effect));
    EXPECT_TRUE(audio_->isPlaying2d(handle)) << "stopAllEffects is the shared player's only";

    // stopAll is the call that ends sounds started with play2d.
    audio_->stopAll();
    EXPECT_FALSE(audio_->isPlaying2d(handle));
}

TEST_F(SdlAudioTest, SecondEngineHandlesAreUniqueAndStopOnlyTheirSound) {
    std::vector<int> handles;
    for (int i = 0; i < 12; ++i) handles.push_back(audio_->play2d("tone.mp3", true, 0.5f));
    EXPECT_EQ(std::set<int>(handles.begin(), handles.end()).size(), handles.size());
    for (int h : handles) EXPECT_GE(h, 0);
    audio_->stop(handles[3]);
    // Compares each state with i != 3, so the stopped handle must be silent and the other eleven
    // still playing.
    for (size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(audio_->isPlaying2d(handles[i]), i != 3) << i;
    audio_->stop(handles[3]);  // stale: nothing else stops
    // The value play2d returns on failure must be harmless to pass back.
    audio_->stop(-1);
    EXPECT_TRUE(audio_->isPlaying2d(handles[4]));
    audio_->stopAll();
    for (int h : handles) EXPECT_FALSE(audio_->isPlaying2d(h));
}

// A lent channel has two separate reasons to be paused, its owner's wish and the app's pause, and
// it runs only when neither holds. Channel a is paused by the app alone, b by both, so resuming
// the app must wake a and leave b.
TEST_F(SdlAudioTest, LentChannelsPauseWithTheAppAndKeepTheirOwnersPause) {
    // The video player's sound track plays on a lent channel; a chunk of our own stands in.
    unsigned id = audio_->playEffect("tone.mp3", true);
    audio_->stopEffect(id);
    int a = audio_->lendChannel();
    int b = audio_->lendChannel();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_NE(a, b);
    // Lent channels are not handed to effects.
    for (int i = 0; i < 40; ++i) audio_->playEffect("tone.mp3", true);
    // As many looping effects as made the channel group grow in the earlier test, and still
    // neither lent channel was used.
    EXPECT_FALSE(audio_->isLentChannelPlaying(a));
    EXPECT_FALSE(audio_->isLentChannelPlaying(b));
    audio_->stopAllEffects();

    std::vector<uint8_t> silence(size_t(44100) * 4 * 10, 0);  // ten seconds: outlasts the test
    struct ChunkFree {
        void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
    };
    // Mix_QuickLoad_RAW does not copy the samples: the chunk points into silence, so the vector is
    // declared first and thus destroyed after the chunk.
    std::unique_ptr<Mix_Chunk, ChunkFree> chunk(
        Mix_QuickLoad_RAW(silence.data(), Uint32(silence.size())));
    ASSERT_TRUE(chunk);
    ASSERT_TRUE(audio_->playOnLentChannel(a, chunk.get()));
    ASSERT_TRUE(audio_->playOnLentChannel(b, chunk.get()));
    audio_->setLentChannelPaused(b, true);  // the owner pauses b

    audio_->pauseAllEffects();
    EXPECT_TRUE(audio_->isLentChannelPaused(a));
    EXPECT_TRUE(audio_->isLentChannelPaused(b));
    // The owner's wish is taken in but must not start the sound during the app's pause; it shows
    // only after resumeAllEffects.
    audio_->setLentChannelPaused(a, false);  // the owner resumes while the app is away
    EXPECT_TRUE(audio_->isLentChannelPaused(a));

    audio_->resumeAllEffects();
    EXPECT_FALSE(audio_->isLentChannelPaused(a));
    EXPECT_TRUE(audio_->isLentChannelPaused(b)) << "the owner's pause outlasts the app's";

    // Giving a channel back also stops what plays on it. Both go back while the chunk they play
    // from is still alive.
    audio_->returnChannel(a);
    EXPECT_FALSE(audio_->isLentChannelPlaying(a));
    audio_->returnChannel(b);
}

}  // namespace
}  // namespace px
