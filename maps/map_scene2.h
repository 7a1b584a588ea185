// Town map 2: a street of friends' houses, eleven places opening the shadow game's themes 8 to
// 18, whose animations come from the place animation file; rabbit ears twitch at one house.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "maps/map_frame.h"

class MapScene2 : public MapFrame {
  public:
    static constexpr int kLayerTag = 888;

    static px::RefPtr<px::Scene> createScene();
    static px::RefPtr<MapScene2> create();
    MapScene2();
    std::string typeName() const override { return "MapScene2"; }

    void hillsideComeOn();
    void menuComeOn();
    void meadowComeOn();
    void addRepeatAnimate();
    void addAnimate(int place) override;
    void gotoScene(int place) override;

    px::Sprite* rabbit1 = nullptr;
    px::Sprite* rabbit2 = nullptr;
    px::Sprite* leftHill = nullptr;
    px::Sprite* rightHill = nullptr;

    // One entry of the place animation file.
    struct PlaceAnimation {
        std::string image;  // frame prefix in the animation folder
        int x = 0, y = 0;   // centre in content coordinates
        int frames = 0;
    };
    // Entries 0 to 10 as read at build; nullopt where an entry or one of its keys is missing.
    std::vector<std::optional<PlaceAnimation>> placeAnimations;

    // Where the hills and the content stood at the last tap on a place (process-wide).
    static SavedScroll saved;

  protected:
    void initFlags() override;
    void afterLayout() override;
    void startEntrance() override { hillsideComeOn(); }
    void initPosition() override;
    SavedScroll* savedScroll() override { return &saved; }

  private:
    void readPlaceAnimations();
    void wiggleEars();
};
