/*
 * Writes a world's state as JSON: a Snapshotter collects the clock, statics, new log lines,
 * objects and service data, and object_json does one object. The only thing carried from one
 * snapshot to the next is the number of the last log line covered.
 */
#include "engine/scene/snapshot.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/scene/data_json.h"

namespace cs {

nlohmann::json object_json(const SceneObject& o) {
    nlohmann::json j;
    j["id"] = o.serial();
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["shown"] = o.shown();
    j["position"] = to_json(FieldTraits<Vec3>::write(o.position()));
    j["rotation"] = to_json(FieldTraits<Quat>::write(o.rotation()));
    // The parent is given by its serial, which matches the "id" of another entry; a root has null.
    j["parent"] = o.parent() ? nlohmann::json(o.parent()->serial()) : nlohmann::json(nullptr);
    nlohmann::json behaviours = nlohmann::json::array();
    for (const auto& c : o.components()) {
        const TypeInfo* t = c->type();
        // Without type information there is neither a name nor a field list to write.
        if (!t) continue;
        nlohmann::json b;
        b["type"] = t->name;
        b["enabled"] = c->enabled();
        for (const auto& f : t->fields) b[f.name] = to_json(f.write(*c));
        behaviours.push_back(std::move(b));
    }
    j["behaviours"] = std::move(behaviours);
    return j;
}

Snapshotter::Snapshotter() : log_seen_(Log::written()) {}

nlohmann::json Snapshotter::take(const World& world) {
    nlohmann::json j;
    const Time& t = world.time();
    j["frame"] = t.frame;
    j["time"] = t.time;
    j["real"] = t.real;
    j["time_scale"] = t.time_scale;
    j["scene"] = world.scene_name();
    nlohmann::json statics = nlohmann::json::object();
    for (const auto& s : TypeRegistry::global().statics()) statics[s.name] = to_json(s.read());
    j["statics"] = std::move(statics);

    // Lines are numbered, so trimming the bounded in-memory log loses none unnoticed: every line
    // written since the previous snapshot is here, or counted as dropped.
    nlohmann::json log = nlohmann::json::array();
    for (const LogLine& l : Log::lines())
        if (l.number > log_seen_) log.push_back((l.level == LogLevel::error ? "error: " : "") + l.text);
    if (uint64_t trimmed = Log::trimmed_through(); trimmed > log_seen_) j["log_dropped"] = trimmed - log_seen_;
    log_seen_ = Log::written();
    j["log"] = std::move(log);

    nlohmann::json objects = nlohmann::json::array();
    for (const SceneObject* o : world.objects()) objects.push_back(object_json(*o));
    j["objects"] = std::move(objects);
    Data extra = Data::object();
    for (const auto& s : world.services()) s->snapshot(extra);
    // Service data joins the top level last, so a key equal to one set above replaces it.
    for (const auto& [key, value] : extra.members()) j[key] = to_json(value);
    return j;
}

}  // namespace cs
