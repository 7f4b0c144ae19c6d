/*
 * Turns sprite JSON into Sprite values and picks the frame to show at a given moment. Loading goes
 * from a folder or a name to text, to JSON and then to SpriteReader, and what is found wrong is
 * added to the caller's problem list. The reader works in a fixed order because later parts refer
 * to earlier ones: frames need the size and palette, while animations and the tile need the frame
 * names. Those names become frame indexes on loading, so spriteFrame only has to choose an
 * animation and a step in it.
 */
#include "platform/sprite.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/animator.h"
#include "platform/level_json.h"
#include "platform/loader.h"

namespace trap {

using nlohmann::json;

namespace {

// Bounds a frame to 256 * 256 = 65536 pixels, so width * height in readFrames fits an int easily.
constexpr int kMaxSide = 256;

// Red goes in the top byte and alpha in the lowest. Channels are clamped first, so none can spill
// into its neighbour. For example (1, 0.5, 0, 1) gives 255, 128 (127.5 rounds up), 0 and 255,
// packed as 0xFF8000FF.
std::uint32_t packed(Color c) {
    auto channel = [](float f) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
    };
    return channel(c.r) << 24 | channel(c.g) << 16 | channel(c.b) << 8 | channel(c.a);
}

// Reads one document. It keeps a reference to the problem list, which must outlive it, and places
// each problem below root_, the file itself.
class SpriteReader {
public:
    SpriteReader(const std::string& file, Problems& p) : root_{file, ""}, p_(p) {}

    std::optional<Sprite> read(const json& doc, const std::string& name) {
        if (!doc.is_object()) {
            addProblem(p_, root_, "expected a sprite object, got " + describeJson(doc));
            return std::nullopt;
        }
        bool ok =
            checkKeys(doc, root_, p_, "a sprite file", {"size", "palette", "frames", "animations", "tile"});
        Sprite s;
        s.name = name;
        // The call stands before "&& ok" so it runs even after an earlier failure: one pass
        // reports bad keys, a bad size and a bad palette together.
        ok = readSize(doc, s) && ok;
        std::map<char, std::uint32_t> palette;
        ok = readPalette(doc, palette) && ok;
        // From here on a failure ends the reading, since checking rows without a valid size and
        // palette, or animations without all the frames, would only report follow-on errors.
        if (ok) ok = readFrames(doc, palette, s);
        if (ok) ok = readAnimations(doc, s);
        if (ok && doc.contains("tile")) ok = readTile(doc["tile"], s);
        if (!ok) return std::nullopt;
        return s;
    }

private:
    // Checks that a key is present and of the right JSON type, the type test being passed as a
    // pointer to a json member function. A missing key is reported at the file's root, as it has
    // no place of its own; a wrong type is reported at the key.
    bool require(const json& doc, const char* key, bool (json::*is)() const, const char* what) {
        if (!doc.contains(key)) {
            addProblem(p_, root_, std::string("expected \"") + key + "\", " + what);
            return false;
        }
        if (!(doc[key].*is)()) {
            addProblem(p_, root_ / key, std::string("expected ") + what + ", got " + describeJson(doc[key]));
            return false;
        }
        return true;
    }

    bool readSize(const json& doc, Sprite& s) {
        const char* what = "the frame size [width, height] in pixels, 1 to 256 each";
        if (!require(doc, "size", &json::is_array, what)) return false;
        const json& v = doc["size"];
        // The length is tested before the elements are touched. A number written with a fraction,
        // such as 16.0, is not an integer to the JSON library and is refused.
        bool good = v.size() == 2 && v[0].is_number_integer() && v[1].is_number_integer();
        if (good) {
            s.width = v[0].get<int>();
            s.height = v[1].get<int>();
            good = s.width >= 1 && s.width <= kMaxSide && s.height >= 1 && s.height <= kMaxSide;
        }
        if (!good) addProblem(p_, root_ / "size", std::string("expected ") + what + ", got " + v.dump());
        return good;
    }

