/*
 * Keeps the window's settings in a JSON file and works out the sizes, key presses and pause menu
 * choices the window needs. Loading fills a scratch config and hands it over only when the whole
 * file passed; otherwise the file is moved aside and the defaults come back. Saving leaves out an
 * unchosen size, which loading then reads as not chosen. For the pause menu, pauseLayout produces
 * the rectangles that pauseItemAt tests a pointer against, while PauseMenu holds only the
 * selection and whether it is open.
 */
#include "app/window_config.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/level_json.h"

namespace trap {

namespace fs = std::filesystem;
using nlohmann::json;

// A store path without a folder, such as "store.json", gives plain "window.json", which is
// relative to the working directory; "a/store.json" gives the file inside "a".
std::string windowConfigPath(const std::string& storePath) {
    const fs::path store(storePath);
    return (store.has_parent_path() ? store.parent_path() / "window.json" : fs::path("window.json")).string();
}

namespace {

// Moves a bad file out of the way so the next save keeps it.
std::string keepAside(const std::string& path) {
    std::error_code ec;
    // Takes the first free suffix from 1 to 999, so earlier bad files are kept too. An empty
    // result means that no suffix was free or that the rename failed.
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".bad-" + std::to_string(n);
        if (fs::exists(aside, ec)) continue;
        fs::rename(path, aside, ec);
        return ec ? std::string() : aside;
    }
    return {};
}

}  // namespace

WindowConfig loadWindowConfig(const std::string& path, std::vector<LoadProblem>& problems) {
    WindowConfig config;
    std::error_code ec;
    if (!fs::exists(path, ec)) return config;
    // The caller's list may already hold problems, so success is judged by whether this load added
    // to it, not by whether it is empty.
    const std::size_t before = problems.size();
    std::optional<json> j = readJsonFile(path, problems);
    const JsonPlace root{path, ""};
    if (j && !j->is_object())
        addProblem(problems, root, "expected an object {\"width\": ..., ...}, got " + describeJson(*j));
    if (j && j->is_object()) {
        // Values collect here so that a single bad key rejects the whole file: a valid width
        // beside a bad "muted" is not kept.
        WindowConfig read;
        for (auto it = j->begin(); it != j->end(); ++it) {
            const JsonPlace at = root / it.key();
            const json& v = it.value();
            if (it.key() == "width" || it.key() == "height") {
                // The integer test comes first, so text and 1600.0 are refused before the
                // conversion. The range also guarantees that the value fits an int.
                if (!v.is_number_integer() || v.get<long long>() < 100 || v.get<long long>() > 16384) {
                    addProblem(problems, at,
                               "expected a size in pixels from 100 to 16384, got " + describeJson(v));
                    continue;
                }
                (it.key() == "width" ? read.width : read.height) = v.get<int>();
            } else if (it.key() == "fullscreen" || it.key() == "muted") {
                if (!v.is_boolean()) {
                    addProblem(problems, at, "expected true or false, got " + describeJson(v));
                    continue;
                }
                (it.key() == "fullscreen" ? read.fullscreen : read.muted) = v.get<bool>();
            } else {
                addProblem(problems, at,
                           "unknown key \"" + it.key() + "\" (expected width, height, fullscreen, muted)");
            }
        }
        // Accepted sizes are at least 100, so 0 means the key was absent or refused. A refused
        // width beside a good height therefore adds this problem on top of its own.
        if ((read.width == 0) != (read.height == 0))
            addProblem(problems, root, "expected both \"width\" and \"height\", or neither");
        if (problems.size() == before) return read;
    }
    const std::string aside = keepAside(path);
    problems.push_back({path, "",
                        aside.empty() ? "the window settings could not be moved aside; using the defaults"
                                      : "kept as " + aside + "; using the defaults"});
    return config;
}

std::string saveWindowConfig(const std::string& path, const WindowConfig& config) {
    json j = {{"fullscreen", config.fullscreen}, {"muted", config.muted}};
    // Loading refuses a size of 0, so an unchosen size is written as no keys at all.
    if (config.width > 0 && config.height > 0) {
        j["width"] = config.width;
        j["height"] = config.height;
    }
    std::error_code ec;
    const fs::path target(path);
    // An error here is not reported directly: without the folder, opening the temporary file fails
    // and that is what the caller hears about.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << "\n";
        // Buffered bytes may fail only when they reach the disk, so they are flushed before the
        // stream's state is checked.
        out.flush();
        if (!out) {
            fs::remove(tmp, ec);
            return "cannot write " + tmp;
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return "cannot replace " + path + ": " + ec.message();
    }
    return {};
}

