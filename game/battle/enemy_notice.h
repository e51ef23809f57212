#pragma once
// The first time a kind of enemy comes onto the field in a run, a short notice names it ("New
// enemy: Orc archer - shoots from afar"). Kinds are told apart by their units' object names (the
// template's); the kinds already met are kept for the whole run, across battles.

#include <set>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/field_traits.h"
#include "engine/core/object_ref.h"

namespace cs {

class EnemyNotice : public Behaviour {
public:
    // What the notice says of one kind; a kind without one is named by its object name.
    struct Introduction {
        std::string type;  // the units' object name, e.g. "OrcArcher"
        std::string text;  // e.g. "Orc archer - shoots from afar"
        static void describe(RecordFields<Introduction>& f) {
            f.field("type", &Introduction::type).field("text", &Introduction::text);
        }
    };

    // ---- settings ----
    ObjectRef notice;  // a label, hidden until a new kind comes
    ObjectRef covers;  // optional: what the notice stands in for while it shows (the wave counter)
    std::vector<Introduction> introductions;
    std::string prefix;  // "New enemy: "
    float seconds = 4;   // real seconds the notice stays (the tutorial slows the game)

    // The kinds met so far in this run.
    static std::set<std::string> met;

    void start() override;
    void update() override;

    // The notice's text for a kind.
    std::string text_for(const std::string& type) const;

private:
    Routine show(std::string text);
    int shown_ = 0;  // notices started, so that only the latest hides its text
    // The enemies as last looked at: while the tag's list, the objects' names and the kinds met
    // stay the same, there is no new kind among them.
    uint64_t looked_tag_ = 0, looked_structure_ = 0;
    size_t looked_met_ = static_cast<size_t>(-1);
};

}  // namespace cs
