#include "engine/scene/snapshot.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace cs {

nlohmann::json object_json(const SceneObject& o) {
    nlohmann::json j;
    j["id"] = o.serial();
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["shown"] = o.shown();
    j["position"] = FieldTraits<Vec3>::write(o.position());
    j["rotation"] = FieldTraits<Quat>::write(o.rotation());
    j["parent"] = o.parent() ? nlohmann::json(o.parent()->serial()) : nlohmann::json(nullptr);
    nlohmann::json behaviours = nlohmann::json::array();
    for (const auto& c : o.components()) {
        const TypeInfo* t = c->type();
        if (!t) continue;
        nlohmann::json b;
        b["type"] = t->name;
        b["enabled"] = c->enabled();
        for (const auto& f : t->fields) b[f.name] = f.write(*c);
        behaviours.push_back(std::move(b));
    }
    j["behaviours"] = std::move(behaviours);
    return j;
}

Snapshotter::Snapshotter() : log_seen_(Log::lines().size()) {}

nlohmann::json Snapshotter::take(const World& world) {
    nlohmann::json j;
    const Time& t = world.time();
    j["frame"] = t.frame;
    j["time"] = t.time;
    j["real"] = t.real;
    j["scene"] = world.scene_name();
    nlohmann::json statics = nlohmann::json::object();
    for (const auto& s : TypeRegistry::global().statics()) statics[s.name] = s.read();
    j["statics"] = std::move(statics);

    // The log keeps a bounded number of lines; if it was trimmed, report what is left.
    const auto& lines = Log::lines();
    if (log_seen_ > lines.size()) log_seen_ = 0;
    nlohmann::json log = nlohmann::json::array();
    for (size_t i = log_seen_; i < lines.size(); ++i)
        log.push_back((lines[i].level == LogLevel::error ? "error: " : "") + lines[i].text);
    log_seen_ = lines.size();
    j["log"] = std::move(log);

    nlohmann::json objects = nlohmann::json::array();
    for (const SceneObject* o : world.objects()) objects.push_back(object_json(*o));
    j["objects"] = std::move(objects);
    for (const auto& s : world.services()) s->snapshot(j);
    return j;
}

}  // namespace cs
