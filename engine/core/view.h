// The design canvas that layers fill, set by the director.
#pragma once
#include "engine/core/geometry.h"

namespace px {

// Visible size of the design canvas (1920 x 1280 until the director says otherwise).
Size visibleDesignSize();
void setVisibleDesignSize(Size s);

}  // namespace px