    bool readPalette(const json& doc, std::map<char, std::uint32_t>& palette) {
        // Entered before the file's own entries, so a "." in the palette overwrites it.
        palette['.'] = 0;  // always transparent unless the palette says otherwise
        if (!require(doc, "palette", &json::is_object, "a palette object: one character to a colour"))
            return false;
        bool ok = true;
        for (auto it = doc["palette"].begin(); it != doc["palette"].end(); ++it) {
            const JsonPlace at = root_ / "palette" / it.key();
            const std::string& key = it.key();
            // Allows '!' to '~', so a space is refused, and so is a character of several UTF-8
            // bytes such as "é". Each key is therefore one byte, which lets readFrames treat one
            // byte of a row as one pixel.
            if (key.size() != 1 || static_cast<unsigned char>(key[0]) < 0x21 ||
                static_cast<unsigned char>(key[0]) > 0x7e) {
                addProblem(p_, at,
                           "expected a single visible ASCII character as a palette key, got \"" + key + "\"");
                ok = false;
                continue;
            }
            if (it->is_null()) {
                // Zero is alpha 0 in the packed form.
                palette[key[0]] = 0;  // null: transparent
                continue;
            }
            Color c;
            if (!readValue(*it, at, p_, c)) {
                ok = false;
                continue;
            }
            palette[key[0]] = packed(c);
        }
        return ok;
    }

    // Fills frameNames and frames side by side. The JSON library keeps object members sorted by
    // key, so frame indexes follow the sorted names and not the order in the file: "walk10" comes
    // before "walk2", and frame 0 is the name that sorts first.
    bool readFrames(const json& doc, const std::map<char, std::uint32_t>& palette, Sprite& s) {
        if (!require(doc, "frames", &json::is_object, "an object of frames: name to rows of characters"))
            return false;
        if (doc["frames"].empty()) {
            addProblem(p_, root_ / "frames", "expected at least one frame");
            return false;
        }
        bool ok = true;
        for (auto it = doc["frames"].begin(); it != doc["frames"].end(); ++it) {
            const JsonPlace at = root_ / "frames" / it.key();
            const json& rows = *it;
            if (!rows.is_array() || rows.size() != static_cast<std::size_t>(s.height)) {
                addProblem(
                    p_, at,
                    "expected " + std::to_string(s.height) + " rows of characters, got " +
                        (rows.is_array() ? std::to_string(rows.size()) + " rows" : describeJson(rows)));
                ok = false;
                continue;
            }
            // Row after row, so the pixel at column x of row y ends up at y * width + x. In a
            // sprite 16 wide, x = 3 in row 2 is element 35.
            std::vector<std::uint32_t> pixels;
            pixels.reserve(static_cast<std::size_t>(s.width * s.height));
            bool frameOk = true;
            // A frame is given up at its first bad row, but the loop over the frames goes on, so
            // each broken frame reports one problem.
            for (std::size_t y = 0; y < rows.size() && frameOk; ++y) {
                const JsonPlace rowAt = at / y;
                if (!rows[y].is_string() ||
                    rows[y].get<std::string>().size() != static_cast<std::size_t>(s.width)) {
                    addProblem(p_, rowAt,
                               "expected a row of " + std::to_string(s.width) + " characters, got " +
                                   (rows[y].is_string()
                                        ? std::to_string(rows[y].get<std::string>().size()) + " characters"
                                        : describeJson(rows[y])));
                    frameOk = false;
                    break;
                }
                const std::string row = rows[y].get<std::string>();
                for (std::size_t x = 0; x < row.size(); ++x) {
                    auto colour = palette.find(row[x]);
                    if (colour == palette.end()) {
                        addProblem(p_, rowAt,
                                   "character '" + std::string(1, row[x]) + "' at column " +
                                       std::to_string(x + 1) + " is not in the palette");
                        frameOk = false;
                        break;
                    }
                    pixels.push_back(colour->second);
                }
            }
            ok = ok && frameOk;
            // Both lists grow together or not at all: an index found in frameNames must fit
            // frames.
            if (frameOk) {
                s.frameNames.push_back(it.key());
                s.frames.push_back(std::move(pixels));
            }
        }
        return ok;
    }

