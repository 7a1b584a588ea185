// STUB overlays until the gate and the prompt land.
#include "parents/check_layer.h"
#include "parents/share_layer.h"

// The local pointer owns the new layer until init() succeeds, so a false result lets the layer go
// and hands the caller null instead of a half-built gate.
px::RefPtr<CheckLayer> CheckLayer::create() {
    auto layer = px::make<CheckLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}
bool CheckLayer::init() {
    return true;
}

px::RefPtr<ShareLayer> ShareLayer::create() {
    auto layer = px::make<ShareLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}
bool ShareLayer::init() {
    return true;
}
void ShareLayer::checkSuccess() {}
void ShareLayer::checkLayerRemoved() {}
