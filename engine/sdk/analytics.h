#pragma once
// The analytics interface: a dependency check that completes later with a status, a switch for
// collection, and events by name with an ordered list of named text or number parameters.

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/world.h"

namespace cs {

// What the dependency check found; 0 means everything is available.
enum class DependencyStatus { available = 0, missing = 1, outdated = 2, disabled = 3, failed = 4 };
// "available", "missing", "outdated", "disabled", "failed".
const char* dependency_status_name(DependencyStatus status);

struct EventParameter {
    std::string name;
    std::variant<std::string, double> value;
};

// A world service: installed with World::set_service<Analytics>.
class Analytics : public Service {
public:
    // Checks (and where it can, fixes) what the backend needs; `done` runs on a later frame.
    virtual void check_dependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void set_collection_enabled(bool enabled) = 0;
    virtual bool collection_enabled() const = 0;
    virtual void log_event(const std::string& name) = 0;
    virtual void log_event(const std::string& name, const std::vector<EventParameter>& parameters) = 0;
};

// The world's analytics: the one set with World::set_service<Analytics>, else a local one.
Analytics& analytics(World& world);

}  // namespace cs
