/*
 * Turns the touches of one finger into presses of buttons. The menu's touch listener finds the
 * item under the finger, holds it in selected_, and moves the selection as the finger slides;
 * lifting the finger over the selected item runs its callback. Items keep their own enabled and
 * selected flags, and the picture button shows the sprite that fits them. The tracking state is
 * cleared before a callback runs, because the callback may change or remove the menu.
 */
#include "engine/widgets/menu.h"

#include "engine/resources/sprite_loader.h"

namespace px {

// --- MenuItem -------------------------------------------------------------------------------

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    // The call is virtual, so a subclass also updates its looks. Enabling the item again does not
    // select it.
    if (!enabled_ && selected_) unselected();
}

void MenuItem::selected() {
    selected_ = true;
}

void MenuItem::unselected() {
    selected_ = false;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // Copy and hold: the callback may replace it or remove the item.
    RefPtr<MenuItem> self(this);
    Callback cb = callback_;
    cb(this);
}

// --- MenuItemImage --------------------------------------------------------------------------

RefPtr<MenuItemImage> MenuItemImage::create(TextureCache& textures, const std::string& normalFile,
                                            const std::string& pressedFile, Callback cb) {
    return create(textures, normalFile, pressedFile, std::string(), std::move(cb));
}

RefPtr<MenuItemImage> MenuItemImage::create(TextureCache& textures, const std::string& normalFile,
                                            const std::string& pressedFile,
                                            const std::string& disabledFile, Callback cb) {
    RefPtr<Sprite> disabled = disabledFile.empty() ? nullptr : loadSprite(textures, disabledFile);
    return createWithSprites(loadSprite(textures, normalFile), loadSprite(textures, pressedFile),
                             disabled, std::move(cb));
}

// The content size has to be set before place(), which centres the pictures on it; a null normal
// picture leaves the size as it was. showCurrent() comes last and hides all but the fitting
// picture.
RefPtr<MenuItemImage> MenuItemImage::createWithSprites(RefPtr<Sprite> normal,
                                                       RefPtr<Sprite> pressed,
                                                       RefPtr<Sprite> disabled, Callback cb) {
    auto item = make<MenuItemImage>();
    item->normal_ = std::move(normal);
    item->pressed_ = std::move(pressed);
    item->disabled_ = std::move(disabled);
    if (item->normal_) item->setContentSize(item->normal_->getContentSize());
    item->place(item->normal_.get());
    item->place(item->pressed_.get());
    item->place(item->disabled_.get());
    item->setCallback(std::move(cb));
    item->showCurrent();
    return item;
}

void MenuItemImage::place(Sprite* s) {
    if (!s) return;
    Size size = getContentSize();
    s->setAnchorPoint({0.5f, 0.5f});
    s->setIgnoreAnchorPointForPosition(false);
    // In an item of 200 x 80 the picture's centre goes to (100, 40), so a pressed picture of
    // another size stays centred.
    s->setPosition(size.width / 2, size.height / 2);
    addChild(s);
}

// A state without a picture of its own falls back to the normal one, so the result is null only
// when that is missing as well.
Sprite* MenuItemImage::currentImage() const {
    if (!isEnabled() && disabled_) return disabled_.get();
    if (isEnabled() && isSelected() && pressed_) return pressed_.get();
    return normal_.get();
}

void MenuItemImage::showCurrent() {
    Sprite* shown = currentImage();
    for (Sprite* s : {normal_.get(), pressed_.get(), disabled_.get()})
        if (s) s->setVisible(s == shown);
}

void MenuItemImage::setEnabled(bool enabled) {
    // The base call may already refresh the picture through unselected(), but only for a selected
    // item; the call below covers the others.
    MenuItem::setEnabled(enabled);
    showCurrent();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    showCurrent();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    showCurrent();
}

// --- Menu -----------------------------------------------------------------------------------

RefPtr<Menu> Menu::create() {
    return make<Menu>();
}

RefPtr<Menu> Menu::create(std::initializer_list<MenuItem*> items) {
    auto m = make<Menu>();
    for (MenuItem* i : items)
        if (i) m->addChild(i);
    return m;
}

RefPtr<Menu> Menu::createWithArray(const std::vector<RefPtr<MenuItem>>& items) {
    auto m = make<Menu>();
    for (auto& i : items)
        if (i) m->addChild(i.get());
    return m;
}

Menu::Menu() {
    setPosition(0, 0);
    auto l = std::make_shared<TouchListener>();
    // A touch that began() accepts is kept from listeners below; one it refuses goes on to them.
    l->swallow = true;
    l->onBegan = [this](Touch& t) { return began(t); };
    l->onMoved = [this](Touch& t) { moved(t); };
    l->onEnded = [this](Touch& t) { ended(t); };
    l->onCancelled = [this](Touch& t) { cancelled(t); };
    addTouchListener(l);
}

// An item held at this moment stays selected until the finger next moves or lifts; both handlers
// ask takesTouch() again, so it is released without being activated.
void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
}

bool Menu::takesTouch() const {
    return enabled_ && isRunning() && isShownInTree(this);
}

MenuItem* Menu::itemAt(Vec2 world) const {
    // Bounding boxes of the items are in the menu's space, so the point is brought there once.
    Vec2 local = convertToNodeSpace(world);
    const auto& kids = getChildren();
    // Children are in draw order; the last drawn is on top and is asked first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        // Hidden and disabled items are passed over, so an item beneath one of them can still be
        // hit.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->getBoundingBox().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::began(Touch& t) {
    if (!takesTouch()) return false;
    // A new touch with the tracked id means the tracked one's end was lost: start afresh.
    if (tracking_ && t.id == touchId_) cancelled(t);
    // The hit test comes before the check for a second finger, so a second finger on an empty spot
    // is refused and can reach what lies below.
    MenuItem* item = itemAt(t.location);
    if (!item) return false;
    // A second finger on an item is taken and ignored, so it cannot reach what lies below.
    if (tracking_) return true;
    tracking_ = true;
    touchId_ = t.id;
    selected_ = item;
    item->selected();
    return true;
}

void Menu::moved(Touch& t) {
    if (!tracking_ || t.id != touchId_) return;
    // A menu that was disabled or hidden during the touch counts as having nothing under the
    // finger, which releases the held item. Tracking goes on, so sliding back onto an item presses
    // it again.
    MenuItem* under = takesTouch() ? itemAt(t.location) : nullptr;
    if (under == selected_.get()) return;
    if (selected_) selected_->unselected();
    selected_ = under;
    if (selected_) selected_->selected();
}

void Menu::ended(Touch& t) {
    if (!tracking_ || t.id != touchId_) return;
    // Cleared before the callback: if it takes the menu off the stage, onExit() finds no touch to
    // undo.
    tracking_ = false;
    RefPtr<MenuItem> item = std::move(selected_);
    selected_ = nullptr;
    if (!item) return;
    item->unselected();
    // Only an item still under the finger, in a menu still taking touches, is pressed.
    if (takesTouch() && itemAt(t.location) == item.get()) {
        RefPtr<Menu> self(this);
        item->activate();
    }
}

void Menu::onExit() {
    Layer::onExit();
    tracking_ = false;
    if (selected_) selected_->unselected();
    selected_ = nullptr;
}

// Ends the tracked touch without activating anything. began() also uses it to drop a touch whose
// end was lost.
void Menu::cancelled(Touch& t) {
    if (!tracking_ || t.id != touchId_) return;
    tracking_ = false;
    if (selected_) selected_->unselected();
    selected_ = nullptr;
}

}  // namespace px
