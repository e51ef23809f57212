#pragma once
// The sound service on the machine's audio device (SDL_mixer, private to this module).

#include <memory>
#include <string>

#include "engine/audio/audio.h"

namespace cs {

// Opens the audio device and makes the service that plays "<sound_dir>/<name>.wav"; nullptr
// with `error` set to one line when there is no device.
std::unique_ptr<Audio> make_device_audio(World& world, const std::string& sound_dir, std::string& error);

// Puts the sound service into the world (before anything asks for the silent one).
void install_audio(World& world, std::unique_ptr<Audio> audio);

}  // namespace cs
