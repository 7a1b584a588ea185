/*
 * Plays bone animations and draws the result as one picture per bone. Once the node has entered, a
 * scheduled advance() moves the time on, applyPose() works out a pose for each bone, and
 * updateTransforms() turns the poses into matrices that draw() reads. poses_, transforms_ and
 * sprites_ all use the bone's index in data_. Without data the armature is a placeholder, and its
 * animations do nothing.
 */
#include "engine/animation/armature.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"
#include "engine/resources/texture_cache.h"

namespace px {

namespace {

constexpr float kPlaceholderSide = 32;
constexpr double kTimeEpsilon = 1e-6;

// Translate, then rotate clockwise and scale per axis (the order nodes use).
Affine boneLocal(const BonePose& p) {
    double rad = double(p.rotation) * M_PI / 180.0;
    float cs = float(std::cos(rad)), sn = float(std::sin(rad));
    // Scale multiplies the terms of its own axis, so a bone is stretched along its own axes and
    // then turned. At 90 degrees and scale 1 the x axis becomes (0, -1), a clockwise turn with y
    // up.
    return {p.scaleX * cs, -p.scaleX * sn, p.scaleY * sn, p.scaleY * cs, p.x, p.y};
}

Affine translation(float x, float y) {
    return {1, 0, 0, 1, x, y};
}

}  // namespace

// --- ArmatureAnimation ----------------------------------------------------------------------

bool ArmatureAnimation::play(const std::string& name) {
    if (owner_.isPlaceholder()) {
        // The missing armature was reported when it was made; its animations do nothing.
        name_ = name;
        return false;
    }
    const AnimationData* anim = owner_.data_->findAnimation(name);
    // An unknown name leaves the animation that is playing untouched.
    if (!anim) {
        log("armature '%s' (%s): no animation named '%s'", owner_.data_->name.c_str(),
            owner_.data_->file.c_str(), name.c_str());
        return false;
    }
    // Points into data_, which the armature keeps alive. It is set before applyPose(), which reads
    // it.
    current_ = anim;
    name_ = name;
    time_ = 0;
    playing_ = true;
    // Shows the first pose at once instead of keeping the old one until the next tick.
    owner_.applyPose(0);
    return true;
}

void ArmatureAnimation::stop() {
    // The pose stays as it is, and the completion function is not called.
    playing_ = false;
}

// --- Armature -------------------------------------------------------------------------------

RefPtr<Armature> Armature::create(const ArmatureDataManager& armatures, const std::string& name) {
    auto data = armatures.getArmatureData(name);
    if (!data) log("armature not found: '%s' (no registered armature file holds it)", name.c_str());
    return make<Armature>(std::move(data), name, armatures.textures());
}

Armature::Armature(std::shared_ptr<const ArmatureData> data, const std::string& name,
                   TextureCache& textures)
    : data_(std::move(data)), animation_(*this) {
    if (!data_) {
        // A checker standing on the node's position, so that the gap is easy to see.
        RefPtr<Texture> picture = TextureCache::makePlaceholder(name);
        placeholder_ = Sprite::createWithTexture(picture);
        setContentSize({kPlaceholderSide, kPlaceholderSide});
        setAnchorPoint({0.5f, 0});
        return;
    }
    // The box is the content rectangle: the anchor puts the armature's origin on the node's
    // position.
    const Rect& box = data_->box;
    setContentSize(box.size);
    // A box from x = -20 with a width of 80 gives an anchor of 0.25 and a content offset of 20. An
    // empty side gives 0 instead of a division by zero.
    Vec2 anchor{box.size.width > 0 ? -box.origin.x / box.size.width : 0,
                box.size.height > 0 ? -box.origin.y / box.size.height : 0};
    setAnchorPoint(anchor);
    contentOffset_ = {anchor.x * box.size.width, anchor.y * box.size.height};

    size_t n = data_->bones.size();
    poses_.resize(n);
    transforms_.resize(n);
    sprites_.resize(n);
    // Every picture the armature can show is loaded now, so that a missing one is reported
    // once and not at every switch.
    auto need = [this, &textures](const std::string& image) {
        if (!image.empty() && !textures_.count(image)) textures_[image] = textures.addImage(image);
    };
    for (auto& b : data_->bones) need(b.rest.image);
    for (auto& a : data_->animations)
        for (auto& t : a.tracks)
            for (auto& k : t.keys) need(k.pose.image);
    // No animation is chosen yet, so this sets the rest pose and the armature can be drawn before
    // any play().
    applyPose(0);
}

Armature::~Armature() = default;

void Armature::onEnter() {
    Node::onEnter();
    schedule([this](float dt) { advance(dt); }, "px.armature");
}

void Armature::applyPose(double t) {
    if (!data_) return;
    // Starting from rest returns bones without a track in this animation to their rest pose, so
    // nothing is left over from the previous one.
    for (size_t i = 0; i < data_->bones.size(); ++i) poses_[i] = data_->bones[i].rest;
    if (const AnimationData* anim = animation_.current_)
        for (auto& track : anim->tracks) poses_[size_t(track.bone)] = sampleTrack(track, t);
    updateTransforms();
}

void Armature::updateTransforms() {
    // The parent's matrix must already belong to this pose. A child at (10, 0) under an unturned,
    // unscaled parent at (50, 20) lands at (60, 20).
    for (int i : data_->parentsFirst) {
        Affine local = boneLocal(poses_[size_t(i)]);
        int parent = data_->bones[size_t(i)].parentIndex;
        transforms_[size_t(i)] = parent >= 0 ? transforms_[size_t(parent)] * local : local;
    }
}

void Armature::advance(double dt) {
    ArmatureAnimation& a = animation_;
    if (!a.playing_ || !a.current_) return;
    const AnimationData& anim = *a.current_;
    a.time_ += dt;
    if (anim.loop) {
        // Keeps the overshoot, so loops don't drift: 2.3 seconds into a 2 second loop becomes 0.3.
        // A looping animation never reaches the completion call below.
        a.time_ = anim.duration > 0 ? std::fmod(a.time_, double(anim.duration)) : 0;
        applyPose(a.time_);
        return;
    }
    // Summed steps that fall a hair short of the end count as finished, without waiting for
    // another tick.
    if (a.time_ + kTimeEpsilon < anim.duration) {
        applyPose(a.time_);
        return;
    }
    a.time_ = anim.duration;
    applyPose(a.time_);
    // Cleared before the callback, so that a play() made inside it stays in force.
    a.playing_ = false;
    if (a.completion_) {
        // The callback may release the last outside reference to this armature, or call play() and
        // overwrite name_, so it works on a held reference and on copies.
        RefPtr<Armature> keep(this);
        ArmatureAnimation::CompletionFn fn = a.completion_;
        std::string name = a.name_;
        fn(*this, name);
    }
}

Texture* Armature::textureFor(const std::string& image) const {
    if (image.empty()) return nullptr;
    auto it = textures_.find(image);
    return it == textures_.end() ? nullptr : it->second.get();
}

const BonePose* Armature::bonePose(const std::string& bone) const {
    int i = data_ ? data_->findBone(bone) : -1;
    // The pointer stays valid as long as the armature, but its contents change with each new pose.
    return i < 0 ? nullptr : &poses_[size_t(i)];
}

Affine Armature::boneTransform(const std::string& bone) const {
    int i = data_ ? data_->findBone(bone) : -1;
    // Relative to the armature's origin, without contentOffset_. An unknown bone gives identity.
    return i < 0 ? Affine::identity() : transforms_[size_t(i)];
}

Texture* Armature::boneTexture(const std::string& bone) const {
    const BonePose* p = bonePose(bone);
    return p ? textureFor(p->image) : nullptr;
}

void Armature::draw(Renderer& r, const Affine& world, uint8_t opacity) {
    if (opacity == 0) return;
    if (!data_) {
        placeholder_->draw(r, world, opacity);
        return;
    }
    // Moves from the corner of the content box to the armature's origin, where bone matrices
    // start.
    Affine toContent = world * translation(contentOffset_.x, contentOffset_.y);
    for (int i : data_->drawOrder) {
        const BonePose& pose = poses_[size_t(i)];
        Texture* tex = textureFor(pose.image);
        if (!tex) continue;
        // Node and bone opacity multiply: 128 with 127.5 gives 64.
        float shown = float(opacity) * std::clamp(pose.opacity, 0.0f, 255.0f) / 255.0f;
        uint8_t boneOpacity = uint8_t(std::lround(shown));
        if (boneOpacity == 0) continue;
        RefPtr<Sprite>& sprite = sprites_[size_t(i)];
        if (!sprite) sprite = Sprite::create();
        if (sprite->getTexture() != tex) sprite->setTexture(tex);
        sprite->setColor(getColor());
        Vec2 anchor = data_->bones[size_t(i)].anchor;
        // Puts the picture's anchor on the bone's origin: 40 wide with an anchor of 0.5 shifts by
        // -20. The current texture's size is used, so a switched picture stays anchored.
        Affine m = toContent * transforms_[size_t(i)] *
                   translation(-anchor.x * float(tex->width()), -anchor.y * float(tex->height()));
        sprite->draw(r, m, boneOpacity);
    }
}

}  // namespace px
