#include "app/sdl_assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <memory>
#include <string>

namespace trap::sdl {

namespace {

// The libraries for the length of one check; each decode opens and frees its file.
class Decoding {
public:
    Decoding() {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        // The check plays nothing: the dummy driver decodes into the device format without a device.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        mixer_ = audio_ && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
    }
    ~Decoding() {
        if (mixer_) Mix_CloseAudio();
        if (audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        IMG_Quit();
        SDL_Quit();
    }
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;

    std::string decode(AssetKind kind, const std::string& path) const {
        if (kind == AssetKind::Image) return image(path);
        if (kind == AssetKind::Sound && mixer_) return sound(path);
        return readableAsset(kind, path);
    }

private:
    static std::string image(const std::string& path) {
        // The header check first: it says what a file that is no image at all is.
        if (std::string why = readableAsset(AssetKind::Image, path); !why.empty()) return why;
        SDL_Surface* surface = IMG_Load(path.c_str());
        if (surface == nullptr) return "the image " + path + " does not decode: " + IMG_GetError();
        SDL_FreeSurface(surface);
        return {};
    }
    static std::string sound(const std::string& path) {
        if (std::string why = readableAsset(AssetKind::Sound, path); !why.empty()) return why;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (chunk == nullptr) return "the sound " + path + " does not decode: " + Mix_GetError();
        Mix_FreeChunk(chunk);
        return {};
    }

    bool audio_ = false;
    bool mixer_ = false;
};

}  // namespace

AssetDecoder assetDecoder() {
    // Started at the first file, so a campaign without images or sounds starts nothing.
    auto decoding = std::make_shared<std::unique_ptr<Decoding>>();
    return [decoding](AssetKind kind, const std::string& path) {
        if (!*decoding) *decoding = std::make_unique<Decoding>();
        return (*decoding)->decode(kind, path);
    };
}

}  // namespace trap::sdl
