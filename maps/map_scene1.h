// Town map 1: nine places (ten tap areas) that open the shadow game's themes 0 to 7 or the
// popcorn game, a car on the road, a swinging tree, badges on places not yet played and, once
// the share moment has passed, the share lock on the popcorn cinema.
#pragma once
#include <string>

#include "engine/core/weak_ref.h"
#include "maps/map_frame.h"

class MapScene1 : public MapFrame {
  public:
    static constexpr int kLayerTag = 888;
    static constexpr int kScrollTag = 100;
    // The share lock holds when the device clock is past this moment (seconds since 1970).
    static constexpr int64_t kShareLockMoment = 1503043060;

    static px::RefPtr<px::Scene> createScene();
    static px::RefPtr<MapScene1> create();
    MapScene1();
    ~MapScene1() override;
    std::string typeName() const override { return "MapScene1"; }

    // The host reports a finished share: 0.2 s later "isShare" is recorded, the share badge
    // and the share prompt go and the map scrolls again.
    void shareCallback();

    void hillsideComeOn();
    void menuComeOn();
    void meadowComeOn();
    void addRepeatAnimate();
    void addAnimate(int place) override;
    void gotoScene(int place) override;

    px::Sprite* leftHill = nullptr;
    px::Sprite* rightHill = nullptr;
    px::Sprite* shareButton = nullptr;
    px::Sprite* car = nullptr;
    bool isShareLockOn = false;

    // Where the hills and the content stood at the last tap on a place (process-wide).
    static SavedScroll saved;

  protected:
    void initFlags() override;
    float itemRotation(int tag) const override;
    void afterLayout() override;
    void startEntrance() override { hillsideComeOn(); }
    void initPosition() override;
    void tapAt(px::Vec2 q) override;
    SavedScroll* savedScroll() override { return &saved; }

  private:
    // Badges, the share badge, the flags and the decoration animations.
    void finishEntrance();
    void addBadges();
    void singerArrives();
};

// The map-1 layer made by the latest createScene; null once that layer is gone.
extern px::WeakRef<MapScene1> _mapLayer1;
