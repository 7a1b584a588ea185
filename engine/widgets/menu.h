// Image-button menus: a touch container and the picture buttons it presses.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "engine/widgets/clip_renderer.h"

namespace px {

class TextureCache;

// A pressable item of a Menu. It reacts only through its menu: the menu selects it while a
// finger rests on it and activates it when the finger is lifted over it.
class MenuItem : public Node {
  public:
    // Receives the item itself, so one callback can tell buttons apart by tag.
    using Callback = std::function<void(Ref* sender)>;

    MenuItem();
    std::string typeName() const override { return "MenuItem"; }

    void setCallback(Callback cb) { callback_ = std::move(cb); }
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }

    // The finger came onto / left the item.
    virtual void selected();
    virtual void unselected();
    // The finger was lifted over the item: calls the callback (when enabled).
    virtual void activate();

  private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// A button made of pictures: normal, pressed and (optionally) disabled. Its content size is
// the normal picture's; the pictures are centred on it, and the item is placed by its centre.
class MenuItemImage : public MenuItem {
  public:
    // Pictures are files relative to the asset root, loaded through `textures` (the game's,
    // px::services().textures()); an empty disabled file means none.
    static RefPtr<MenuItemImage> create(TextureCache& textures, const std::string& normalFile,
                                        const std::string& pressedFile, Callback cb = {});
    static RefPtr<MenuItemImage> create(TextureCache& textures, const std::string& normalFile,
                                        const std::string& pressedFile,
                                        const std::string& disabledFile, Callback cb = {});
    // From pictures already made (any may be a solid sprite); disabled may be null.
    static RefPtr<MenuItemImage> createWithSprites(RefPtr<Sprite> normal, RefPtr<Sprite> pressed,
                                                   RefPtr<Sprite> disabled, Callback cb = {});

    std::string typeName() const override { return "MenuItemImage"; }

    Sprite* getNormalImage() const { return normal_.get(); }
    Sprite* getSelectedImage() const { return pressed_.get(); }
    Sprite* getDisabledImage() const { return disabled_.get(); }
    // The picture shown now.
    Sprite* currentImage() const;

    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;

  private:
    void place(Sprite* s);
    void showCurrent();

    RefPtr<Sprite> normal_, pressed_, disabled_;
};

// A full-screen container of menu items, placed at (0, 0) so that item positions are in its
// parent's space. It takes a touch that begins on an enabled, visible item (items tested
// top-most first by their bounding boxes), shows that item pressed while the finger stays on
// it, activates it when the finger is lifted over it, and swallows the touch. One finger at a
// time presses; another finger landing on an item meanwhile is swallowed and does nothing.
class Menu : public Layer {
  public:
    static RefPtr<Menu> create();
    static RefPtr<Menu> create(std::initializer_list<MenuItem*> items);
    static RefPtr<Menu> createWithArray(const std::vector<RefPtr<MenuItem>>& items);
    Menu();
    std::string typeName() const override { return "Menu"; }

    // A disabled menu takes no new touch and activates nothing.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The enabled, visible item under a point in world space, top-most first, or nullptr.
    MenuItem* itemAt(Vec2 world) const;
    // The item pressed by the finger now, or nullptr.
    MenuItem* selectedItem() const { return selected_.get(); }

    // Leaving the stage forgets a touch in progress (its later events never arrive).
    void onExit() override;

  private:
    bool takesTouch() const;
    bool began(Touch& t);
    void moved(Touch& t);
    void ended(Touch& t);
    void cancelled(Touch& t);

    bool enabled_ = true;
    bool tracking_ = false;
    int touchId_ = 0;
    RefPtr<MenuItem> selected_;
};

}  // namespace px
