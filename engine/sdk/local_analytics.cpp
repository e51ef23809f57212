/*
 * Stores events in events_ and, when file_path() gives a path, appends them to that file as well.
 * Dependency checks wait in checks_ until begin_frame() answers them with the status_ held at that
 * moment. analytics() installs this backend on first use if the world has none, and collection
 * must be switched on before log_event() keeps anything.
 */
#include "engine/sdk/local_analytics.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace cs {

const char* dependency_status_name(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::available: return "available";
        case DependencyStatus::missing: return "missing";
        case DependencyStatus::outdated: return "outdated";
        case DependencyStatus::disabled: return "disabled";
        case DependencyStatus::failed: return "failed";
    }
    return "unknown";
}

Analytics& analytics(World& world) {
    if (auto* s = world.find_service<Analytics>()) return *s;
    world.set_service<Analytics>(std::make_unique<LocalAnalytics>(world));
    return *world.find_service<Analytics>();
}

LocalAnalytics::LocalAnalytics(World& world) : world_(world) {}

std::string LocalAnalytics::file_path() const {
    auto* app = world_.find_service<Application>();
    if (!app || app->data_dir().empty()) return {};
    return (std::filesystem::path(app->data_dir()) / kFileName).string();
}

void LocalAnalytics::check_dependencies(std::function<void(DependencyStatus)> done) {
    checks_.push_back({world_.time().frame, std::move(done)});
}

void LocalAnalytics::begin_frame() {
    uint64_t frame = world_.time().frame;
    // Moved out before any callback runs, so `done` may queue another check. One asked for in
    // frame 7 stays queued during frame 7 and is answered in frame 8.
    std::vector<Check> due;
    std::erase_if(checks_, [&](Check& c) {
        if (c.frame >= frame) return false;
        due.push_back(std::move(c));
        return true;
    });
    for (auto& c : due) c.done(status_);
}

void LocalAnalytics::log_event(const std::string& name, const std::vector<EventParameter>& parameters) {
    if (!enabled_) return;
    events_.push_back({name, parameters});
    std::string path = file_path();
    if (path.empty()) return;
    // An array of pairs keeps the parameters' order and any repeated names; a JSON object here
    // would sort and merge them.
    nlohmann::json params = nlohmann::json::array();
    for (const auto& p : parameters)
        std::visit([&](const auto& v) { params.push_back(nlohmann::json::array({p.name, v})); }, p.value);
    nlohmann::json line = {{"event", name}, {"parameters", params}};
    // With an error code a failed creation does not throw; it shows up as the failed open below.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::app);
    if (!out) {
        Log::errorf("analytics: cannot write to {}", path);
        return;
    }
    // Invalid UTF-8 is replaced, where the default handler would throw.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace cs
