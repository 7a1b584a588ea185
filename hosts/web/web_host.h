// The game's calls to its host, answered by the page (hosts/web/host.js): every static method
// the game asks for goes to the page by name; the page says whether it has it.
#pragma once
#include "engine/platform/host.h"

class WebHost : public px::Host {
  public:
    bool callStaticVoid(const std::string& className, const std::string& method,
                        const std::string& signature,
                        const std::vector<std::string>& args) override;
};
