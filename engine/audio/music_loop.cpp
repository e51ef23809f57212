/*
 * Starts a component's track through the world's Audio service, which ignores a repeat of the
 * current track.
 */
#include "engine/audio/music_loop.h"

#include "engine/audio/audio.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace cs {

void MusicLoop::start() { world().service<Audio>().play_music(track); }

void register_audio_types() { TypeRegistry::global().add<MusicLoop>("MusicLoop").option("track", &MusicLoop::track); }

}  // namespace cs
