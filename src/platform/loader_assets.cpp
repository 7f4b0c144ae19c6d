// Files that level data names: where each kind lives in the campaign, the confinement that keeps
// every name inside it (no absolute paths, no ".." or symbolic link leading out), and the check
// that a file really holds an image or a sound the window can use, read from its header.
#include <cstdint>
#include <fstream>
#include <iterator>

#include "platform/loader_passes.h"

namespace trap {

namespace loading {

// Borrowed pointer, separate for each thread. While it is null, Builder::checkFiles still confines
// paths but skips preset names, sprite existence and file contents.
thread_local const AssetDecoder* tCheckAssets = nullptr;

}  // namespace loading

namespace {

namespace fs = std::filesystem;

// Where each kind of file lives, and what a message calls it.
struct AssetKindInfo {
    AssetKind kind;
    const char* what;
    const char* folder;  // relative to the campaign folder; "" = the folder itself
    bool keptInFolder;   // must stay inside `folder`, not just inside the campaign
};
// assetPath indexes this table by the enum's number and does not compare `kind`, so the rows must
// stay in the order of the AssetKind values.
constexpr AssetKindInfo kAssetKinds[] = {
    {AssetKind::Scene, "a scene file", "", false},
    {AssetKind::Template, "a template file", "templates", true},
    {AssetKind::Image, "an image file", "", false},
    {AssetKind::Sound, "a sound clip", "sounds", false},
    {AssetKind::Sprite, "a sprite file", "sprites", true},
};

// Compares text without touching the disk, so both paths must already be normalized. The root
// itself counts as inside, since its relative path is "."; an empty result means the two cannot be
// related.
bool inside(const fs::path& path, const fs::path& root) {
    const fs::path rel = path.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

// Yields 0 past the end, which readablePng then reports as zero size. The casts stop a byte such
// as 0xff from being sign-extended over the higher bits.
std::uint32_t bigEndian32(const std::string& b, std::size_t at) {
    if (at + 4 > b.size()) return 0;
    return (std::uint32_t(static_cast<unsigned char>(b[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) |
           std::uint32_t(static_cast<unsigned char>(b[at + 3]));
}
// Starts at the highest byte: 44 AC 00 00 gives 0xAC44, or 44100. Bytes past the end count as 0,
// so a cut-off header reads as zero channels or rate.
std::uint32_t littleEndian(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | (at + static_cast<std::size_t>(i) < b.size()
                            ? static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)])
                            : 0u);
    return v;
}

std::string readablePng(const std::string& b) {
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk; its type sits at 12, the width
    // at 16 and the height at 20.
    if (b.size() < 33 || b.compare(12, 4, "IHDR") != 0) return "a PNG file without its IHDR header";
    if (bigEndian32(b, 16) == 0 || bigEndian32(b, 20) == 0) return "a PNG image of zero size";
    if (b.find("IDAT", 33) == std::string::npos) return "a PNG file without image data (no IDAT chunk)";
    return {};
}

std::string readableWav(const std::string& b) {
    if (b.size() < 12 || b.compare(8, 4, "WAVE") != 0) return "a RIFF file that is not WAVE audio";
    bool format = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = littleEndian(b, at + 4, 4);
        if (id == "fmt ") {
            const std::uint32_t code = littleEndian(b, at + 8, 2), channels = littleEndian(b, at + 10, 2),
                                rate = littleEndian(b, at + 12, 4);
            if (channels == 0 || rate == 0) return "a WAVE file with no channels or no sample rate";
            if (code != 1 && code != 3 && code != 0xfffe && code != 2 && code != 0x11)
                return "a WAVE file in an encoding the window cannot play (format " + std::to_string(code) +
                       ")";
            format = true;
        } else if (id == "data") {
            // The walk ends at the first data chunk, so the format must have been seen by then.
            return format ? std::string() : "a WAVE file whose samples come before their format";
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes. A size
        // beyond the end of the file ends the loop.
        at += 8 + static_cast<std::size_t>(size) + (size & 1u);
    }
    return format ? "a WAVE file without samples (no data chunk)" : "a WAVE file without its format chunk";
}

}  // namespace

// Fills either the path or the problem. The file need not exist: a sound "door.wav" in campaign
// "camp" gives "camp/sounds/door.wav".
AssetPath assetPath(const std::string& campaignDir, AssetKind kind, const std::string& name) {
    const AssetKindInfo& info = kAssetKinds[static_cast<std::size_t>(kind)];
    const std::string expected = std::string("expected ") + info.what + " inside the campaign folder" +
                                 (info.keptInFolder ? std::string(" under ") + info.folder + "/" : "");
    // An empty name would resolve to the folder itself, which inside() accepts.
    if (name.empty()) return {"", expected + ", got an empty name"};
    const fs::path rel(name);
    if (rel.has_root_path()) return {"", expected + ", got the absolute path " + loading::inQuotes(name)};
    const fs::path campaign = fs::path(campaignDir.empty() ? "." : campaignDir).lexically_normal();
    const fs::path folder = (campaign / info.folder).lexically_normal();
    // A sound "../music/a.ogg" is allowed because it stays in the campaign, while a template
    // "../a.json" is refused for leaving templates/.
    const fs::path root = info.keptInFolder ? folder : campaign;
    const fs::path full = (folder / rel).lexically_normal();
    if (!inside(full, root))
        return {"", expected + ", got " + loading::inQuotes(name) + ", which leads out of it"};
    // Symbolic links are followed as far as they exist: the file and its folders must stay in.
    std::error_code ec;
    const fs::path realRoot = fs::weakly_canonical(root, ec);
    // Skipped after an error, because a second call would overwrite `ec` and hide the first
    // failure. Any failure here refuses the name.
    const fs::path realFull = ec ? fs::path() : fs::weakly_canonical(full, ec);
    if (ec || !inside(realFull, realRoot))
        return {"", expected + ", got " + loading::inQuotes(name) +
                        ", which leads out of it through a symbolic link"};
    return {full.generic_string(), ""};
}

// An empty result means usable. Scenes, templates and sprites only have to open; images and sounds
// are also recognised by their leading bytes, with a closer look at PNG and WAV.
std::string readableAsset(AssetKind kind, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the file " + path;
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto starts = [&](std::string_view magic) {
        return b.size() >= magic.size() && b.compare(0, magic.size(), magic) == 0;
    };
    if (kind == AssetKind::Image) {
        if (starts("\x89PNG\r\n\x1a\n")) return readablePng(b);
        if (starts("\xff\xd8\xff") || starts("BM") || starts("GIF87a") || starts("GIF89a")) return {};
        return path + " is not an image the window reads (PNG, JPEG, BMP or GIF)";
    }
    if (kind == AssetKind::Sound) {
        if (starts("RIFF")) {
            std::string why = readableWav(b);
            return why.empty() ? why : path + " is " + why;
        }
        // An MP3 without a leading ID3 tag starts with a frame, whose first eleven bits are set:
        // FF FB passes because FB & E0 is E0.
        if (starts("OggS") || starts("fLaC") || starts("ID3") ||
            (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xff &&
             (static_cast<unsigned char>(b[1]) & 0xe0) == 0xe0))
            return {};
        return path + " is not a sound the window plays (WAV, OGG, FLAC or MP3)";
    }
    return {};
}

}  // namespace trap
