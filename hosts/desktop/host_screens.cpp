/*
 * Builds the host's overlay scenes and passes on what the player chose in them. A movie or a
 * dialog replaces whatever was open, and scene_ doubles as the open flag. tap() and key() go to
 * onSkip_ while a movie is up, otherwise to the handlers in buttons_. The end of a movie and the
 * completion of a share are not reported on the spot: they wait in pendingEnd_ and shareCompleted_
 * until deliverPending(), which step() calls once its walk over the nodes is done.
 */
#include "hosts/desktop/host_screens.h"

#include <memory>

#include "engine/director/director.h"
#include "engine/text/label.h"
#include "engine/video/video_player.h"

namespace pebblox {

namespace {
const char* kFont = "fonts/Overlock-Bold.ttf";
}  // namespace

// Leaves pendingEnd_ and shareCompleted_ alone, so a confirmed share still reports after its sheet
// has gone.
void HostScreens::close() {
    scene_.reset();
    buttons_.clear();
    onSkip_ = nullptr;
}

void HostScreens::showMovie(const std::string& file, std::function<void()> ended) {
    close();
    scene_ = px::Scene::create();
    scene_->addChild(px::LayerColor::create({0, 0, 0, 255}, width_, 1280));
    auto movie = px::VideoPlayer::create(audio_ ? *audio_ : px::services().audio());
    movie->setHostFile(file);
    movie->setPosition(width_ / 2, 640);
    movie->setContentSize({width_, 1280});
    // Shared by the copies of `finish` in the listener and in onSkip_, so a skip and a COMPLETED
    // event for the same movie report one end between them.
    auto done = std::make_shared<bool>(false);
    auto finish = [this, ended = std::move(ended), done] {
        if (*done) return;
        *done = true;
        // Closing destroys the player, so the end is reported between frames.
        pendingEnd_ = ended;
    };
    // A file that cannot be played comes back as COMPLETED too.
    movie->addEventListener([finish](px::VideoPlayer*, px::VideoEvent e) {
        if (e == px::VideoEvent::COMPLETED) finish();
    });
    scene_->addChild(movie);
    scene_->onEnter();
    movie->play();
    // A set onSkip_ is how tap() and key() recognise a movie. Should play() report COMPLETED at
    // once, that only fills pendingEnd_, and the screen is still finished before it closes.
    onSkip_ = finish;
    label("Tap or press a key to skip", 36, {width_ / 2, 60}, {200, 200, 200, 255});
}

void HostScreens::showExitDialog(std::function<void()> confirmed) {
    showDialog("Pebblox", "Do you want to leave the game?",
               {{"Yes",
                 [this, confirmed = std::move(confirmed)] {
                     // Closes first, so that `confirmed` may open another screen without having it
                     // closed again. This destroys the stored handler, which is why tap() and
                     // key() run a copy.
                     close();
                     confirmed();
                 }},
                {"No", [this] { close(); }}});
}

void HostScreens::showMoreApps() {
    showDialog("More apps", "Puzzles, songs and stories\nfor little explorers.",
               {{"Close", [this] { close(); }}});
}

void HostScreens::showShare(std::function<void()> completed) {
    showDialog("Share Pebblox", "Tell a friend about Pebblox?",
               {{"Share",
                 [this, completed = std::move(completed)] {
                     close();
                     // A share sheet reports back once the message has gone out.
                     shareCompleted_ = completed;
                     // Starts the countdown that step() runs down. It goes on whether or not a
                     // screen is open.
                     shareIn_ = kShareDelay;
                 }},
                {"Cancel", [this] { close(); }}});
}

// The last choice must be the one that changes nothing, because key() picks it. Handlers have to
// close the dialog themselves.
void HostScreens::showDialog(const std::string& title, const std::string& body,
                             std::vector<std::pair<std::string, std::function<void()>>> choices) {
    close();
    scene_ = px::Scene::create();
    scene_->addChild(px::LayerColor::create({20, 30, 50, 170}, width_, 1280));
    float pw = 1000, ph = 560, cx = width_ / 2;
    auto panel = px::Sprite::createSolid({pw, ph}, {255, 250, 240});
    panel->setPosition(cx, 640);
    scene_->addChild(panel);
    auto band = px::Sprite::createSolid({pw, 110}, {255, 178, 74});
    band->setPosition(cx, 640 + ph / 2 - 55);
    scene_->addChild(band);
    label(title, 64, {cx, 640 + ph / 2 - 55}, {255, 255, 255, 255});
    label(body, 44, {cx, 680}, {70, 60, 50, 255});
    float bw = 300, bh = 110, gap = 60;
    // Centres the row of buttons. Two choices make total = 660, so they sit at cx - 180 and cx +
    // 180.
    float total = float(choices.size()) * bw + float(choices.size() - 1) * gap;
    float x = cx - total / 2 + bw / 2;
    for (auto& [text, fn] : choices) {
        auto b = px::Sprite::createSolid({bw, bh}, {92, 184, 255});
        b->setPosition(x, 640 - ph / 2 + 110);
        scene_->addChild(b);
        label(text, 52, {x, 640 - ph / 2 + 110}, {255, 255, 255, 255});
        // The rectangle is in the scene's coordinates, as the button is its direct child, and
        // tap() compares points with it as they come.
        buttons_.push_back({b->getBoundingBox(), fn});
        x += bw + gap;
    }
    scene_->onEnter();
}

void HostScreens::label(const std::string& text, float size, px::Vec2 at, px::Color4B color) {
    auto l = px::Label::createWithTTF(text, kFont, size);
    l->setTextColor(color);
    l->setPosition(at);
    scene_->addChild(l, 1);
}

void HostScreens::tap(px::Vec2 p) {
    if (onSkip_) {
        auto skip = onSkip_;
        skip();
        return;
    }
    for (auto& b : buttons_)
        if (b.rect.containsPoint(p)) {
            // The handler may close the screen, which clears buttons_.
            auto fn = b.onTap;
            fn();
            return;
        }
}

void HostScreens::key() {
    if (onSkip_) {
        auto skip = onSkip_;
        skip();
    } else if (!buttons_.empty()) {
        auto fn = buttons_.back().onTap;  // No, Close, Cancel
        fn();
    }
}

void HostScreens::step(float dt) {
    if (scene_) {
        // A callback during the walk may close the screen or remove nodes, so the scene and the
        // nodes are held until both passes are over. Schedules run for all nodes before the
        // actions do.
        px::RefPtr<px::Scene> keep = scene_;
        std::vector<px::Node*> nodes;
        keep->collectInDrawOrder(nodes);
        std::vector<px::RefPtr<px::Node>> held(nodes.begin(), nodes.end());
        for (auto& n : held) n->updateSchedules(dt);
        for (auto& n : held) n->updateActions(dt);
    }
    if (shareCompleted_) shareIn_ -= dt;
    deliverPending();
}

void HostScreens::deliverPending() {
    if (pendingEnd_) {
        // Emptied before the call and the movie closed first, so `ended` may show another movie or
        // dialog at once.
        auto ended = std::move(pendingEnd_);
        pendingEnd_ = nullptr;
        close();
        ended();
    }
    // The tolerance absorbs rounding in the repeated subtraction: at 1/60 s per step, 0.8 s is due
    // on step 48 and not one later.
    if (shareCompleted_ && shareIn_ <= 1e-4f) {
        auto completed = std::move(shareCompleted_);
        shareCompleted_ = nullptr;
        completed();
    }
}

std::vector<px::Vec2> HostScreens::buttonCentres() const {
    std::vector<px::Vec2> out;
    for (auto& b : buttons_) out.push_back({b.rect.midX(), b.rect.midY()});
    return out;
}

}  // namespace pebblox
