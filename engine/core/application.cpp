/*
 * Holds the process-wide application pointer and drawing-surface attributes. Constructing an
 * application makes it the current one, replacing an earlier one; links go to the current engine's
 * services.
 */
#include "engine/core/application.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {
Application* g_instance = nullptr;
GLContextAttrs g_attrs;
}  // namespace

Application::Application() { g_instance = this; }
Application::~Application() {
    // An application that a later one replaced must not clear its successor's pointer.
    if (g_instance == this) g_instance = nullptr;
}

bool Application::openURL(const std::string& url) {
    Engine* e = Engine::current();
    if (!e) return false;
    return e->services().openURL(url);
}

Application* Application::getInstance() { return g_instance; }
void Application::setGLContextAttrs(const GLContextAttrs& attrs) { g_attrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return g_attrs; }

}  // namespace engine
