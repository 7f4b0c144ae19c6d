/*
 * Plays sound sources on SDL_mixer channels, taking clips from one table keyed by the source's
 * clip string. Presets are synthesised into that table at construction, while files are loaded
 * into it when first played. A second list ties channels to the sources using them, and the
 * playing flag on each source is updated from it. The audio device must be open before the backend
 * is built, because its constructor decodes presets straight away; its destructor then closes the
 * device.
 */
#include "app/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <map>
#include <vector>

#include "app/sdl_presets.h"
#include "platform/loader.h"
#include "platform/object.h"

namespace trap::sdl {

namespace {

constexpr std::string_view kPresetPrefix = "preset:";

struct ChunkDeleter {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

class MixerSoundBackend : public SoundBackend {
public:
    explicit MixerSoundBackend(std::string campaignDir) : campaignDir_(std::move(campaignDir)) {
        Mix_AllocateChannels(32);
        for (const std::string& name : presetNames()) {
            const auto samples = synthesisePreset(name);
            if (!samples) {
                std::fprintf(stderr, "trapworks: sound preset '%s' has no synthesiser\n", name.c_str());
                continue;
            }
            std::vector<unsigned char> wav = encodeWav(*samples, kPresetSampleRate);
            // The mixer converts the samples into its own buffer, so `wav` may go at the end of
            // this pass; the final 1 makes it close the RWops.
            ChunkPtr chunk(Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1));
            if (!chunk)
                std::fprintf(stderr, "trapworks: sound preset '%.*s': %s\n", int(name.size()), name.data(),
                             Mix_GetError());
            // A preset that failed to decode is stored as null, so playing it later is silent
            // instead of being reported as unknown.
            chunks_[std::string(kPresetPrefix) + std::string(name)] = std::move(chunk);
        }
    }
    ~MixerSoundBackend() override {
        // Order matters: channels stop before their chunks are freed, and chunks are freed while
        // the mixer is still open. Left to member destruction, they would go after Mix_CloseAudio.
        Mix_HaltChannel(-1);
        chunks_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void play(SoundSource& source) override {
        // Playing again restarts the sound, so a source never holds two channels.
        stopChannels(source);
        Mix_Chunk* clip = chunk(source);
        if (clip == nullptr) {
            source.setPlayingFromBackend(false);
            return;
        }
        int channel = Mix_PlayChannel(-1, clip, source.desc().loop ? -1 : 0);
        if (channel < 0) {  // every channel busy: the sound is dropped, as on a real mixer
            source.setPlayingFromBackend(false);
            return;
        }
        // Scales to the mixer's 0 to 128 range: a volume of 0.5 gives 64.
        Mix_Volume(channel, static_cast<int>(source.desc().volume * MIX_MAX_VOLUME));
        // The channel may have finished and been handed out again before update() ran. Its old
        // entry must go, or stopping the earlier source would halt this new sound.
        std::erase_if(playing_, [&](const Playing& p) {
            if (p.channel != channel) return false;
            p.source->setPlayingFromBackend(false);
            return true;
        });
        playing_.push_back({&source, channel, clip});
        source.setPlayingFromBackend(true);
    }

    void stop(SoundSource& source) override {
        stopChannels(source);
        source.setPlayingFromBackend(false);
    }

    void update(float) override {
        std::erase_if(playing_, [](const Playing& p) {
            // The chunk is compared too, since a busy channel alone doesn't prove it still plays
            // this entry's clip.
            if (Mix_Playing(p.channel) && Mix_GetChunk(p.channel) == p.chunk) return false;
            p.source->setPlayingFromBackend(false);
            return true;
        });
    }

    void stopAll() override {
        Mix_HaltChannel(-1);
        for (const Playing& p : playing_) p.source->setPlayingFromBackend(false);
        playing_.clear();
    }

    // Entries hold bare pointers, so one left behind for a destroyed source would be dereferenced
    // by the next update().
    void forget(SoundSource& source) override { stopChannels(source); }

private:
    // Owns nothing: the chunk belongs to `chunks_`.
    struct Playing {
        SoundSource* source;
        int channel;
        Mix_Chunk* chunk;
    };

    // Leaves the playing flag alone; callers set it.
    void stopChannels(SoundSource& source) {
        std::erase_if(playing_, [&](const Playing& p) {
            if (p.source != &source) return false;
            Mix_HaltChannel(p.channel);
            return true;
        });
    }

    Mix_Chunk* chunk(const SoundSource& source) {
        const std::string& clip = source.desc().clip;
        if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second.get();
        ChunkPtr loaded;
        if (clip.starts_with(kPresetPrefix)) {
            std::fprintf(stderr, "trapworks: object '%s', sound '%s': unknown sound preset '%s'\n",
                         source.object().name().c_str(), source.desc().name.c_str(), clip.c_str());
        } else if (clip.empty()) {
            std::fprintf(stderr, "trapworks: object '%s', sound '%s': no clip set\n",
                         source.object().name().c_str(), source.desc().name.c_str());
        } else {
            const AssetPath where = assetPath(campaignDir_, AssetKind::Sound, clip);
            const std::string& path = where.path;
            if (!where.problem.empty())
                std::fprintf(stderr, "trapworks: object '%s', sound '%s': %s\n",
                             source.object().name().c_str(), source.desc().name.c_str(),
                             where.problem.c_str());
            else loaded.reset(Mix_LoadWAV(path.c_str()));
            if (!loaded && where.problem.empty())
                std::fprintf(stderr, "trapworks: object '%s', sound '%s': cannot load %s: %s\n",
                             source.object().name().c_str(), source.desc().name.c_str(), path.c_str(),
                             Mix_GetError());
        }
        // A failed clip stays in the table as null, so it is reported once.
        return (chunks_[clip] = std::move(loaded)).get();
    }

    std::string campaignDir_;
    std::map<std::string, ChunkPtr> chunks_;
    std::vector<Playing> playing_;
};

}  // namespace

std::unique_ptr<SoundBackend> openSoundBackend(const std::string& campaignDir, bool silent) {
    if (!silent && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (Mix_OpenAudio(kPresetSampleRate, MIX_DEFAULT_FORMAT, 2, 1024) == 0)
            return std::make_unique<MixerSoundBackend>(campaignDir);
        // Balances the init above when the mixer won't open; on success the backend's destructor
        // does this.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return std::make_unique<RecordingSoundBackend>();
}

void setMuted(bool muted) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return;
    // Master volume applies on top of channel volumes, so unmuting restores each sound's own
    // level.
    Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

}  // namespace trap::sdl
