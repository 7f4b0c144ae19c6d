/*
 * Keeps integer settings in memory and, for the file-backed store, loads them once when opened and
 * writes the whole set back on flush. The constructor decides the mode: values are loaded, a
 * malformed file is renamed aside, or a path that cannot be read makes the store memory-only.
 * Changes only raise a dirty flag, and flush() does nothing until it is up. Saving goes through a
 * temporary file and a rename, so the old contents stay in place until the new ones are completely
 * written.
 */
#include "platform/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/level_json.h"

namespace trap {

namespace fs = std::filesystem;

std::int32_t Store::get(const std::string& key, std::int32_t fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Store::set(const std::string& key, std::int32_t value) {
    // Looked up before the slot is taken, because afterwards the key exists either way. A new key
    // set to 0 must still count as a change, although its fresh slot may already read 0.
    const bool inserted = values_.find(key) == values_.end();
    std::int32_t& slot = spare_.at(values_, key);
    if (!inserted && slot == value) return;
    slot = value;
    dirty_ = true;
}

void Store::remove(const std::string& key) {
    // Removing a key that is not there leaves the store as it was, so it causes no write.
    if (values_.erase(key) != 0) dirty_ = true;
}

namespace {

// The file a chain of symbolic links ends at (the path itself when it is none). Writes go there,
// so the links stay as they are.
fs::path followLinks(fs::path p) {
    std::error_code ec;
    // The hop limit ends a loop of links that point at each other.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative target is taken from the link's own folder: /a/s.json linking to ../b/s.json
        // gives /a/../b/s.json.
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p;
}

// The bytes of the file, or nullopt with `error` set (errno's words) when it cannot be read.
std::optional<std::string> readBytes(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string data;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt the read before it delivers bytes; that is a retry, not an error.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

// Reads the text into `out`; returns what is wrong with it, or "" when it is fine. Keys written
// twice go to `duplicates` (the last value is kept, as any JSON reader would).
std::string readStore(const std::string& text, std::map<std::string, std::int32_t>& out,
                      std::vector<std::string>& duplicates) {
    std::vector<LoadProblem> problems;
    std::optional<nlohmann::json> parsed = parseJsonText(text, "", problems);
    if (!parsed) return "is not valid JSON";
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return "is not a JSON object of key -> integer";
    // Problems with a pointer are taken as repeated keys, and the leading slash is cut: "/coins"
    // becomes "coins".
    for (const auto& problem : problems)
        if (!problem.pointer.empty()) duplicates.push_back(problem.pointer.substr(1));
    for (const auto& [key, value] : j.items()) {
        bool inRange = false;
        // Unsigned values are tested first, since the JSON library also calls them integers and
        // one above the signed 64-bit range would turn negative there. So 2147483647 passes and
        // 2147483648 is refused.
        if (value.is_number_unsigned())
            inRange = value.get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<std::int32_t>::max()};
        else if (value.is_number_integer())
            inRange = value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                      value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        if (!inRange)
            return "has a value that is not a 32-bit integer at /" + key + " (" + value.dump() + ")";
        out[key] = static_cast<std::int32_t>(value.get<std::int64_t>());
    }
    return {};
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take just part of the data, so the next one starts where it stopped.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The initialisers rely on path_ being declared before file_, as file_ is computed from it.
FileStore::FileStore(std::string path) : path_(std::move(path)), file_(followLinks(path_).string()) {
    std::error_code ec;
    const fs::file_status status = fs::status(file_, ec);
    if (!fs::exists(status)) return;  // a first run: nothing stored yet
    auto memoryOnly = [this](const std::string& why) {
        // What is there may be someone's saved game: it is neither moved nor written over.
        writable_ = false;
        problem_ = "store " + path_ + " " + why + "; playing with an in-memory store, nothing is saved";
    };
    if (fs::is_directory(status)) {
        memoryOnly("is a directory");
        return;
    }
    std::string error;
    std::optional<std::string> text = readBytes(file_, error);
    if (!text) {
        memoryOnly("cannot be read (" + error + ")");
        return;
    }
    std::map<std::string, std::int32_t> read;
    std::vector<std::string> duplicates;
    const std::string wrong = readStore(*text, read, duplicates);
    if (wrong.empty()) {
        values_ = std::move(read);
        for (const auto& key : duplicates)
            problem_.append(problem_.empty() ? "store " + path_ + " has" : ",")
                .append(" the key \"")
                .append(key)
                .append("\" twice");
        if (!problem_.empty()) problem_ += "; the last value of each is kept";
        return;
    }
    // Keep the bad file for whoever wants to look at it, and start from empty values.
    std::string aside;
    // Takes the first free number, so earlier kept files are not overwritten.
    for (int n = 1;; ++n) {
        aside = file_ + ".corrupt-" + std::to_string(n);
        if (!fs::exists(aside, ec)) break;
    }
    fs::rename(file_, aside, ec);
    if (ec)
        problem_ = "store " + path_ + " " + wrong + "; it could not be moved aside (" + ec.message() +
                   "), starting from empty values";
    else problem_ = "store " + path_ + " " + wrong + "; kept as " + aside + ", starting from empty values";
}

bool FileStore::flush() {
    if (!dirty_) return true;
    if (!writable_) {
        // Cleared so that a memory-only store does not look changed at each later flush.
        dirty_ = false;
        return true;
    }
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : values_) j[key] = value;
    const std::string data = j.dump(2) + "\n";

    std::error_code ec;
    const fs::path target(file_);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // The temporary file sits beside the target, because a rename replaces a file in one step just
    // within one file system.
    const std::string tmp = file_ + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem_ = "store " + tmp + " cannot be written: " + std::strerror(errno);
        return false;
    }
    // Data is forced to disk before the rename; otherwise a crash could leave the new name on an
    // empty file.
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    // Saved at once, because close() may change errno.
    const int writeErrno = errno;
    ::close(fd);
    if (!written) {
        problem_ = "store " + tmp + " cannot be written: " + std::strerror(writeErrno);
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        problem_ = "store " + path_ + " cannot be replaced: " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    // Reached after the rename alone; each failure above leaves the changes dirty for another try.
    dirty_ = false;
    return true;
}

std::string FileStore::defaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as if unset.
    if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "trapworks" / "store.json").string();
    const char* home = std::getenv("HOME");
    // Without a usable HOME the path is built under the current folder.
    const fs::path base = home != nullptr && home[0] != '\0' ? fs::path(home) : fs::current_path();
    return (base / ".local" / "share" / "trapworks" / "store.json").string();
}

}  // namespace trap
