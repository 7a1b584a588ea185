#include "engine/resources/texture_cache.h"

#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/resources/image.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace px {

namespace {

std::atomic<PixelPolicy> gPolicy{PixelPolicy::Decode};
std::atomic<int> gGpuRenderers{0};

// The policy in force: sizes-only loading decodes ahead while a GPU renderer lives.
PixelPolicy effectivePolicy() {
    const PixelPolicy policy = gPolicy.load();
    return policy == PixelPolicy::SizesOnly && gGpuRenderers.load() > 0 ? PixelPolicy::DecodeAhead
                                                                        : policy;
}

// A picture file kept compressed in memory and decoded when its texture needs pixels, by the
// first of a worker or the game-loop thread to get to it. Kept for the texture's life so that
// pixels dropped after an upload can be made again.
class PngPixelSource : public PixelSource, public std::enable_shared_from_this<PngPixelSource> {
  public:
    PngPixelSource(std::vector<uint8_t> bytes, std::string path, int width, int height)
        : bytes_(std::move(bytes)), path_(std::move(path)), width_(width), height_(height) {}

    PixelBuffer produce(bool& failed) override {
        std::unique_lock lock(mutex_);
        if (state_ == State::Running) done_.wait(lock, [&] { return state_ == State::Done; });
        if (state_ != State::Done) {
            state_ = State::Running;  // a worker that comes later skips it
            lock.unlock();
            decode();
            lock.lock();
        }
        state_ = State::Idle;
        failed = !error_.empty();
        // Logged here, on the game-loop thread, once: log sinks are not for worker threads.
        if (failed && !logged_) {
            logged_ = true;
            log("picture not decoded: '%s': %s", path_.c_str(), error_.c_str());
        }
        return std::move(result_);
    }

    bool ready() const override {
        std::lock_guard lock(mutex_);
        return state_ == State::Done;
    }

    // On a worker: decodes unless the game-loop thread took it meanwhile.
    void runQueued() {
        {
            std::lock_guard lock(mutex_);
            if (state_ != State::Queued) return;
            state_ = State::Running;
        }
        decode();
        std::lock_guard lock(mutex_);
        done_.notify_all();
    }

    void markQueued() {
        std::lock_guard lock(mutex_);
        state_ = State::Queued;
    }

    // Decoding put off until want() (or the pixels are asked for on the game-loop thread).
    void deferTo(std::weak_ptr<DecodeWorkers> workers) {
        deferredTo_ = std::move(workers);
        deferred_ = true;
    }
    void want() override;

  private:
    enum class State { Idle, Queued, Running, Done };

    // Called without the lock by the one thread that set Running.
    void decode() {
        PixelBuffer pixels;
        ImageResult r = decodePng(bytes_.data(), bytes_.size(), pixels);
        if (!r.ok()) pixels = checker(width_, height_);
        std::lock_guard lock(mutex_);
        error_ = r.error;
        result_ = std::move(pixels);
        state_ = State::Done;
    }

    // The placeholder's magenta and white checker at the size the header promised.
    static PixelBuffer checker(int width, int height) {
        PixelBuffer out(size_t(width) * size_t(height) * 4);
        std::memset(out.data(), 255, out.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (((x / 8) + (y / 8)) % 2 == 0)
                    out.data()[(size_t(y) * size_t(width) + size_t(x)) * 4 + 1] = 0;
        return out;
    }

    const std::vector<uint8_t> bytes_;
    const std::string path_;
    const int width_, height_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    State state_ = State::Idle;
    std::string error_;    // why the last decoding failed, or empty
    bool logged_ = false;  // the failure has had its one log line
    PixelBuffer result_;
    // Decoding put off until want(); both only touched on the game-loop thread.
    bool deferred_ = false;
    std::weak_ptr<DecodeWorkers> deferredTo_;
};

// Threads that decode pictures ahead of need: one fewer than the cores, between 1 and 3.
// Jobs of textures already gone are skipped.
}  // namespace

class DecodeWorkers {
  public:
    void submit(const std::shared_ptr<PngPixelSource>& source) {
        source->markQueued();
        std::lock_guard lock(mutex_);
        if (threads_.empty()) {
            unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1;
            for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { run(); });
        }
        jobs_.push_back(source);
        wake_.notify_one();
    }
    ~DecodeWorkers() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

