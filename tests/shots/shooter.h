// The setup the screenshot programs share: a headless GL context (EGL's surfaceless
// platform), a renderer, and shots that write DIR/NAME.png of a scene and print the file, or
// say on standard error why they could not. For looking at the game, not for checking it.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/render/egl_surfaceless_context.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/screenshot.h"

namespace px::shots {

// The asset pack the build generated: PEBBLOX_BUILD_DIR/assets, else ./assets.
inline std::filesystem::path buildPack() {
    const char* build = std::getenv("PEBBLOX_BUILD_DIR");
    return (build ? std::filesystem::path(build) : std::filesystem::current_path()) / "assets";
}

class Shooter {
  public:
    // `tool` prefixes every message; `dir` is made when missing.
    Shooter(std::string tool, std::filesystem::path dir)
        : tool_(std::move(tool)), dir_(std::move(dir)) {
        std::error_code made;
        std::filesystem::create_directories(dir_, made);
        context_ = EglSurfacelessContext::create(&error_);
        if (!context_) return;
        renderer_ = std::make_unique<GlesRenderer>();
        if (!renderer_->ok()) error_ = renderer_->error();
    }

    // Whether there is a GL context here at all (no context: nothing to draw with).
    bool hasContext() const { return context_ != nullptr; }
    bool ok() const { return context_ && renderer_ && renderer_->ok(); }
    // Why ok() is false.
    const std::string& error() const { return error_; }

    // Draws `scene` at width x height into DIR/NAME.png. False (said and counted) on failure.
    bool shot(Node& scene, int width, int height, const std::string& name) {
        const std::string file = (dir_ / (name + ".png")).string();
        std::string why = "no renderer";
        if (ok() && writeScreenshot(*renderer_, scene, width, height, file, &why)) {
            std::printf("%s\n", file.c_str());
            return true;
        }
        std::fprintf(stderr, "%s: %s: %s\n", tool_.c_str(), file.c_str(), why.c_str());
        ++failures_;
        return false;
    }

    int failures() const { return failures_; }

  private:
    std::string tool_;
    std::filesystem::path dir_;
    std::string error_;
    std::unique_ptr<EglSurfacelessContext> context_;
    std::unique_ptr<GlesRenderer> renderer_;
    int failures_ = 0;
};

// Made for a program: says why and returns false when there is nothing to draw with.
inline bool ready(const Shooter& s, const char* tool) {
    if (s.ok()) return true;
    std::fprintf(stderr, "%s: %s\n", tool, s.error().c_str());
    return false;
}

}  // namespace px::shots
