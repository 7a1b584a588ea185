// The parent gate: a multiplication question for grown-ups.
#pragma once
#include <string>

#include "engine/core/sprite.h"

// Told by the gate how it ended.
class CheckDelegate {
  public:
    virtual ~CheckDelegate() = default;
    virtual void checkSuccess() = 0;
    virtual void checkLayerRemoved() = 0;
};

class CheckLayer : public px::Layer {
  public:
    static px::RefPtr<CheckLayer> create();
    std::string typeName() const override { return "CheckLayer"; }
    void setDelegate(CheckDelegate* d) { delegate_ = d; }

  private:
    bool init();
    CheckDelegate* delegate_ = nullptr;
};
