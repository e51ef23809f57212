#pragma once
// Whether the application is in the foreground, followed from the window's events: minimising,
// hiding or leaving the window, and a phone sending the app to the background, pause it;
// restoring, showing or returning to it resumes it. Each change reaches the world's behaviours
// once (a restore and the focus that follows it are one return).

union SDL_Event;

namespace cs {

class World;

class ApplicationFocus {
public:
    // Takes one event; true when it paused or resumed the application.
    bool feed(const SDL_Event& event, World& world);
    bool paused() const { return paused_; }

private:
    bool paused_ = false;
};

}  // namespace cs
