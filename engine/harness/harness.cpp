/*
 * Boots services and a director on them, then turns each helper call into director steps or input
 * events. Game time moves only through frames, so input sent between two calls of it shares one
 * frame serial; tap and drag run frames of their own. The finders search the live scene and return
 * pointers that own nothing.
 */
#include "engine/harness/harness.h"

#include <unistd.h>

#include <cmath>
#include <functional>

#include "engine/platform/log.h"

namespace px {

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
    setLogToStderr(options_.echoLog);
    // Added before the services are made, so lines logged while they start are kept too.
    sink_ = addLogSink([this](const std::string& line) { log_.push_back(line); });
    ServicesOptions services;
    services.seed = options_.seed;
    services.fixedClock = options_.clock;
    services.audio = options_.audio ? options_.audio : &audio_;
    services.audio2 = options_.audio2 ? options_.audio2 : &audio_;
    services.host = &host_;
    services.storeFile = options_.storeFile;
    services.storeVfs = options_.storeVfs;
    if (services.storeFile.empty()) {
        std::string templ = (std::filesystem::temp_directory_path() / "pebblox-h-XXXXXX").string();
        if (char* made = mkdtemp(templ.data())) tempDir_ = made;
        services.storeFile = tempDir_ / "store.sqlite";
    }
    services_ = std::make_unique<Services>(std::move(services));
    director_ = std::make_unique<Director>(*services_);
    director_->setFrameSize(options_.frameWidth, options_.frameHeight);
    director_->setRenderer(&renderer_);
}

Harness::~Harness() {
    // The director goes first because it holds a reference to the services. The sink is removed
    // last, so lines logged during shutdown still reach log_.
    director_.reset();
    services_.reset();
    removeLogSink(sink_);
    setLogToStderr(true);
    std::error_code ec;
    // tempDir_ is set only when the harness made the directory, so a store file named in the
    // options is left in place. The error code keeps a failed removal from throwing.
    if (!tempDir_.empty()) std::filesystem::remove_all(tempDir_, ec);
}

bool Harness::logContains(const std::string& text) const {
    for (auto& l : log_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void Harness::advance(double seconds) {
    // Rounds up: 0.02 s is 1.2 frames, so 2 run. The 1e-6 keeps a quotient a hair above a whole
    // number from adding a frame.
    int n = int(std::ceil(seconds / kFrame - 1e-6));
    if (seconds > 0 && n < 1) n = 1;
    frames(n);
}

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) director_->step(kFrame);
}

void Harness::press(Vec2 p, int id) {
    director_->touchBegan(id, p);
}
void Harness::move(Vec2 p, int id) {
    director_->touchMoved(id, p);
}
void Harness::release(Vec2 p, int id) {
    director_->touchEnded(id, p);
}
void Harness::cancel(Vec2 p, int id) {
    director_->touchCancelled(id, p);
}

void Harness::tap(Vec2 p) {
    press(p);
    frames(1);
    release(p);
}

void Harness::drag(Vec2 a, Vec2 b, double seconds) {
    press(a);
    int n = std::max(1, int(std::ceil(seconds / kFrame - 1e-6)));
    // The frame runs before each move: 0.05 s gives 3 frames, with moves to 1/3, 2/3 and all of
    // the way, so the release follows a move to b with no frame between.
    for (int i = 1; i <= n; ++i) {
        frames(1);
        float t = float(i) / float(n);
        move(a + (b - a) * t);
    }
    release(b);
}

void Harness::keyPress(int code) {
    director_->keyPressed(code);
}
void Harness::keyRelease(int code) {
    director_->keyReleased(code);
}
void Harness::key(int code) {
    keyPress(code);
    keyRelease(code);
}

Node* Harness::layer() const {
    Scene* s = scene();
    if (!s || s->getChildrenCount() == 0) return nullptr;
    return s->getChildren().front().get();
}

namespace {
// Tests the children, not root itself; a direct child wins over a deeper node with the same tag.
Node* findTagDeep(Node* root, int tag) {
    if (Node* c = root->getChildByTag(tag)) return c;
    for (auto& c : root->getChildren())
        if (Node* f = findTagDeep(c.get(), tag)) return f;
    return nullptr;
}
Node* findTypeDeep(Node* root, const std::string& type) {
    if (root->typeName() == type) return root;
    for (auto& c : root->getChildren())
        if (Node* f = findTypeDeep(c.get(), type)) return f;
    return nullptr;
}
}  // namespace

// An empty list gives the scene itself.
Node* Harness::find(std::initializer_list<int> tags) const {
    Node* n = scene();
    for (int t : tags) {
        if (!n) return nullptr;
        n = findTagDeep(n, t);
    }
    return n;
}

Node* Harness::findByType(const std::string& typeName) const {
    Scene* s = scene();
    return s ? findTypeDeep(s, typeName) : nullptr;
}

}  // namespace px
