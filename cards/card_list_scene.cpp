#include "cards/card_list_scene.h"

// STUB until the album lands: an empty layer that knows its mode.
px::RefPtr<CardListScene> CardListScene::createLayer(int mode) {
    auto layer = px::make<CardListScene>();
    if (!layer->init(mode)) return nullptr;
    return layer;
}

bool CardListScene::init(int mode) {
    albumMode = mode;
    return true;
}
