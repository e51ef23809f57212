/*
 * Polls the spawner each frame and rebuilds the label from one of three texts, holding no state of
 * its own.
 */
#include "game/battle/wave_counter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/battle/enemy_spawner.h"

namespace cs {

namespace {
std::string fill(std::string text, int wave, int seconds) {
    // Repeats until no placeholder is left; this ends because the inserted digits cannot form a
    // new one.
    for (auto [key, value] : {std::pair<const char*, int>{"{wave}", wave}, {"{seconds}", seconds}})
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, std::string(key).size(), std::to_string(value));
    return text;
}
}  // namespace

void WaveCounter::update() {
    auto* label = object().get_component<UiLabel>();
    if (!label) return;
    EnemySpawner* s = EnemySpawner::Instance.get();
    if (!s || !s->enabled()) {
        label->text.clear();
        return;
    }
    const float now = static_cast<float>(world().time().time);
    // Rounded up, so 2.1 s left reads 3 and 0 appears only when the time is reached; an overdue
    // time is held at 0.
    const int seconds = static_cast<int>(std::ceil(std::max(0.0f, s->nextWaveAt - now)));
    // Tested first because nextWaveAt is also -1 before the spawner has started, which would
    // otherwise look like a wave coming in.
    if (s->wavesStarted == 0) label->text = fill(first, 0, seconds);
    else if (s->nextWaveAt >= 0) label->text = fill(waiting, s->wavesStarted, seconds);
    else label->text = fill(coming, s->wavesStarted, 0);
}

}  // namespace cs
