#pragma once
// The analytics backend the game runs with here: once collection is on, each event is appended
// as one JSON line to "analytics.jsonl" in the data directory (kept in memory only when the run
// has no data directory). Events logged while collection is off are dropped.
//
//   {"event":"ad_impression","parameters":[["ad_platform","..."],["value",0.002],...]}

#include <string>
#include <vector>

#include "engine/sdk/analytics.h"

namespace cs {

class LocalAnalytics : public Analytics {
public:
    struct Event {
        std::string name;
        std::vector<EventParameter> parameters;
    };
    static constexpr const char* kFileName = "analytics.jsonl";

    explicit LocalAnalytics(World& world);

    // The status the next dependency checks report (available unless set otherwise).
    void set_dependency_status(DependencyStatus status) { status_ = status; }

    void check_dependencies(std::function<void(DependencyStatus)> done) override;
    void set_collection_enabled(bool enabled) override { enabled_ = enabled; }
    bool collection_enabled() const override { return enabled_; }
    void log_event(const std::string& name) override { log_event(name, {}); }
    void log_event(const std::string& name, const std::vector<EventParameter>& parameters) override;

    // The events collected so far, oldest first.
    const std::vector<Event>& events() const { return events_; }
    // Where events are written; empty without a data directory.
    std::string file_path() const;

    void begin_frame() override;

private:
    struct Check {
        uint64_t frame;
        std::function<void(DependencyStatus)> done;
    };
    World& world_;
    DependencyStatus status_ = DependencyStatus::available;
    bool enabled_ = false;
    std::vector<Event> events_;
    std::vector<Check> checks_;
};

}  // namespace cs
