// Town map 3: a scenic seaside village to scroll along. Its items pop in, two signboards play,
// and once the entrance is over a tap on a place squashes its item with a sound; no game opens.
#pragma once
#include <string>

#include "maps/map_frame.h"

class MapScene3 : public MapFrame {
  public:
    static px::RefPtr<px::Scene> createScene();
    static px::RefPtr<MapScene3> create();
    MapScene3();
    std::string typeName() const override { return "MapScene3"; }

    void menuComeOn();
    void personComeOn();
    void grassComecOn();
    // The two signboards, once each.
    void addAnimat();
    // A tapped place: the squash of its item and a sound.
    void addAnimat(int place);
    void addAnimate(int place) override { addAnimat(place); }

    px::Sprite* leftMound = nullptr;
    px::Sprite* leftSlope = nullptr;
    px::Sprite* rightMound = nullptr;
    px::Sprite* rightSlope = nullptr;

  protected:
    void addGroundPieces() override;
    void afterLayout() override;
    void startEntrance() override { menuComeOn(); }
    // The map keeps no scroll state: coming back plays the entrance again.
    void initPosition() override { menuComeOn(); }
    void tapAt(px::Vec2 q) override;
};
