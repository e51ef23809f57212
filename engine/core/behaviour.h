#pragma once
// A behaviour: game logic on a scene object, run by the frame loop.
//
// Per frame, in this order: start-up of behaviours not yet started (lower start order first,
// then creation order), fixed physics steps with trigger contacts, update(), due routines and
// delayed calls, late_update(), drawing and on_gui(), then the frame's destructions.

#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"

namespace cs {

class Behaviour : public Component {
public:
    // A behaviour that does not override a per-frame hook leaves that pass's list: the hook's
    // own body notes it on its first call.
    virtual void start() {}
    virtual void update() { skip_passes_ |= kSkipUpdate; }
    virtual void late_update() { skip_passes_ |= kSkipLateUpdate; }
    virtual void on_gui() { skip_passes_ |= kSkipGui; }
    // A trigger collider on this object began touching `other`.
    virtual void on_trigger_enter(SceneObject& /*other*/) {}
    virtual void on_application_pause(bool /*paused*/) {}

    bool started() const { return started_; }

    // Starts a timed routine owned by this behaviour; it runs up to its first wait at once.
    void start_routine(Routine routine);
    // Ends every routine this behaviour started.
    void stop_all_routines();

    // Calls the registered operation `operation` on this behaviour after `delay` seconds of game
    // time, and then every `repeat` seconds when repeat > 0.
    void invoke(const std::string& operation, float delay, float repeat = 0);
    void cancel_invoke(const std::string& operation = {});
    bool is_invoking(const std::string& operation) const;

    // Calls a registered operation by name; logs one error line when there is none such.
    bool call(const std::string& operation, const Value& arg = {});

    // Frame time in game time.
    float delta_time() const;

private:
    friend class World;
    static constexpr unsigned kSkipUpdate = 1, kSkipLateUpdate = 2, kSkipGui = 4;
    unsigned skip_passes_ = 0;
    bool started_ = false;
    bool start_queued_ = false;
};

}  // namespace cs