// Starts from the width limit and falls back to the height limit when the result is too tall. With
// a 1280x720 reference and a share of 0.9, a 2560x1080 desktop allows 2304x972; full width would
// need a height of 1296, so the height becomes 972 and the width 1728.
WindowSize fitWindow(WindowSize desktop, WindowSize reference, float share) {
    // Returning early also keeps the divisions below away from a zero reference size.
    if (reference.width <= 0 || reference.height <= 0) return reference;
    if (desktop.width <= 0 || desktop.height <= 0) return reference;
    // Whole pixels throughout, so 90% of 1920 is 1728 and not a float's 1727.99.
    const long long maxW = std::llround(desktop.width * static_cast<double>(share));
    const long long maxH = std::llround(desktop.height * static_cast<double>(share));
    long long w = maxW;
    long long h = w * reference.height / reference.width;
    if (h > maxH) {
        h = maxH;
        w = h * reference.width / reference.height;
    }
    // The minimum width wins over the share: a desktop 340 pixels wide allows 306 at 0.9, which is
    // raised to 320.
    if (w < 320 && desktop.width >= 320) {
        w = 320;
        h = w * reference.height / reference.width;
    }
    return {static_cast<int>(w), static_cast<int>(h)};
}

std::optional<WindowPress> parseWindowPress(const std::string& text, std::string& error) {
    const std::size_t colon = text.find(':');
    const std::string frame = colon == std::string::npos ? std::string() : text.substr(0, colon);
    const std::string key = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    // At most eight digits pass, so std::stoi below can neither overflow nor throw. Text without a
    // colon leaves the frame empty and fails here as well, as does a sign or a space.
    const bool digits = !frame.empty() && frame.size() < 9 &&
                        std::all_of(frame.begin(), frame.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
        error = "expects FRAME:KEY with a frame number 0 or more, got \"" + text + "\"";
        return std::nullopt;
    }
    // The match is exact and case-sensitive: "12:M" is accepted, "12:m" is not.
    if (std::find_if(std::begin(kWindowPressKeys), std::end(kWindowPressKeys),
                     [&key](const char* k) { return key == k; }) == std::end(kWindowPressKeys)) {
        std::string keys;
        for (const char* k : kWindowPressKeys) keys += (keys.empty() ? "" : ", ") + std::string(k);
        error = "expects one of the window's keys (" + keys + "), got \"" + key + "\"";
        return std::nullopt;
    }
    return WindowPress{std::stoi(frame), key};
}

const char* PauseMenu::label(Item item) {
    switch (item) {
        case Item::Resume:
            return "Resume";
        case Item::StartMenu:
            return "Back to the start menu";
        case Item::Quit:
            return "Quit";
    }
    return "";
}

void PauseMenu::move(int by) {
    const int n = static_cast<int>(std::size(kItems));
    // The enumerator's value serves as its index, so kItems must list the items in the enum's
    // order. Clamping means that moving down from Quit stays at index 2 instead of wrapping.
    const int at = std::clamp(static_cast<int>(selected_) + by, 0, n - 1);
    selected_ = kItems[at];
}

// The selection stays as it was after closing; show() is what puts it back on Resume.
PauseMenu::Item PauseMenu::choose() {
    open_ = false;
    return selected_;
}

PauseLayout pauseLayout(Vec2 screen) {
    // The layout is drawn up for 1280x720 and scaled by the tighter side, never below a quarter.
    // At 1920x1080 the scale is 1.5, so the panel is 720x495 at (600, 292.5) and the items start
    // at 427.5, 544.5 and 661.5.
    const float scale = std::max(0.25f, std::min(screen.x / 1280.0f, screen.y / 720.0f));
    PauseLayout l;
    l.w = 480.0f * scale;
    l.h = 330.0f * scale;
    l.x = (screen.x - l.w) * 0.5f;
    l.y = (screen.y - l.h) * 0.5f;
    l.itemW = 400.0f * scale;
    l.itemH = 60.0f * scale;
    l.itemX = (screen.x - l.itemW) * 0.5f;
    for (int i = 0; i < 3; ++i) l.itemTop[i] = l.y + (90.0f + 78.0f * static_cast<float>(i)) * scale;
    return l;
}

// Edges count as inside. Items are 60 units tall and 78 apart before scaling, so a pointer in the
// 18-unit gap between two of them gets -1.
int pauseItemAt(const PauseLayout& l, Vec2 p) {
    for (int i = 0; i < 3; ++i)
        if (p.x >= l.itemX && p.x <= l.itemX + l.itemW && p.y >= l.itemTop[i] &&
            p.y <= l.itemTop[i] + l.itemH)
            return i;
    return -1;
}

}  // namespace trap
