#include "engine/resources/texture_cache.h"

#include "engine/core/sprite.h"
#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/resources/image.h"
#include "engine/resources/sprite_frame_cache.h"

namespace px {

namespace {

TextureCache*& installed() {
    static TextureCache* cache = nullptr;
    return cache;
}

TextureCache& processCache() {
    static TextureCache cache;
    return cache;
}

// Sprites load through the caches as soon as this library is part of the program, even
// before the game touches a cache itself.
[[maybe_unused]] const bool kHooksInstalled = (installResourceHooks(), true);

}  // namespace

TextureCache::TextureCache() {
    installResourceHooks();
}

TextureCache::~TextureCache() {
    if (installed() == this) installed() = nullptr;
}

TextureCache& TextureCache::current() {
    TextureCache* c = installed();
    return c ? *c : processCache();
}

void TextureCache::setCurrent(TextureCache* cache) {
    installed() = cache;
}

void TextureCache::resetForTests() {
    installed() = nullptr;
    processCache().removeAllTextures();
}

RefPtr<Texture> TextureCache::load(const std::string& path, std::string& error) {
    ResolvedPath where = FileSystem::check(path);
    if (!where.ok()) {
        error = where.error;
        return nullptr;
    }
    auto it = textures_.find(where.relative);
    if (it != textures_.end()) return it->second;

    std::vector<uint8_t> bytes;
    if (!FileSystem::readBytes(where.relative, bytes, error)) return nullptr;
    ImageResult decoded = decodePng(bytes.data(), bytes.size());
    if (!decoded.ok()) {
        error = decoded.error;
        return nullptr;
    }
    auto texture = make<Texture>(decoded.image.width, decoded.image.height,
                                 std::move(decoded.image.rgba), where.relative);
    textures_.emplace(where.relative, texture);
    return texture;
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

RefPtr<Texture> TextureCache::makePlaceholder(const std::string& name) {
    Image img = placeholderImage();
    auto t = make<Texture>(img.width, img.height, std::move(img.rgba), name);
    t->setPlaceholder(true);
    return t;
}

void installResourceHooks() {
    ResourceHooks& hooks = resourceHooks();
    hooks.loadTexture = [](const std::string& path) {
        return TextureCache::current().addImage(path);
    };
    hooks.findFrame = [](const std::string& name) {
        return SpriteFrameCache::current().findFrame(name);
    };
}

}  // namespace px
