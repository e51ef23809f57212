#include "engine/audio/device_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace cs {

namespace {

// Owns the loaded chunks and the current music. Its music_ is the mixer's handle, apart from the
// base's private track name of the same name.
class DeviceAudio : public Audio {
public:
    // Virtual calls from this constructor already reach this class's apply_volumes, which the base
    // constructor could not do.
    DeviceAudio(World& world, std::string dir) : Audio(world), dir_(std::move(dir)) { apply_volumes(); }
    ~DeviceAudio() override {
        // Playback stops before the sounds are freed, and they are freed before the mixer closes.
        // Quitting the subsystem matches the start in make_device_audio.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        for (auto& [name, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool has_device() const override { return true; }

protected:
    void start_effect(const std::string& sound) override {
        auto it = chunks_.find(sound);
        if (it == chunks_.end()) {
            std::string path = file_of(sound);
            Mix_Chunk* c = Mix_LoadWAV(path.c_str());
            if (!c) Log::errorf("audio: cannot load the sound \"{}\" ({}): {}", sound, path, Mix_GetError());
            // A failed load is stored too, as null, so the file is tried and the error logged only
            // once per name.
            it = chunks_.emplace(sound, c).first;
        }
        if (it->second) Mix_PlayChannel(-1, it->second, 0);  // no free channel: the effect is dropped
    }
    void start_music(const std::string& track) override {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        // Cleared at once, so that an empty track or a failed load leaves no freed pointer for the
        // destructor or the next call to free again.
        music_ = nullptr;
        if (track.empty()) return;
        std::string path = file_of(track);
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) {
            Log::errorf("audio: cannot load the music \"{}\" ({}): {}", track, path, Mix_GetError());
            return;
        }
        // The -1 repeats the track until it is halted.
        Mix_PlayMusic(music_, -1);
    }
    void apply_volumes() override {
        // Rounds to the nearest mixer step: with a maximum of 128, 0.7 gives 89.6, plus 0.5 is
        // 90.1, so 90. Mute sends 0 but leaves the stored volumes alone, so unmuting brings them
        // back.
        auto level = [&](float v) { return muted_ ? 0 : static_cast<int>(v * MIX_MAX_VOLUME + 0.5f); };
        Mix_Volume(-1, level(effects_volume_));
        Mix_VolumeMusic(level(music_volume_));
    }

private:
    std::string file_of(const std::string& name) const { return (std::filesystem::path(dir_) / (name + ".wav")).string(); }
    std::string dir_;
    std::map<std::string, Mix_Chunk*> chunks_;
    Mix_Music* music_ = nullptr;
};

constexpr int kRate = 22050;
constexpr int kChannels = 16;  // effects at once

}  // namespace

std::unique_ptr<Audio> make_device_audio(World& world, const std::string& sound_dir, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = fmt::format("no audio device ({}); playing no sound", SDL_GetError());
        return nullptr;
    }
    // SDL's stand-in drivers play into nothing or into a file: no device to speak of.
    if (std::string d = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : ""; d.empty() || d == "dummy" || d == "disk") {
        error = "no audio device; playing no sound";
        // From here on each failing exit must undo the subsystem start; after success the
        // service's destructor does it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        error = fmt::format("no audio device ({}); playing no sound", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Must come before the service is made, because its constructor sets the volume of the
    // channels that exist then.
    Mix_AllocateChannels(kChannels);
    return std::make_unique<DeviceAudio>(world, sound_dir);
}

// Registered under the base type, so code that asks the world for Audio gets this one.
void install_audio(World& world, std::unique_ptr<Audio> audio) { world.set_service<Audio>(std::move(audio)); }

}  // namespace cs