  private:
    void run() {
        for (;;) {
            std::weak_ptr<PngPixelSource> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                if (stop_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            if (auto source = job.lock()) source->runQueued();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::weak_ptr<PngPixelSource>> jobs_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

namespace {

void PngPixelSource::want() {
    if (!deferred_) return;
    deferred_ = false;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Idle) return;  // being made or made already
    }
    if (auto workers = deferredTo_.lock()) workers->submit(shared_from_this());
}

// Pictures started by prefetchAtStart, waiting for the first cache to load them, and the
// workers decoding them until a cache adopts those.
struct StartPrefetch {
    struct Picture {
        std::shared_ptr<PngPixelSource> source;
        int width = 0, height = 0;
    };
    std::mutex mutex;
    std::map<std::string, Picture> pictures;
    std::shared_ptr<DecodeWorkers> workers;
};
StartPrefetch& startPrefetch() {
    static StartPrefetch s;
    return s;
}

// The PNG files under a checked folder, as keys relative to the asset root, in sorted order
// (the same order every run).
std::vector<std::string> picturesUnder(const ResolvedPath& where, bool subfolders = true) {
    std::error_code ec;
    std::vector<std::string> files;
    for (auto it = std::filesystem::recursive_directory_iterator(where.full, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!subfolders && it->is_directory(ec)) it.disable_recursion_pending();
        if (!it->is_regular_file(ec) || it->path().extension() != ".png") continue;
        files.push_back(where.relative + "/" +
                        it->path().lexically_relative(where.full).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() = default;

RefPtr<Texture> TextureCache::load(const std::string& path, std::string& error) {
    ResolvedPath where = FileSystem::check(path);
    if (!where.ok()) {
        error = where.error;
        return nullptr;
    }
    auto it = textures_.find(where.relative);
    if (it != textures_.end()) {
        if (deferring_ == 0) it->second->want();
        return it->second;
    }

    const PixelPolicy policy = effectivePolicy();
    RefPtr<Texture> texture;
    if (policy != PixelPolicy::Decode) {
        // A picture started at process start: its decoding is already under way.
        StartPrefetch& early = startPrefetch();
        std::lock_guard lock(early.mutex);
        auto found = early.pictures.find(where.relative);
        if (found != early.pictures.end()) {
            if (!workers_) workers_ = std::move(early.workers);
            texture = make<Texture>(found->second.width, found->second.height,
                                    std::move(found->second.source), where.relative);
            early.pictures.erase(found);
            textures_.emplace(where.relative, texture);
            return texture;
        }
    }
    std::vector<uint8_t> bytes;
    if (!FileSystem::readBytes(where.relative, bytes, error)) return nullptr;
    if (policy == PixelPolicy::Decode) {
        ImageResult decoded = decodePng(bytes.data(), bytes.size());
        if (!decoded.ok()) {
            error = decoded.error;
            return nullptr;
        }
        texture = make<Texture>(decoded.image.width, decoded.image.height,
                                std::move(decoded.image.rgba), where.relative);
    } else {
        ImageResult header = readPngHeader(bytes.data(), bytes.size());
        if (!header.ok()) {
            error = header.error;
            return nullptr;
        }
        auto source = std::make_shared<PngPixelSource>(std::move(bytes), where.relative,
                                                       header.image.width, header.image.height);
        if (policy == PixelPolicy::DecodeAhead) {
            if (!workers_) workers_ = std::make_shared<DecodeWorkers>();
            if (deferring_ > 0) {
                source->deferTo(workers_);
            } else {
                workers_->submit(source);
            }
        }
        texture = make<Texture>(header.image.width, header.image.height, source, where.relative);
    }
    textures_.emplace(where.relative, texture);
    return texture;
}

std::vector<RefPtr<Texture>> TextureCache::prefetchFolder(const std::string& folder,
                                                          bool subfolders) {
    std::vector<RefPtr<Texture>> started;
    if (effectivePolicy() != PixelPolicy::DecodeAhead) return started;
    ResolvedPath where = FileSystem::check(folder);
    if (!where.ok()) return started;
    for (const std::string& file : picturesUnder(where, subfolders))
        if (RefPtr<Texture> t = prefetchFile(file)) started.push_back(std::move(t));
    return started;
}

RefPtr<Texture> TextureCache::prefetchFile(const std::string& path) {
    if (effectivePolicy() != PixelPolicy::DecodeAhead || getTextureForKey(path)) return nullptr;
    std::string error;
    return load(path, error);
}

size_t TextureCache::prefetchAtStart(const std::string& folder) {
    ResolvedPath where = FileSystem::check(folder);
    if (!where.ok()) return 0;
    StartPrefetch& early = startPrefetch();
    std::lock_guard lock(early.mutex);
    size_t started = 0;
    for (const std::string& file : picturesUnder(where)) {
        ResolvedPath picture = FileSystem::check(file);
        if (!picture.ok() || early.pictures.count(picture.relative)) continue;
        // Files that do not load are left for the scene to report.
        std::vector<uint8_t> bytes;
        std::string error;
        if (!FileSystem::readBytes(picture.relative, bytes, error)) continue;
        ImageResult header = readPngHeader(bytes.data(), bytes.size());
        if (!header.ok()) continue;
        auto source = std::make_shared<PngPixelSource>(std::move(bytes), picture.relative,
                                                       header.image.width, header.image.height);
        if (!early.workers) early.workers = std::make_shared<DecodeWorkers>();
        early.workers->submit(source);
        early.pictures[picture.relative] = {source, header.image.width, header.image.height};
        ++started;
    }
    return started;
}

void TextureCache::dropStartPrefetch() {
    StartPrefetch& early = startPrefetch();
    std::shared_ptr<DecodeWorkers> workers;
    {
        std::lock_guard lock(early.mutex);
        early.pictures.clear();
        workers = std::move(early.workers);
    }
    // Joined outside the lock: a worker may be finishing a picture nobody took.
}

RefPtr<Texture> TextureCache::addImage(const std::string& path) {
    std::string error;
    RefPtr<Texture> t = load(path, error);
    if (t) return t;
    log("picture not loaded: '%s': %s", path.c_str(), error.c_str());
    return makePlaceholder(path);
}

RefPtr<Texture> TextureCache::getTextureForKey(const std::string& path) const {
    ResolvedPath where = FileSystem::check(path);
    if (!where.ok()) return nullptr;
    auto it = textures_.find(where.relative);
    return it == textures_.end() ? nullptr : it->second;
}

bool TextureCache::removeTextureForKey(const std::string& path) {
    ResolvedPath where = FileSystem::check(path);
    return where.ok() && textures_.erase(where.relative) > 0;
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

size_t TextureCache::removeUnusedTextures() {
    size_t dropped = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1) {
            it = textures_.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : textures_) out.push_back(k);
    return out;
}

void TextureCache::setPixelPolicy(PixelPolicy policy) {
    gPolicy = policy;
}

PixelPolicy TextureCache::pixelPolicy() {
    return gPolicy.load();
}

void TextureCache::noteGpuRenderer(int change) {
    gGpuRenderers += change;
}

RefPtr<Texture> TextureCache::makePlaceholder(const std::string& name) {
    Image img = placeholderImage();
    auto t = make<Texture>(img.width, img.height, std::move(img.rgba), name);
    t->setPlaceholder(true);
    return t;
}

}  // namespace px