    // Needs frameNames complete. Animations keep their order in the file, which matters because
    // spriteFrame takes the first one that matches.
    bool readAnimations(const json& doc, Sprite& s) {
        if (!require(doc, "animations", &json::is_array, "an array of animations")) return false;
        const json& list = doc["animations"];
        if (list.empty()) {
            addProblem(p_, root_ / "animations", "expected at least one animation");
            return false;
        }
        bool ok = true;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const JsonPlace at = root_ / "animations" / i;
            const json& a = list[i];
            if (!a.is_object()) {
                addProblem(p_, at, "expected an animation object, got " + describeJson(a));
                ok = false;
                continue;
            }
            bool good = checkKeys(a, at, p_, "an animation", {"state", "when", "frames", "fps", "loop"});
            Sprite::Animation anim;
            // An absent key leaves the default of Sprite::Animation in place.
            if (a.contains("state")) good = readValue(a["state"], at / "state", p_, anim.state) && good;
            if (a.contains("when")) good = readValue(a["when"], at / "when", p_, anim.when) && good;
            if (a.contains("loop")) good = readValue(a["loop"], at / "loop", p_, anim.loop) && good;
            if (a.contains("fps")) {
                if (readValue(a["fps"], at / "fps", p_, anim.fps) &&
                    !(anim.fps > 0.0f && anim.fps <= 1000.0f)) {
                    addProblem(p_, at / "fps", "expected frames per second above 0, got " + a["fps"].dump());
                    good = false;
                }
            }
            // An empty list is refused because spriteFrame divides by the number of frames.
            if (!a.contains("frames") || !a["frames"].is_array() || a["frames"].empty()) {
                addProblem(p_, a.contains("frames") ? at / "frames" : at,
                           "expected \"frames\": a non-empty array of frame names");
                good = false;
            } else {
                for (std::size_t f = 0; f < a["frames"].size(); ++f) {
                    std::string frame;
                    if (!readValue(a["frames"][f], at / "frames" / f, p_, frame)) {
                        good = false;
                        continue;
                    }
                    auto found = std::find(s.frameNames.begin(), s.frameNames.end(), frame);
                    if (found == s.frameNames.end()) {
                        addProblem(p_, at / "frames" / f, "no frame \"" + frame + "\" in this sprite");
                        good = false;
                        continue;
                    }
                    // The position in frameNames is stored, not the name: with "idle", "walk1" and
                    // "walk2" loaded, "walk2" becomes 2. A frame may be listed more than once.
                    anim.frames.push_back(static_cast<int>(found - s.frameNames.begin()));
                }
            }
            ok = ok && good;
            if (good) s.animations.push_back(std::move(anim));
        }
        return ok;
    }

    bool readTile(const json& t, Sprite& s) {
        const JsonPlace at = root_ / "tile";
        if (!t.is_object()) {
            addProblem(p_, at, "expected a tile object {\"size\": [width, height]}, got " + describeJson(t));
            return false;
        }
        bool ok = checkKeys(t, at, p_, "a tile", {"size", "top"});
        Sprite::Tiling tiling;
        const json* size = t.contains("size") ? &t["size"] : nullptr;
        // Zero is let through on its own, as it means the whole box on that axis; otherwise a side
        // lies between 0.05 and 1000. So [0, 1.5] passes, while 0.01 and negative sides fail.
        auto side = [](const json& v) {
            return v.is_number() &&
                   (v.get<double>() == 0.0 || (v.get<double>() >= 0.05 && v.get<double>() <= 1000.0));
        };
        // The order of the tests matters: the pointer, the type and the length are settled before
        // the elements are read.
        const bool sizeOk =
            size != nullptr && size->is_array() && size->size() == 2 && side((*size)[0]) && side((*size)[1]);
        if (!sizeOk) {
            addProblem(p_, size != nullptr ? at / "size" : at,
                       "expected \"size\": [width, height] of one copy in world units, 0.05 to 1000 each "
                       "(0: the whole box)" +
                           (size != nullptr ? ", got " + size->dump() : std::string()));
            ok = false;
        } else {
            tiling.size = {(*size)[0].get<float>(), (*size)[1].get<float>()};
        }
        if (t.contains("top")) {
            std::string frame;
            if (!readValue(t["top"], at / "top", p_, frame)) {
                ok = false;
            } else if (auto found = std::find(s.frameNames.begin(), s.frameNames.end(), frame);
                       found == s.frameNames.end()) {
                addProblem(p_, at / "top", "no frame \"" + frame + "\" in this sprite");
                ok = false;
            } else {
                tiling.top = static_cast<int>(found - s.frameNames.begin());
            }
        }
        // The tiling is built aside and stored only when complete, so the sprite never carries a
        // half-read one.
        if (ok) s.tile = tiling;
        return ok;
    }

    JsonPlace root_;
    Problems& p_;
};

}  // namespace

