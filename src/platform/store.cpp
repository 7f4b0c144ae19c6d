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

namespace trap {

namespace fs = std::filesystem;

std::int32_t Store::get(const std::string& key, std::int32_t fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Store::set(const std::string& key, std::int32_t value) {
    auto [it, inserted] = values_.try_emplace(key, value);
    if (!inserted && it->second == value) return;
    it->second = value;
    dirty_ = true;
}

void Store::remove(const std::string& key) {
    if (values_.erase(key) != 0) dirty_ = true;
}

namespace {

// Reads the file into `out`; returns what is wrong with it, or "" when it is fine.
std::string readStore(const std::string& path, std::map<std::string, std::int32_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string("cannot be read: ") + std::strerror(errno);
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return "cannot be read";
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) return "is not valid JSON";
    if (!j.is_object()) return "is not a JSON object of key -> integer";
    for (const auto& [key, value] : j.items()) {
        bool inRange = false;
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
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

FileStore::FileStore(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;  // a first run: nothing stored yet
    std::map<std::string, std::int32_t> read;
    const std::string wrong = readStore(path_, read);
    if (wrong.empty()) {
        values_ = std::move(read);
        return;
    }
    // Keep the bad file for whoever wants to look at it, and start from empty values.
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path_ + ".corrupt-" + std::to_string(n);
        if (!fs::exists(aside, ec)) break;
    }
    fs::rename(path_, aside, ec);
    if (ec)
        problem_ = "store " + path_ + " " + wrong + "; it could not be moved aside (" + ec.message() +
                   "), starting from empty values";
    else problem_ = "store " + path_ + " " + wrong + "; kept as " + aside + ", starting from empty values";
}

bool FileStore::flush() {
    if (!dirty_) return true;
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : values_) j[key] = value;
    const std::string data = j.dump(2) + "\n";

    std::error_code ec;
    const fs::path target(path_);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string tmp = path_ + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem_ = "store " + tmp + " cannot be written: " + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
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
    dirty_ = false;
    return true;
}

std::string FileStore::defaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "trapworks" / "store.json").string();
    const char* home = std::getenv("HOME");
    const fs::path base = home != nullptr && home[0] != '\0' ? fs::path(home) : fs::current_path();
    return (base / ".local" / "share" / "trapworks" / "store.json").string();
}

}  // namespace trap
