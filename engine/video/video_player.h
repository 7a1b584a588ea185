// A sprite that plays a video file, frame by frame on the engine's clock.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/sprite.h"

namespace px {

enum class VideoEvent { PLAYING, PAUSED, STOPPED, COMPLETED };

const char* videoEventName(VideoEvent e);

// Plays a video inside its content box. The play position moves by the dt the director gives
// the node (not by the wall clock), so stepped runs are exact: COMPLETED comes once the
// clip's duration of game time has passed while playing. The picture keeps its aspect and is
// centred in the content box unless setKeepAspectRatioEnabled(false); a player whose content
// size is still zero takes the video's size when the file opens.
//
// Events reach the listener on the node's next update, in the order they happened, so a
// listener set right after play() still hears PLAYING, and a listener may call any method.
// A file that cannot be played logs one line and is reported as COMPLETED, so nothing that
// waits for the end of a video waits for ever.
//
// play() reads the file's header (its length and picture size); the decoder, the first
// picture and the sound track are made on a worker thread. The picture is handed over at the
// next frame, the sound track at the first frame after it is ready (both at once when a query
// needs them), so the game-loop thread never waits for a whole decode. The track plays as a stream
// of the AudioPlayer it is made with (the trace and the recording backend see it); pausing,
// stopping and leaving the scene silence it, and it pauses with the app's effects.
class VideoPlayer : public Sprite {
  public:
    using EventListener = std::function<void(VideoPlayer*, VideoEvent)>;

    // The sound track plays through `audio` (the game's, px::services().audio()), which must
    // outlive the player.
    static RefPtr<VideoPlayer> create(AudioPlayer& audio);
    explicit VideoPlayer(AudioPlayer& audio);
    ~VideoPlayer() override;
    std::string typeName() const override;

    // An asset path. Changing the file stops the current one (without an event).
    void setFileName(const std::string& path);
    const std::string& getFileName() const { return fileName_; }
    // A file of the host's own, outside the asset pack (the desktop host's intro movie): a
    // path on disk chosen by the host program, never by data files.
    void setHostFile(const std::string& fullPath);

    // Starts from the beginning, or goes on from the pause point when paused.
    // Pausing playback is the video's own; Node::pause() on a player still stops its clock
    // with its schedules.
    void play();
    void pausePlayback();
    void resumePlayback();
    // Stops and rewinds; the next play starts from the beginning.
    void stop();
    // These, and the picture's queries below, wait for the worker if it is still opening the
    // file (a query right after play(); at the next frame it has been handed over).
    bool isPlaying() const;
    bool isPlaybackPaused() const;
    bool isCompleted() const;
    // Whether a worker is still opening the file or decoding its sound track (never waits).
    bool isOpening() const;

    void addEventListener(EventListener listener) { listener_ = std::move(listener); }
    void setKeepAspectRatioEnabled(bool keep) { keepAspect_ = keep; }
    bool isKeepAspectRatioEnabled() const { return keepAspect_; }

    // Seconds of the clip played so far, and the clip's length (0 until a file is open).
    double currentTime() const { return position_; }
    double duration() const { return duration_; }
    // The video's size in pixels (zero until a file is open).
    int videoWidth() const;
    int videoHeight() const;
    // The decoded picture: RGBA at the video's size, updated as frames advance.
    Texture* frameTexture() const;
    // Seconds of decoded sound (0 without a sound track or a player that takes streams). These
    // three wait for the worker if it is still decoding.
    double soundSeconds() const;
    bool isSoundPlaying() const;  // the audio player plays the track (paused counts)
    bool isSoundPaused() const;

    // Advances the play position by dt and shows the frame for it; the node's schedule
    // calls this every frame.
    void advance(float dt);

    void onEnter() override;
    void onExit() override;
    void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

    // The open file (defined in the source; public for the worker that makes it).
    struct Media;

  private:
    enum class State { Idle, Playing, Paused, Stopped, Completed };
    struct Opening;

    bool startOpening();
    // Takes the worker's results: the picture (waiting for it), and the sound track when it is
    // ready or withSound is set.
    void settle(bool withSound = false);
    void settled(bool withSound = false) const;
    void closeMedia();
    void fail(const std::string& reason);
    void emit(VideoEvent e) { pending_.push_back(e); }
    void deliverEvents();
    void showFrameAt(double t);
    void startSound();
    void pauseSound(bool paused);
    void stopSound();

    std::string fileName_;
    State state_ = State::Idle;
    double position_ = 0;
    double duration_ = 0;
    std::string hostFile_;
    bool cutReported_ = false;  // the file's cut was logged; not again at each play
    bool keepAspect_ = true;
    EventListener listener_;
    std::vector<VideoEvent> pending_;
    std::unique_ptr<Media> media_;
    std::unique_ptr<Opening> opening_;
    bool startWhenOpen_ = false;  // play() came before the worker handed the file over
    SoundBuffer sound_;           // the decoded track (empty when the player takes no streams)
    AudioPlayer& audio_;
    unsigned soundId_ = 0;  // the playing stream, 0 for none
    RefPtr<Texture> frame_;
};

}  // namespace px
