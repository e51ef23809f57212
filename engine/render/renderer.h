#pragma once
// The renderer service: draws the world once a frame. Two implementations: the window renderer
// (a desktop window with an OpenGL 3.3 core context, fed by live input) and the null renderer of
// headless runs, which draws nothing but counts frames the same way.
//
// The renderer draws the 3D scene in render() and the interface (widgets, GUI pass boxes,
// cursor) in after_gui(), then shows the frame.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace cs {

class Renderer : public Service {
public:
    // Frames drawn (or, headless, passed through) so far.
    uint64_t frames() const { return frames_; }
    // Whether frames go to a window on a display.
    virtual bool has_window() const { return false; }
    // Takes the window's events into the input service and the screen size; false once the
    // window was asked to close.
    virtual bool poll_events() { return true; }
    // Writes the next shown frame to a PNG file. Without a window: false with an error line.
    virtual void request_screenshot(const std::string& path);
    // After a requested screenshot's frame: whether the file was written.
    virtual bool screenshot_written() const { return false; }
    // Whether the display waits for vertical sync (otherwise the caller caps the frame rate).
    virtual bool vsync() const { return false; }

protected:
    uint64_t frames_ = 0;
};

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(World&) {}
    void after_gui() override { ++frames_; }
};

struct WindowOptions {
    std::string title = "Castle Siege";
    Vec2 size{1280, 720};  // window points
    bool vsync = true;
    bool resizable = true;
    std::string sprite_dir;  // interface images: <sprite_dir>/<sprite name>.png
};

// Opens a window and its GL context and makes the window renderer; nullptr with `error` set to
// one line when there is no display or no suitable context.
std::unique_ptr<Renderer> make_window_renderer(World& world, const WindowOptions& options, std::string& error);

// Puts the renderer into the world as its Renderer service.
void install_renderer(World& world, std::unique_ptr<Renderer> renderer);

}  // namespace cs