// Text that is not JSON yields nothing, with parseJsonText given the list to report into. The file
// argument only names the place of problems; nothing is opened here.
std::optional<Sprite> parseSpriteText(const std::string& text, const std::string& file,
                                      const std::string& name, Problems& problems) {
    std::optional<json> doc = parseJsonText(text, file, problems);
    if (!doc) return std::nullopt;
    return SpriteReader(file, problems).read(*doc, name);
}

std::optional<Sprite> loadSpriteFile(const std::string& campaignDir, const std::string& name,
                                     Problems& problems) {
    const AssetPath where = assetPath(campaignDir, AssetKind::Sprite, name);
    if (!where.problem.empty()) {
        // The problem needs a file to point at even though the name was refused, so the path is
        // put together from the name as text, without asking the disk. Folder "camp" and name
        // "a/../b.json" give "camp/sprites/b.json".
        const std::string file =
            (std::filesystem::path(campaignDir) / "sprites" / name).lexically_normal().generic_string();
        problems.push_back({file, "", where.problem});
        return std::nullopt;
    }
    std::optional<std::string> text = readTextFile(where.path, problems);
    if (!text) return std::nullopt;
    return parseSpriteText(*text, where.path, name, problems);
}

// Loads the ".json" files below the sprites folder, subfolders included. Keys are paths relative
// to that folder with forward slashes, such as "enemies/bat.json", the same form loadSpriteFile
// takes as a name. A sprite that yields nothing is left out and the others still load.
std::map<std::string, std::shared_ptr<const Sprite>> loadSpriteFolder(const std::string& campaignDir,
                                                                      Problems& problems) {
    namespace fs = std::filesystem;
    std::map<std::string, std::shared_ptr<const Sprite>> out;
    std::error_code ec;
    const fs::path folder = fs::path(campaignDir) / "sprites";
    // A campaign without a sprites folder is no problem: the map is just empty.
    if (!fs::is_directory(folder, ec)) return out;
    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            names.push_back(it->path().lexically_relative(folder).generic_string());
    // Directory iteration has no set order; sorting makes the problems come out in the same order
    // on each run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (auto sprite = loadSpriteFile(campaignDir, name, problems))
            out[name] = std::make_shared<const Sprite>(std::move(*sprite));
    return out;
}

// Returns an index into sprite.frames. The choice goes from specific to general: an animation for
// the animator's current state, then one without a state, then the first in the list. Within the
// first two steps file order decides, so an animation with a "when" must stand before its
// unconditional sibling to be seen.
int spriteFrame(const Sprite& sprite, const Animator* animator, float clock) {
    if (sprite.animations.empty()) return 0;
    const Sprite::Animation* chosen = nullptr;
    if (animator != nullptr) {
        const std::string& state = animator->currentState();
        for (const auto& a : sprite.animations)
            if (!a.state.empty() && a.state == state && (a.when.empty() || animator->getBool(a.when))) {
                chosen = &a;
                break;
            }
    }
    // Without an animator no condition can hold, so only animations with neither a state nor a
    // "when" qualify here.
    if (chosen == nullptr)
        for (const auto& a : sprite.animations)
            if (a.state.empty() && (a.when.empty() || (animator != nullptr && animator->getBool(a.when)))) {
                chosen = &a;
                break;
            }
    // The last resort ignores state and condition, so there is something to show even when nothing
    // matches.
    if (chosen == nullptr) chosen = &sprite.animations.front();
    // An animation of the current state runs on the time spent in that state and so starts at its
    // first frame on entry. Others run on the caller's clock, so a change of state does not
    // restart them.
    const float time =
        animator != nullptr && chosen->state == animator->currentState() ? animator->stateTime() : clock;
    // Must be at least 1, which readAnimations ensures; a Sprite built by other means has to keep
    // to it, or the remainder below divides by zero. Negative time is held at step 0, since a
    // negative remainder would index before the list.
    const int n = static_cast<int>(chosen->frames.size());
    // A small margin, so a frame time summed from frames of 1/60 s lands where it was authored.
    const long step = std::max(0L, static_cast<long>(std::floor(time * chosen->fps + 1e-3f)));
    // With 4 frames, step 6 shows position 6 % 4 = 2 when looping and stays on position 3, the
    // last, when not.
    const int index =
        chosen->loop ? static_cast<int>(step % n) : static_cast<int>(std::min<long>(step, n - 1));
    return chosen->frames[static_cast<std::size_t>(index)];
}

}  // namespace trap
