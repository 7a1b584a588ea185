// What the three town maps share: the scroll view over a 3840 x 1280 town, the layout file
// read group by group, the pop-in and rise steps of the entrances, the tap rules, the place
// protocol (sound, delay, game), the back and card buttons, the parallax of the hill pieces,
// the music and the atlases. Each map is a table of data (MapData) plus a few overrides.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/scene_assets.h"
#include "engine/core/sprite.h"
#include "maps/map_layer.h"

// One group of the layout file: its items come from the map's atlas or from picture files in
// the map's folder, and start at this scale.
struct LayoutGroup {
    const char* name;
    bool fromAtlas;
    float startScale;
    std::vector<int> tags;  // the tags of this group that the map's steps name
};

// A picture on the layer (not in the scrolled content) that follows the scroll more slowly:
// x = offset / divisor + x0, y unchanged.
struct HillPiece {
    const char* file;
    px::Vec2 anchor;
    float x0, y;
    int z;
    float divisor;
};

// The three points a map keeps across its rebuilds: where the hills and the content stood
// when a place was tapped.
struct SavedScroll {
    px::Vec2 savedLeftHillPos;
    px::Vec2 savedRightHillPos;
    px::Vec2 savedContentPos;
};

// A hillside item that rises to (x, 0) after a delay (or is put there at once).
struct Rise {
    int tag;
    float x;
    float delay;
};

// An item that pops in after a delay.
struct Pop {
    int tag;
    float delay;
};

// A flip-book sprite a place adds to the content (picture files of the animation folder).
struct PlaceSprite {
    const char* first;  // first frame, e.g. "xing0001.png"
    px::Vec2 centre;    // content coordinates
    int z;
    const char* prefix;  // frame prefix, e.g. "xing"
    int frames;
    int repeat;  // 1 once, 0 for ever
    float seconds;
    float scale = 1;
};

struct MapData {
    const char* name;      // "MapScene1", for log lines
    std::string imageDir;  // pictures and the layout file
    std::string animDir;   // place animations (maps 1 and 2)
    std::string audioDir;  // sounds and music
    px::Color4B background;
    std::string atlas;       // the map atlas in imageDir; empty: none
    std::string layoutFile;  // in imageDir
    std::vector<LayoutGroup> groups;
    std::vector<HillPiece> hills;
    std::vector<px::Rect> placeRects;
    std::string music;              // file in audioDir, looping while the map is on stage
    bool scrollFromStart;           // finger scrolling on from the first frame
    bool swallowTouches;            // the layer's touch listener swallows
    bool menuGuard;                 // buttons wait for isMenuReady and a closed album
    int albumMode;                  // 0: the card button opens nothing
    int scrollTag;                  // tag of the scroll view in the layer
    std::vector<int> requiredTags;  // tags the steps name that may be in any group (map 3)
};

class MapFrame : public MapLayer, public px::ScrollViewDelegate {
  public:
    static constexpr int kBackTag = 1;
    static constexpr int kCardTag = 2;
    static constexpr float kTapSlop = 20;
    static constexpr float kContentWidth = 3840;
    static constexpr float kContentHeight = 1280;
    static constexpr float kStep = 0.2f;  // each scale or move of a pop-in or a rise
    static constexpr const char* kBrightAtlas = "res/game_card/image/brightPlist.plist";
    static constexpr const char* kDarkAtlas = "res/game_card/image/darkPlist.plist";
    static constexpr const char* kClick = "res/public/audio/a7back.mp3";

    explicit MapFrame(const MapData& data);
    ~MapFrame() override;

    void onEnter() override;
    void onExit() override;

    // Builds the whole map; false only when the layer itself could not be set up.
    bool build();
    void initScrollView();
    void MenuCallback(px::Ref* sender);

    bool onTouchBegan(px::Touch& touch);
    void onTouchMoved(px::Touch& touch);
    void onTouchEnded(px::Touch& touch);

    void scrollViewDidScroll(px::ScrollView* view) override;
    void scrollViewDidZoom(px::ScrollView*) override {}

    // The content item with this tag, or nullptr.
    px::Node* item(int tag) const;
    px::Node* content() const;
    const MapData& data() const { return data_; }

    px::Vec2 touchBeganPoint;
    bool isMenuReady = false;
    bool isCardReady = false;
    std::vector<px::Rect> placeRects;
    // The hill pieces in the order of MapData::hills (nullptr where a picture is missing).
    std::vector<px::Sprite*> hillPieces;

  protected:
    // --- what a map provides --------------------------------------------------------------
    // Flags and members of the map set before anything is built.
    virtual void initFlags() {}
    // Pieces added to the content before the layout items (map 3's ground).
    virtual void addGroundPieces() {}
    // The angle an item is built with.
    virtual float itemRotation(int /*tag*/) const { return 0; }
    // After the layout items, before the enter type is read (map 2's rabbit ears).
    virtual void afterLayout() {}
    // Enter type 0 and enter type 1.
    virtual void startEntrance() = 0;
    virtual void initPosition() {}
    // A tap (not a drag) at q in content coordinates, while taps are accepted.
    virtual void tapAt(px::Vec2 q);
    // Starts a place; the map's own table says what it does.
    virtual void addAnimate(int place) = 0;
    // The process-wide saved scroll state, or nullptr (map 3).
    virtual SavedScroll* savedScroll() { return nullptr; }

    // --- shared steps -----------------------------------------------------------------------
    // Scale to 1, then to y 1.3 and back, each in 0.2 s, after `delay`; `then` at the end. A
    // missing item still calls `then` after the same time, so an entrance never stalls.
    void popIn(int tag, float delay, std::function<void()> then = {});
    // Move to (x, 0), then scale y to k and back, after `delay`.
    void rise(int tag, float x, float delay, float k, std::function<void()> then = {});
    void scaleAtOnce(std::initializer_list<int> tags, float scale = 1);
    void scaleAtOnce(const std::vector<int>& tags, float scale = 1);
    // Runs fn on the layer after `seconds`.
    void after(float seconds, std::function<void()> fn);
    // Copies the hills' and the content's positions into the saved state.
    void saveScroll();
    // Puts the content at the saved offset and the hills where the parallax puts them for it.
    void restoreScroll();
    // The common start of a place: taps refused, the sound, and after `delay` the game.
    void beginPlace(int place, const std::string& sound, float delay);
    // Hides a content item (no-op when missing).
    void hideItem(int tag);
    // A flip-book sprite of the animation folder added to the content; nullptr (one log
    // line) when its first picture is missing.
    px::Sprite* addPlaceSprite(const PlaceSprite& s);
    // A sprite of a picture file (path under the asset root), or nullptr with one log line
    // naming the file and `what` it was for.
    px::RefPtr<px::Sprite> pictureOrNothing(const std::string& path, const std::string& what);
    // Sends the place's event and opens its game (maps 1 and 2).
    virtual void gotoScene(int /*place*/) {}
    // Replaces the running scene unless this map is already leaving.
    void leaveTo(px::RefPtr<px::Scene> next);
    bool isLeaving() const { return leaving_; }

  private:
    void addButtons();
    void addHills();
    void readLayout();
    void applyParallax(float offsetX);
    void back();
    void openAlbum();

    const MapData& data_;
    px::SceneAssets assets_;
    bool leaving_ = false;
};
