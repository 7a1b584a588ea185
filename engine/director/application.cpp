/*
 * Keeps the process-wide pointer to the newest application and the shared context attributes.
 */
#include "engine/director/application.h"

namespace px {

namespace {
Application* gRunning = nullptr;
GLContextAttrs gAttrs;
}  // namespace

Application::Application() {
    gRunning = this;
}

Application::~Application() {
    // Destroying an older application must leave a newer one registered.
    if (gRunning == this) gRunning = nullptr;
}

Application* Application::getInstance() {
    return gRunning;
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) {
    gAttrs = attrs;
}

GLContextAttrs Application::getGLContextAttrs() {
    return gAttrs;
}

}  // namespace px
