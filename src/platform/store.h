// The settings store: 32-bit signed integers under string keys, outliving scenes and runs.
// A missing key reads 0 (or the given default). The file-backed store is a write-back cache:
// Engine::frame flushes it at the end of any frame that changed a value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/spare_nodes.h"

namespace trap {

class Store {
public:
    virtual ~Store() = default;
    [[nodiscard]] std::int32_t get(const std::string& key, std::int32_t fallback = 0) const;
    [[nodiscard]] bool has(const std::string& key) const { return values_.count(key) != 0; }
    // Marks the store dirty only when the value actually changes.
    void set(const std::string& key, std::int32_t value);
    void remove(const std::string& key);
    [[nodiscard]] const std::map<std::string, std::int32_t>& values() const { return values_; }
    [[nodiscard]] bool dirty() const { return dirty_; }
    // Makes room for `n` new keys, so setting them in play allocates nothing (the engine calls it
    // as each scene loads).
    void keepRoomForKeys(std::size_t n) { spare_.keep(n); }
    // Writes pending changes out; false when that failed (the changes stay dirty and the next
    // frame's flush tries again). The memory store only clears the dirty flag.
    virtual bool flush() {
        dirty_ = false;
        return true;
    }

protected:
    std::map<std::string, std::int32_t> values_;
    bool dirty_ = false;

private:
    SpareNodes<std::map<std::string, std::int32_t>> spare_;
};

using MemoryStore = Store;

// A JSON object file of key -> integer. Writes go to "<path>.tmp" which is then renamed over the
// file, so a crash never leaves a half-written store; a path that is a symbolic link is written
// through to the file it leads to, and the link stays. A file that is not a store (bad JSON, not
// an object of 32-bit integers) is moved aside to "<path>.corrupt-<n>", reported through
// problem(), and play starts from empty values. A file that cannot be read (permissions) or a
// directory at the path is reported and left exactly as it is: the store then only lives in
// memory. A key written twice is reported and its last value kept.
class FileStore : public Store {
public:
    explicit FileStore(std::string path);
    bool flush() override;
    [[nodiscard]] const std::string& path() const { return path_; }
    // False when the file is kept as it is and nothing is written (see above).
    [[nodiscard]] bool writable() const { return writable_; }
    // What went wrong when opening or writing, or empty.
    [[nodiscard]] const std::string& problem() const { return problem_; }
    // The per-user default: $XDG_DATA_HOME/trapworks/store.json or ~/.local/share/...
    static std::string defaultPath();

private:
    std::string path_;
    std::string file_;  // path_ with its symbolic links followed: where writes go
    std::string problem_;
    bool writable_ = true;
};

}  // namespace trap
