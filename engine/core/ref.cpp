#include "engine/core/ref.h"

namespace px::detail {

void WeakControl::drop() {
    if (--holders == 0) delete this;
}

}  // namespace px::detail

namespace px {

Ref::~Ref() {
    expireWeakRefs();
}

}  // namespace px
