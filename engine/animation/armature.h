// Skeletal animation nodes: bones with pictures, posed from the keyframes of a registered
// armature file.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/armature_data.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"

namespace px {

class Armature;

// The playback state of one armature: which animation, how far in, and what happens at its end.
class ArmatureAnimation {
  public:
    using CompletionFn = std::function<void(Armature& armature, const std::string& animation)>;

    // Starts an animation of the armature from its first pose, with the duration and looping
    // the file gives (playing the current one again restarts it). An unknown name writes one
    // log line and leaves the current animation running.
    bool play(const std::string& name);
    // Holds the current pose.
    void stop();
    bool isPlaying() const { return playing_; }
    // Name of the animation last started (empty before any).
    const std::string& currentAnimation() const { return name_; }
    // Seconds into the current pass of the animation.
    double time() const { return time_; }
    // Called once when an animation that does not loop reaches its end, after its last pose
    // is shown. The callback may start another animation or remove the armature.
    void setCompletionCallback(CompletionFn fn) { completion_ = std::move(fn); }

  private:
    friend class Armature;
    explicit ArmatureAnimation(Armature& owner) : owner_(owner) {}

    Armature& owner_;
    const AnimationData* current_ = nullptr;
    std::string name_;
    double time_ = 0;
    bool playing_ = false;
    CompletionFn completion_;
};

class Armature : public Node {
  public:
    // The armature of that name from the files registered with `armatures`, its pictures
    // from that registry's texture cache. When none is registered, one log line and a
    // placeholder armature (a small checker picture, animations do nothing).
    static RefPtr<Armature> create(const ArmatureDataManager& armatures, const std::string& name);
    // data == nullptr makes the placeholder.
    Armature(std::shared_ptr<const ArmatureData> data, const std::string& name,
             TextureCache& textures);
    ~Armature() override;

    std::string typeName() const override { return "Armature"; }

    ArmatureAnimation* getAnimation() { return &animation_; }
    bool playAnimation(const std::string& name) { return animation_.play(name); }
    const std::string& currentAnimation() const { return animation_.currentAnimation(); }
    bool isPlaying() const { return animation_.isPlaying(); }
    bool isPlaceholder() const { return !data_; }
    const ArmatureData* data() const { return data_.get(); }

    // The current pose of a bone, relative to its parent bone; nullptr for an unknown bone.
    const BonePose* bonePose(const std::string& bone) const;
    // The bone's transform in the armature's own space (origin at the node's position).
    Affine boneTransform(const std::string& bone) const;
    // The picture a bone shows now (nullptr: none).
    Texture* boneTexture(const std::string& bone) const;

    // Runs the animation forward by dt seconds; the node's schedule calls it every frame.
    void advance(double dt);

    void onEnter() override;
    void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

  private:
    friend class ArmatureAnimation;
    void applyPose(double t);
    void updateTransforms();
    Texture* textureFor(const std::string& image) const;

    std::shared_ptr<const ArmatureData> data_;
    ArmatureAnimation animation_;
    std::vector<BonePose> poses_;          // per bone, relative to the parent
    std::vector<Affine> transforms_;       // per bone, armature space
    std::vector<RefPtr<Sprite>> sprites_;  // per bone, drawn by this node
    std::map<std::string, RefPtr<Texture>> textures_;
    Vec2 contentOffset_;  // armature space -> content space
    RefPtr<Sprite> placeholder_;
};

}  // namespace px
