#pragma once
// A scene's music: on start, the named loop plays (or goes on, when the previous scene had the
// same one).

#include <string>

#include "engine/core/behaviour.h"

namespace cs {

class MusicLoop : public Behaviour {
public:
    std::string track;  // sound name; empty stops the music

    void start() override;
};

// Registers the audio module's components.
void register_audio_types();

}  // namespace cs
