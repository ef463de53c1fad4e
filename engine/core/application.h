// The application base: the lifecycle callbacks the platform calls, and the
// application singleton.
//
// initGLContextAttrs() states what the game's drawing surface needs; the
// platform calls it and reads the attributes when it makes the surface (a
// platform that draws without OpenGL may ignore them).
#pragma once

#include <string>

namespace engine {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void initGLContextAttrs() {}

    // Hands a link to the platform; false when it cannot be opened.
    virtual bool openURL(const std::string& url);

    static Application* getInstance();
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();
};

}  // namespace engine
