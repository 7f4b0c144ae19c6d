// Level-file JSON in both directions, and the toolkit every reader of JSON data shares.
//
// Reading: every reader takes a value and its place (file and JSON pointer), reports a wrong
// form there as "expected ..., got ..." and leaves its output untouched, so a caller keeps its
// default for a value that failed and goes on to find the next problem. A component block is
// read by a BlockReader: the block's keys are checked against the reader's list first (a block
// carries no "comment"), then each known key goes to its value reader, and the block is made only
// if every key read. Valid input costs no allocation and no place: a block refers to its keys,
// values and places, and a value's place (a Spot until then) is made only for a problem there.
// A behaviour field is read by the kind the registry gives it; an array field
// is set only when every element read, so a bad element never leaves half a list. Writing
// (fieldToJson, toJson) is the state dump's side, with floats rounded to float precision.
// Files are parsed by json_text.cpp, which also reports every key written twice (json::parse
// would drop it without a word).
#include "platform/level_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>

#include "platform/json_text.h"
#include "platform/object.h"

namespace trap {

using nlohmann::json;

// Escapes a key for use as one JSON pointer token in a single pass, so the tilde that an escape
// adds is not escaped again: "a/b~c" becomes "a~1b~0c". Unescaped, the slash would read as a step
// into a child value.
std::string pointerToken(std::string_view key) {
    std::string escaped;
    for (char c : key) {
        if (c == '~') escaped += "~0";
        else if (c == '/') escaped += "~1";
        else escaped += c;
    }
    return escaped;
}

// ---- places ----

const std::string JsonPlace::kNoFile;

namespace {

// One string per file name for the whole program: every place in a file shares it. Names are
// never dropped (a program reads a bounded set of files), so a place may outlive its loader.
const std::string* sharedFileName(std::string_view file) {
    static std::mutex guard;
    // The transparent comparator lets find take a string_view, so looking up a name already known
    // builds no string. A std::set also keeps its elements at fixed addresses as it grows, which
    // the returned pointer depends on; a container that moves its elements would break every
    // earlier place.
    static std::set<std::string, std::less<>> names;
    // The set is shared by all threads, so the lookup and the insertion have to happen under the
    // same lock. Otherwise one thread could walk the tree while another changes it.
    const std::scoped_lock lock(guard);
    auto it = names.find(file);
    if (it == names.end()) it = names.emplace(file).first;
    // The pointer stays usable after the lock is released, because elements are neither erased nor
    // changed once inserted.
    return &*it;
}

}  // namespace

// An empty file name points at the shared kNoFile string, which skips the lock and the set. The
// file is therefore held as a pointer to a string that outlives the place, and copying a place
// copies just that pointer.
JsonPlace::JsonPlace(std::string_view file, std::string_view pointer)
    : file_(file.empty() ? &kNoFile : sharedFileName(file)) {
    assignPointer(pointer);
}

// Copies the file pointer but duplicates the pointer text, since a long text lives in a buffer
// that a single place owns.
JsonPlace::JsonPlace(const JsonPlace& other) : file_(other.file_) { assignPointer(other.pointer()); }

JsonPlace& JsonPlace::operator=(const JsonPlace& other) {
    // The check matters: on self-assignment, assignPointer would release or replace the very
    // buffer its argument looks into before copying from it.
    if (this != &other) {
        file_ = other.file_;
        assignPointer(other.pointer());
    }
    return *this;
}

JsonPlace::JsonPlace(JsonPlace&& other) noexcept
    : file_(other.file_), size_(other.size_), long_(std::move(other.long_)) {
    // A long pointer text moves along with its heap buffer. A short one lives inside the object,
    // so its bytes have to be copied, and size_ says how many of the inline bytes are in use.
    if (!long_) std::memcpy(inline_, other.inline_, size_);
}

JsonPlace& JsonPlace::operator=(JsonPlace&& other) noexcept {
    if (this != &other) {
        file_ = other.file_;
        size_ = other.size_;
        long_ = std::move(other.long_);
        // The inline bytes are copied after long_ has been taken over, because long_ being empty
        // is what tells that the text is stored inline.
        if (!long_) std::memcpy(inline_, other.inline_, size_);
    }
    return *this;
}

// Stores the text inline up to kInlinePointer characters and in a heap buffer beyond that; long_
// is set exactly in the second case, which the move operations test. The text has no terminating
// zero, so size_ is its sole length. The argument must not look into this place's own storage,
// which is overwritten or freed here.
void JsonPlace::assignPointer(std::string_view pointer) {
    size_ = static_cast<std::uint32_t>(pointer.size());
    if (pointer.size() <= kInlinePointer) {
        // Dropping an old long buffer switches the place back to inline storage. If it stayed, the
        // place would still count as long and its new inline text would be ignored.
        long_.reset();
        std::memcpy(inline_, pointer.data(), pointer.size());
    } else {
        long_ = std::make_unique_for_overwrite<char[]>(pointer.size());
        std::memcpy(long_.get(), pointer.data(), pointer.size());
    }
}

// Builds the child place in one go: it works out the final length first, then writes parent, slash
// and token straight into the right storage. For the parent "/a" and the key "x/y" the length is 2
// + 1 + 3 + 1 = 7, giving "/a/x~1y". Going through pointerToken would need a temporary string.
JsonPlace JsonPlace::extended(std::string_view token, bool escape) const {
    // Counts the characters that grow from one to two when escaped. It also selects the copy
    // below: with no such character the token is copied as a block.
    std::size_t extra = 0;
    if (escape)
        for (char c : token) extra += (c == '~' || c == '/') ? 1 : 0;
    const std::size_t size = size_ + 1 + token.size() + extra;
    JsonPlace out;
    out.file_ = file_;
    out.size_ = static_cast<std::uint32_t>(size);
    char* to = out.inline_;
    // This must use the same limit as assignPointer, since both decide where the text is stored.
    if (size > kInlinePointer) {
        out.long_ = std::make_unique_for_overwrite<char[]>(size);
        to = out.long_.get();
    }
    const std::string_view mine = pointer();
    std::memcpy(to, mine.data(), mine.size());
    to += mine.size();
    *to++ = '/';
    if (extra == 0) {
        std::memcpy(to, token.data(), token.size());
        return out;
    }
    // Writes the same escapes as pointerToken, and exactly as many bytes as were counted in extra.
    // A change to the escaping has to be made in the count too, or the write runs past the buffer.
    for (char c : token) {
        if (c == '~' || c == '/') {
            *to++ = '~';
            *to++ = c == '~' ? '0' : '1';
        } else {
            *to++ = c;
        }
    }
    return out;
}

// Object keys can hold slashes and tildes, so they go through the escaping path; array indices do
// not need it.
JsonPlace JsonPlace::operator/(std::string_view key) const { return extended(key, true); }

JsonPlace JsonPlace::operator/(std::size_t index) const {
    // The largest 64-bit index has 20 digits, so to_chars fits in this buffer and its error code
    // needs no test.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, index);
    return extended(std::string_view(digits, static_cast<std::size_t>(end - digits)), false);
}

// Copies the file name and pointer text into the problem, so a problem does not depend on the
// place or the document it came from.
void addProblem(Problems& problems, const JsonPlace& at, std::string message) {
    problems.push_back({at.file(), std::string(at.pointer()), std::move(message)});
}

// Words the "got" half of a problem. Scalars are shown with their value, such as "the integer 5",
// while an array gives just its length and an object just its kind, so a large block does not
// flood the message.
std::string describeJson(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "the integer " + v.dump();
        case json::value_t::number_float:
            return "the number " + v.dump();
        case json::value_t::string:
            // The replace handler swaps invalid UTF-8 for a replacement character. With the
            // default strict handler, dump would throw on such a string, and reporting a problem
            // must not fail because of the text it reports.
            return "the string " + v.dump(-1, ' ', false, json::error_handler_t::replace);
        case json::value_t::array:
            return "an array of " + std::to_string(v.size());
        case json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

namespace {

// checkKey's test, without its report.
bool allowedKey(std::string_view key, std::span<const std::string_view> allowed, KeyCheck how) {
    // The "comment" key is accepted without being in the list, but only where the caller asks for
    // it.
    if (how.comment && key == "comment") return true;
    // Lists are long and most keys differ from most entries at their length or first letter.
    for (std::string_view k : allowed)
        if (k.size() == key.size() && (k.empty() || k[0] == key[0]) && k == key) return true;
    return false;
}

}  // namespace

bool checkKey(std::string_view key, const JsonPlace& at, Problems& p, std::string_view what,
              std::span<const std::string_view> allowed, KeyCheck how) {
    // The common case returns before any string is built; the wording below is paid for by unknown
    // keys alone.
    if (allowedKey(key, allowed, how)) return true;
    std::string expected(how.expected);
    // A caller can give its own wording in how.expected. Without it the allowed keys are listed in
    // order, as in: unknown key "sise" in rect (expected one of: anchor, offset, size, ...).
    if (expected.empty()) {
        expected = "one of: ";
        for (std::size_t i = 0; i < allowed.size(); ++i)
            expected += (i == 0 ? "" : ", ") + std::string(allowed[i]);
    }
    addProblem(p, at,
               "unknown key \"" + std::string(key) + "\"" + (what.empty() ? "" : " in " + std::string(what)) +
                   " (expected " + expected + ")");
    return false;
}

bool checkKeys(const json& object, const JsonPlace& at, Problems& p, std::string_view what,
               std::span<const std::string_view> allowed, KeyCheck how) {
    bool ok = true;
    // Nothing is reported for a value that is not an object, and the result is true. A caller that
    // needs an object has to check the form itself, as blockOf does.
    if (!object.is_object()) return ok;
    for (auto it = object.begin(); it != object.end(); ++it)
        ok = checkKey(it.key(), at / it.key(), p, what, allowed, how) && ok;
    return ok;
}

// Lets a caller write the key list in braces at the call. The span made from it is used within
// this call and not kept.
bool checkKeys(const json& object, const JsonPlace& at, Problems& p, std::string_view what,
               std::initializer_list<std::string_view> allowed, KeyCheck how) {
    return checkKeys(object, at, p, what, std::span<const std::string_view>(allowed.begin(), allowed.size()),
                     how);
}

// The first entry to go to the heap takes the inline ones with it, so more_ then holds the whole
// block in its order instead of just the overflow. It relies on size_ still being the number of
// inline entries at that moment.
void JsonEntries::addToHeap(const JsonEntry& entry) {
    if (more_.empty()) more_.assign(inline_.entries, inline_.entries + size_);
    more_.push_back(entry);
    ++size_;
}

// Makes a block of one JSON object. The entries point into the object and at the place passed in,
// so both must outlive the block. A value that is not an object is reported and gives an empty
// block, which looks just like the block of {}; a caller that must tell them apart has to test the
// value, as buttonFromJson does.
JsonEntries blockOf(const json& object, const JsonPlace& at, Problems& problems, std::string_view what) {
    JsonEntries block;
    if (!object.is_object()) {
        addProblem(problems, at,
                   "expected an object for " + std::string(what) + ", got " + describeJson(object));
        return block;
    }
    for (const auto& [key, value] : object.get_ref<const json::object_t&>())
        block.add({.key = key, .value = &value, .object = &at});
    return block;
}

namespace {

// Where a value sits, made into a place only when a problem is reported there, so reading a
// valid value makes no place: a place, a block's entry, or an element of an array at a spot.
// A spot refers to what it was made from, which must outlive it.
class Spot {
public:
    Spot(const JsonPlace& at) : place_(&at) {}  // a place is a spot, so every reader takes either
    // The deleted overloads turn a temporary argument into a compile error. A Spot keeps just an
    // address, so one made from a temporary would point at a dead object when a problem is
    // reported later.
    Spot(const JsonPlace&& at) = delete;
    explicit Spot(const JsonEntry& entry) : entry_(&entry) {}
    Spot(const JsonEntry&& entry) = delete;
    Spot(const Spot& array, std::size_t index) : array_(&array), index_(index) {}
    Spot(const Spot&& array, std::size_t index) = delete;

    // Builds the place from the outside in: an element asks its array's spot first, which may
    // itself be an element, and then appends its index. Element 2 of a collider's points thus ends
    // in "/points/2".
    [[nodiscard]] JsonPlace place() const {
        if (array_) return array_->place() / index_;
        return entry_ ? entry_->where() : *place_;
    }

private:
    // One of these three pointers is set, by the constructor used, and place() tells the cases
    // apart by testing them.
    const JsonPlace* place_ = nullptr;
    const JsonEntry* entry_ = nullptr;
    const Spot* array_ = nullptr;  // with index_, for an element
    std::size_t index_ = 0;
};

void report(Problems& p, const Spot& at, std::string message) {
    addProblem(p, at.place(), std::move(message));
}

std::string expected(const char* what, const json& v) {
    return std::string("expected ") + what + ", got " + describeJson(v);
}

// The value of a number that a float can hold, or false for anything else.
bool floatNumber(const json& v, double& out) {
    // The number is widened to double first, so that its range is tested before anything is
    // narrowed. 1e39 is a fine double but lies above the float maximum of about 3.4e38, and is
    // refused here instead of overflowing in a later cast.
    double d = 0;
    switch (v.type()) {
        case json::value_t::number_float:
            d = *v.get_ptr<const json::number_float_t*>();
            break;
        case json::value_t::number_integer:
            d = static_cast<double>(*v.get_ptr<const json::number_integer_t*>());
            break;
        case json::value_t::number_unsigned:
            d = static_cast<double>(*v.get_ptr<const json::number_unsigned_t*>());
            break;
        default:
            return false;
    }
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = d;
    return true;
}

bool readNumber(const json& v, const Spot& at, Problems& p, double& out) {
    if (floatNumber(v, out)) return true;
    // Two wordings keep apart a value of the wrong type and a number out of range.
    report(p, at, expected(v.is_number() ? "a number that fits a float" : "a number", v));
    return false;
}

// Reads an array of minCount to maxCount numbers into out. Elements the array does not have leave
// their slots in out alone, which is how a caller passes in defaults for optional ones. maxCount
// may be at most 4, the size of the buffer below.
bool readFloats(const json& v, const Spot& at, Problems& p, std::size_t minCount, std::size_t maxCount,
                float* out, const char* what) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
        report(p, at, expected(what, v));
        return false;
    }
    const json::array_t& items = v.get_ref<const json::array_t&>();
    // Numbers gather here first, so a bad third element does not leave the first two already
    // written to out.
    float tmp[4] = {};
    for (std::size_t i = 0; i < items.size(); ++i) {
        double d = 0;
        // Stops at the first bad element, and the problem names that element's index instead of
        // the array.
        if (!readNumber(items[i], Spot(at, i), p, d)) return false;
        tmp[i] = static_cast<float>(d);
    }
    std::copy_n(tmp, items.size(), out);
    return true;
}

// Returns the value 0 to 15, or -1 for a character that is no hex digit; the colour reader relies
// on the -1 to reject a string before it computes any channel.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Lists the named layers with their numbers for a problem's text. Unnamed slots are skipped but
// still count, so the names "", "ground", "enemy" give: 1 "ground", 2 "enemy".
std::string layerList(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) continue;
        if (!out.empty()) out += ", ";
        out += std::to_string(i) + " \"" + names[i] + "\"";
    }
    return out.empty() ? "none named" : out;
}

// The value readers behind readValue and friends, at a spot.

bool read(const json& v, const Spot& at, Problems& p, bool& out) {
    if (!v.is_boolean()) {
        report(p, at, expected("true or false", v));
        return false;
    }
    out = v.get<bool>();
    return true;
}

bool read(const json& v, const Spot& at, Problems& p, int& out) {
    bool fits = (v.is_number_integer() && v.get<long long>() >= std::numeric_limits<int>::min() &&
                 v.get<long long>() <= std::numeric_limits<int>::max()) ||
                (v.is_number_unsigned() && v.get<unsigned long long>() <= std::numeric_limits<int>::max());
    // The test looks at how the number is stored, not just at its value: a whole number held as a
    // float, such as 3.0, is refused as well.
    if (!fits) {
        report(p, at, expected("a 32-bit integer", v));
        return false;
    }
    out = v.get<int>();
    return true;
}

bool read(const json& v, const Spot& at, Problems& p, float& out) {
    double d = 0;
    // The range check is made on the double inside readNumber, so the narrowing below cannot
    // overflow. It may still round, and a tiny value such as 1e-50 becomes 0.
    if (!readNumber(v, at, p, d)) return false;
    out = static_cast<float>(d);
    return true;
}

bool read(const json& v, const Spot& at, Problems& p, std::string& out) {
    if (!v.is_string()) {
        report(p, at, expected("a string", v));
        return false;
    }
    out = v.get_ref<const std::string&>();
    return true;
}

bool read(const json& v, const Spot& at, Problems& p, Vec2& out) {
    float f[2] = {out.x, out.y};
    if (!readFloats(v, at, p, 2, 2, f, "[x, y]")) return false;
    out = {f[0], f[1]};
    return true;
}

bool readVec3At(const json& v, const Spot& at, Problems& p, Vec3& out, float defaultZ) {
    // The third slot starts with the default and is overwritten only when the array has a third
    // number: [1, 2] with defaultZ 5 gives (1, 2, 5).
    float f[3] = {0, 0, defaultZ};
    if (!readFloats(v, at, p, 2, 3, f, "[x, y] or [x, y, z]")) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

bool read(const json& v, const Spot& at, Problems& p, Vec3& out) { return readVec3At(v, at, p, out, 0.0f); }

bool read(const json& v, const Spot& at, Problems& p, Color& out) {
    const char* form = "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] with channels 0..1";
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // Length and leading # are tested before the digits. The loop then starts at 1 and ends at
        // the first bad digit, because good is part of its condition.
        bool good = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        for (std::size_t i = 1; good && i < s.size(); ++i) good = hexDigit(s[i]) >= 0;
        if (!good) {
            report(p, at, expected(form, v));
            return false;
        }
        // Takes the two digits at i and i + 1 as one byte and scales it to 0..1. In "#ff8000" the
        // pair at 3 is "80", so 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        auto channel = [&](std::size_t i) {
            return static_cast<float>(hexDigit(s[i]) * 16 + hexDigit(s[i + 1])) / 255.0f;
        };
        // A seven-character string has no alpha pair, and the colour becomes opaque. Testing the
        // size also keeps channel(7) from reading past the end.
        out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
        return true;
    }
    // The fourth value stands for alpha and stays 1 when the array has three numbers.
    float f[4] = {1, 1, 1, 1};
    if (!v.is_array() || v.size() < 3 || v.size() > 4) {
        report(p, at, expected(form, v));
        return false;
    }
    if (!readFloats(v, at, p, 3, 4, f, form)) return false;
    // The loop runs over the numbers written in the file, and the problem points at the channel
    // that is out of range.
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (f[i] < 0.0f || f[i] > 1.0f) {
            report(p, Spot(at, i), "expected a colour channel in 0..1, got " + v[i].dump());
            return false;
        }
    }
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool readLayerAt(const json& v, const Spot& at, Problems& p, const std::vector<std::string>& names,
                 int& out) {
    if (v.is_number_integer() || v.is_number_unsigned()) {
        // A huge unsigned number could turn negative or wrap when cast to long long, so it is
        // capped at 1000 first. That is still above 31, so it fails the range test, and the
        // message prints the original value.
        long long n =
            v.is_number_unsigned()
                ? static_cast<long long>(std::min<unsigned long long>(v.get<unsigned long long>(), 1000))
                : v.get<long long>();
        if (n < 0 || n > 31) {
            report(p, at, "expected a layer number 0..31, got " + v.dump());
            return false;
        }
        out = static_cast<int>(n);
        return true;
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // Names are tried up to index 31, so a name found here fits the same 0..31 range as a
        // written number. An empty string matches nothing, although unnamed slots hold empty
        // names. If two layers share a name, the lower number is taken.
        for (std::size_t i = 0; i < names.size() && i < 32; ++i) {
            if (!s.empty() && names[i] == s) {
                out = static_cast<int>(i);
                return true;
            }
        }
        report(p, at,
               "unknown layer name \"" + s + "\"" + didYouMean(s, names) +
                   " (campaign layers: " + layerList(names) + ")");
        return false;
    }
    report(p, at, expected("a layer name or number 0..31", v));
    return false;
}

bool readLayerMaskAt(const json& v, const Spot& at, Problems& p, const std::vector<std::string>& names,
                     LayerMask& out) {
    // A bare integer is the bit mask itself, whereas an integer inside a list is a layer number: 3
    // means layers 0 and 1, but [3] means layer 3, which is bit value 8.
    if (v.is_number_integer() || v.is_number_unsigned()) {
        bool fits = v.is_number_unsigned() ? v.get<unsigned long long>() <= 0xffffffffull
                                           : (v.get<long long>() >= 0 && v.get<long long>() <= 0xffffffffll);
        if (!fits) {
            report(p, at, "expected a 32-bit layer bit mask, got " + v.dump());
            return false;
        }
        out.bits = static_cast<std::uint32_t>(v.get<unsigned long long>());
        return true;
    }
    if (!v.is_array()) {
        report(p, at, expected("a list of layer names or numbers, or an integer bit mask", v));
        return false;
    }
    // An empty list is valid and gives a mask with no layer. [0, 3] gives 1 | 8 = 9, and a layer
    // named twice changes nothing.
    LayerMask mask{};
    bool ok = true;
    for (std::size_t i = 0; i < v.size(); ++i) {
        int layer = 0;
        // The shift is defined because readLayerAt yields 0 to 31. After a bad entry the loop goes
        // on, so one pass reports each bad entry of the list.
        if (readLayerAt(v[i], Spot(at, i), p, names, layer)) mask.bits |= 1u << layer;
        else ok = false;
    }
    if (ok) out = mask;
    return ok;
}

bool readNonNegativeAt(const json& v, const Spot& at, Problems& p, float& out) {
    // The number goes to a local first, because read writes its output before the sign has been
    // tested.
    float f = 0;
    if (!read(v, at, p, f)) return false;
    if (f < 0) {
        report(p, at, "expected a number of at least 0, got " + v.dump());
        return false;
    }
    out = f;
    return true;
}

bool readPositiveAt(const json& v, const Spot& at, Problems& p, float& out) {
    float f = 0;
    if (!read(v, at, p, f)) return false;
    // The test is made on the float, so a positive number too small for one, such as 1e-50, has
    // become 0 and is refused too.
    if (!(f > 0)) {
        report(p, at, "expected a number greater than 0, got " + v.dump());
        return false;
    }
    out = f;
    return true;
}

// A name a block's value may take, and what it stands for.
template <class E>
using Option = std::pair<std::string_view, E>;

// Reads a block key by key: known keys go to their readers, unknown keys are problems.
class BlockReader {
public:
    // Does all of the unknown-key checking up front, whatever keys are asked for later. The
    // allowed list and the get calls of a reader must therefore agree: a key asked for but not
    // listed is reported as unknown, and a key listed but not asked for is accepted and ignored.
    BlockReader(const JsonEntries& block, Problems& p, std::string_view what,
                std::span<const std::string_view> allowed)
        : block_(block.entries()), p_(p) {
        for (const JsonEntry& e : block_) {
            // Collects the key lengths during the pass that is made anyway, so that find can
            // answer most misses without comparing strings.
            lengths_ |= lengthBit(e.key);
            // The key's place is made only for a key that is not allowed.
            if (allowedKey(e.key, allowed, {.comment = false})) continue;
            checkKey(e.key, e.where(), p_, what, allowed, {.comment = false});
            ok_ = false;
        }
    }
    [[nodiscard]] const JsonEntry* find(std::string_view key) const {
        // A clear bit proves that no key of this length is in the block. A set bit proves nothing,
        // as another key may have the same length, so the search below still decides.
        if ((lengths_ & lengthBit(key)) == 0) return nullptr;  // most keys asked for are not written
        // A block can hold the same key more than once, so the search runs to the end instead of
        // stopping at the first match.
        const JsonEntry* found = nullptr;
        for (const JsonEntry& e : block_)
            if (e.key == key) found = &e;  // the last writer wins
        return found;
    }
    template <class T>
    void get(std::string_view key, T& out) {
        // An absent key is no failure and leaves out at its default. The read comes before && ok_
        // so that it still happens, and still reports, after an earlier key failed.
        if (const JsonEntry* e = find(key)) ok_ = read(*e->value, Spot(*e), p_, out) && ok_;
    }
    void positive(std::string_view key, float& out) {
        if (const JsonEntry* e = find(key)) ok_ = readPositiveAt(*e->value, Spot(*e), p_, out) && ok_;
    }
    void nonNegative(std::string_view key, float& out) {
        if (const JsonEntry* e = find(key)) ok_ = readNonNegativeAt(*e->value, Spot(*e), p_, out) && ok_;
    }
    void nonNegativeVec2(std::string_view key, Vec2& out) {
        if (const JsonEntry* e = find(key)) {
            // The pair is read into a copy, since read would already have written a pair such as
            // [2, -1] to out before its sign is tested. Zero is allowed here; a caller that needs
            // more has to test for it.
            Vec2 tmp = out;
            if (!read(*e->value, Spot(*e), p_, tmp)) {
                ok_ = false;
            } else if (tmp.x < 0 || tmp.y < 0) {
                addProblem(p_, e->where(), "expected a size with no negative part, got " + e->value->dump());
                ok_ = false;
            } else {
                out = tmp;
            }
        }
    }
    template <class E>
    void choice(std::string_view key, E& out, std::span<const Option<std::type_identity_t<E>>> options) {
        // E is deduced from out alone; type_identity_t takes the options out of the deduction, so
        // a plain constexpr array can be passed and converts to the span.
        const JsonEntry* e = find(key);
        if (!e) return;
        if (e->value->is_string()) {
            const std::string& written = e->value->get_ref<const std::string&>();
            for (const auto& [name, value] : options) {
                if (written.size() == name.size() && written.compare(0, name.size(), name) == 0) {
                    out = value;
                    return;
                }
            }
        }
        // Reached for an unknown name and for a value that is not a string alike, and the list is
        // built only then. For the body types it reads "dynamic", "kinematic", "static".
        std::string list;
        for (const auto& option : options)
            list.append(list.empty() ? "\"" : ", \"").append(option.first) += '"';
        addProblem(p_, e->where(), "expected one of " + list + ", got " + describeJson(*e->value));
        ok_ = false;
    }
    // Lets a component reader reject the block for a rule that spans several keys; the caller
    // reports the problem itself.
    void fail() { ok_ = false; }
    [[nodiscard]] bool ok() const { return ok_; }

private:
    static std::uint32_t lengthBit(std::string_view key) {
        // Lengths of 31 and more share the top bit, since shifting a 32-bit value by 32 or more is
        // undefined. A key of length 4 sets bit 4, which is 16.
        return 1u << std::min<std::size_t>(key.size(), 31);
    }

    std::span<const JsonEntry> block_;
    std::uint32_t lengths_ = 0;  // the lengths of the block's keys, one bit each (31: 31 or more)
    Problems& p_;
    bool ok_ = true;
};

}  // namespace

// The public readers hand over to the overloads above, where the JsonPlace turns into a Spot
// without being copied. Because a Spot refers to it, the place has to live until the call returns,
// which a function argument does.
bool readValue(const json& v, const JsonPlace& at, Problems& p, bool& out) { return read(v, at, p, out); }
bool readValue(const json& v, const JsonPlace& at, Problems& p, int& out) { return read(v, at, p, out); }
bool readValue(const json& v, const JsonPlace& at, Problems& p, float& out) { return read(v, at, p, out); }
bool readValue(const json& v, const JsonPlace& at, Problems& p, std::string& out) {
    return read(v, at, p, out);
}
bool readValue(const json& v, const JsonPlace& at, Problems& p, Vec2& out) { return read(v, at, p, out); }
bool readVec3(const json& v, const JsonPlace& at, Problems& p, Vec3& out, float defaultZ) {
    return readVec3At(v, at, p, out, defaultZ);
}
bool readValue(const json& v, const JsonPlace& at, Problems& p, Vec3& out) { return read(v, at, p, out); }
bool readValue(const json& v, const JsonPlace& at, Problems& p, Color& out) { return read(v, at, p, out); }

bool readLayer(const json& v, const JsonPlace& at, Problems& p, const std::vector<std::string>& names,
               int& out) {
    return readLayerAt(v, at, p, names, out);
}

bool readLayerMask(const json& v, const JsonPlace& at, Problems& p, const std::vector<std::string>& names,
                   LayerMask& out) {
    return readLayerMaskAt(v, at, p, names, out);
}

bool readFiniteNonNegative(const json& v, const JsonPlace& at, Problems& p, float& out) {
    return readNonNegativeAt(v, at, p, out);
}

bool readPositive(const json& v, const JsonPlace& at, Problems& p, float& out) {
    return readPositiveAt(v, at, p, out);
}

// ---- component blocks ----

constexpr std::string_view kBodyKeys[] = {"type",     "gravityScale", "constraints",
                                          "velocity", "mass",         "linearDamping"};
// Serves both directions: choice turns a name into a value, and nameIn turns a value back into a
// name. The first entry is also nameIn's fallback, so reordering the list changes what a value
// without a name is dumped as.
constexpr Option<BodyType> kBodyTypes[] = {
    {"dynamic", BodyType::Dynamic}, {"kinematic", BodyType::Kinematic}, {"static", BodyType::Static}};
constexpr Option<Constraints> kConstraints[] = {{"none", Constraints::None},
                                                {"freezeRotation", Constraints::FreezeRotation},
                                                {"freezeAll", Constraints::FreezeAll}};

// Starts from the defaults of Body::Desc, and each absent key keeps its default. Every key is read
// before ok is tested, so one pass over the block reports the problems of all its keys. The
// simpler readers below follow the same steps.
std::optional<Body::Desc> bodyFromJson(const JsonEntries& block, Problems& p) {
    BlockReader r(block, p, "body", kBodyKeys);
    Body::Desc d;
    r.choice("type", d.type, kBodyTypes);
    r.get("gravityScale", d.gravityScale);
    r.choice("constraints", d.constraints, kConstraints);
    r.get("velocity", d.velocity);
    r.positive("mass", d.mass);
    r.nonNegative("linearDamping", d.linearDamping);
    if (!r.ok()) return std::nullopt;
    return d;
}

constexpr std::string_view kColliderKeys[] = {"shape",  "size",     "radius",     "points", "offset",
                                              "sensor", "friction", "bounciness", "enabled"};
constexpr Option<ShapeKind> kShapes[] = {{"box", ShapeKind::Box},
                                         {"circle", ShapeKind::Circle},
                                         {"capsule", ShapeKind::Capsule},
                                         {"polygon", ShapeKind::Polygon},
                                         {"edge", ShapeKind::Edge}};

// Reads the keys first and then tests the rules that join them, because which sizes or points are
// valid depends on the shape, and keys may come in any order.
std::optional<ColliderData> colliderFromJson(const JsonEntries& block, Problems& p) {
    BlockReader r(block, p, "collider", kColliderKeys);
    ColliderData c;
    r.choice("shape", c.desc.shape, kShapes);
    r.nonNegativeVec2("size", c.desc.size);
    r.positive("radius", c.desc.radius);
    r.get("offset", c.desc.offset);
    r.get("sensor", c.desc.isSensor);
    r.nonNegative("friction", c.desc.friction);
    r.nonNegative("bounciness", c.desc.bounciness);
    r.get("enabled", c.enabled);
    const JsonEntry* points = r.find("points");
    if (points) {
        const json& v = *points->value;
        const Spot at(*points);
        if (!v.is_array()) {
            report(p, at, expected("a list of points [[x, y], ...]", v));
            r.fail();
        } else {
            // Written points replace the default ones instead of adding to them.
            c.desc.points.clear();
            c.desc.points.reserve(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                Vec2 pt;
                // A bad point is left out and the block fails, but the loop goes on to report
                // later bad points. The shortened list is not used, as the count test below is
                // skipped for a failed block.
                if (read(v[i], Spot(at, i), p, pt)) c.desc.points.push_back(pt);
                else r.fail();
            }
        }
    }
    // The shape rules run only when every key was read. A failed key keeps its default, and
    // testing that would report a second problem about a value the file does not contain: a
    // misspelt shape, for example, would be judged by the default shape.
    if (r.ok()) {
        // A shape's problem is reported at its points, else at the block's first key.
        auto shapeAt = [&] {
            return points ? points->where() : (block.empty() ? JsonPlace{} : block.front().where());
        };
        const std::size_t n = c.desc.points.size();
        // nonNegativeVec2 lets a zero side pass, which these two shapes cannot use; [0, 1] is
        // refused here for a box but accepted for a circle. A circle needs no rule of its own,
        // since its radius was read as positive.
        if ((c.desc.shape == ShapeKind::Box || c.desc.shape == ShapeKind::Capsule) &&
            (c.desc.size.x <= 0 || c.desc.size.y <= 0)) {
            // The sizes may come from the defaults, with no "size" in the file to point at, so the
            // place falls back to shapeAt.
            const JsonEntry* size = r.find("size");
            addProblem(p, size ? size->where() : shapeAt(), "expected a size with both sides greater than 0");
            r.fail();
        } else if (c.desc.shape == ShapeKind::Polygon && (n < 3 || n > 8)) {
            addProblem(p, shapeAt(), "expected 3 to 8 points for a polygon, got " + std::to_string(n));
            r.fail();
        } else if (c.desc.shape == ShapeKind::Edge && n < 2) {
            addProblem(p, shapeAt(), "expected at least 2 points for an edge, got " + std::to_string(n));
            r.fail();
        }
    }
    if (!r.ok()) return std::nullopt;
    return c;
}

constexpr std::string_view kRendererKeys[] = {"shape", "color", "size",    "offset",
                                              "order", "image", "visible", "sprite"};
constexpr Option<RenderShape> kRenderShapes[] = {
    {"rect", RenderShape::Rect}, {"ellipse", RenderShape::Ellipse}, {"image", RenderShape::Image}};

std::optional<Renderer::Desc> rendererFromJson(const JsonEntries& block, Problems& p) {
    BlockReader r(block, p, "renderer", kRendererKeys);
    Renderer::Desc d;
    r.choice("shape", d.shape, kRenderShapes);
    r.get("color", d.color);
    r.nonNegativeVec2("size", d.size);
    r.get("offset", d.offset);
    r.get("order", d.sortingOrder);
    r.get("image", d.image);
    r.get("visible", d.visible);
    r.get("sprite", d.sprite);
    // This rule joins two keys, so it waits until both have been read. The ok test comes first so
    // that an "image" value of the wrong type, already reported, is not reported again as missing.
    if (r.ok() && d.shape == RenderShape::Image && d.image.empty()) {
        const JsonEntry* shape = r.find("shape");
        addProblem(p, shape->where(), "expected an \"image\" file for a renderer of shape \"image\"");
        r.fail();
    }
    if (!r.ok()) return std::nullopt;
    return d;
}

constexpr std::string_view kCameraKeys[] = {"halfHeight", "background"};

std::optional<Camera::Desc> cameraFromJson(const JsonEntries& block, Problems& p) {
    BlockReader r(block, p, "camera", kCameraKeys);
    Camera::Desc d;
    r.positive("halfHeight", d.halfHeight);
    r.get("background", d.background);
    if (!r.ok()) return std::nullopt;
    return d;
}

constexpr std::string_view kLineKeys[] = {"start", "end", "world", "color", "width"};

std::optional<LineDrawer::Desc> lineFromJson(const JsonEntries& block, Problems& p) {
    BlockReader r(block, p, "line", kLineKeys);
    LineDrawer::Desc d;
    r.get("start", d.start);
    r.get("end", d.end);
    r.get("world", d.worldSpace);
    r.get("color", d.color);
    r.nonNegative("width", d.width);
    if (!r.ok()) return std::nullopt;
    return d;
}

constexpr std::string_view kRectKeys[] = {"anchor", "offset", "size", "color", "order", "blocksPointer"};

std::optional<OverlayRect::Desc> rectFromJson(const JsonEntries& block, Problems& p) {
    BlockReader r(block, p, "rect", kRectKeys);
    OverlayRect::Desc d;
    r.get("anchor", d.anchor);
    r.get("offset", d.offset);
    r.nonNegativeVec2("size", d.size);
    r.get("color", d.color);
    r.get("order", d.order);
    r.get("blocksPointer", d.blocksPointer);
    if (!r.ok()) return std::nullopt;
    return d;
}

constexpr std::string_view kTextKeys[] = {"text", "size", "color", "align"};
// The options need not be enums: here the names stand for the plain integers -1, 0 and 1.
constexpr Option<int> kAligns[] = {{"left", -1}, {"center", 0}, {"right", 1}};

std::optional<OverlayText::Desc> textFromJson(const JsonEntries& block, Problems& p) {
    BlockReader r(block, p, "text", kTextKeys);
    OverlayText::Desc d;
    r.get("text", d.text);
    r.positive("size", d.fontSize);
    r.get("color", d.color);
    r.choice("align", d.align, kAligns);
    if (!r.ok()) return std::nullopt;
    return d;
}

constexpr std::string_view kButtonKeys[] = {"interactable", "onPress", "onClick", "pressedTint"};
constexpr std::string_view kBindingKeys[] = {"object", "behaviour", "method", "arg"};

// Reads the plain keys and then the list of click bindings, each of which is a block with a
// BlockReader of its own. Bindings are checked here for their form alone; their places are stored
// with them, so a problem with what they name can still be reported where it was written.
std::optional<ButtonData> buttonFromJson(const JsonEntries& block, Problems& p) {
    BlockReader r(block, p, "button", kButtonKeys);
    ButtonData b;
    r.get("interactable", b.desc.interactable);
    r.get("onPress", b.desc.onPress);
    r.get("pressedTint", b.desc.pressedTint);
    if (const JsonEntry* clicks = r.find("onClick")) {
        const json& list = *clicks->value;
        // Unlike in the other readers, the place is made even for valid input, because each
        // binding keeps places built from it.
        const JsonPlace clicksAt = clicks->where();
        if (!list.is_array()) {
            addProblem(p, clicksAt,
                       expected("a list of {\"object\", \"behaviour\", \"method\"} bindings", list));
            r.fail();
        } else {
            for (std::size_t i = 0; i < list.size(); ++i) {
                const JsonPlace at = clicksAt / i;
                const JsonEntries entry = blockOf(list[i], at, p, "a button binding");
                // blockOf has already reported a wrong form. Without this test the empty block
                // would go on and be reported a second time for its missing keys.
                if (!list[i].is_object()) {
                    r.fail();
                    continue;
                }
                BlockReader br(entry, p, "a button binding", kBindingKeys);
                ButtonBindingData binding;
                binding.place = at;
                const JsonEntry* object = br.find("object");
                const JsonEntry* behaviour = br.find("behaviour");
                const JsonEntry* method = br.find("method");
                // All three keys are tested together and give one problem at the binding as a
                // whole, since there is no entry to point at for a key that is absent.
                if (!object || !behaviour || !method) {
                    addProblem(p, at, "expected a binding with \"object\", \"behaviour\" and \"method\"");
                    r.fail();
                    continue;
                }
                // The object value is passed on with its place and without a type check; no
                // problem is reported here for an object of an unexpected form.
                binding.object = {object->value, object->where()};
                binding.behaviourPlace = behaviour->where();
                binding.methodPlace = method->where();
                // br has its own ok flag, so an unknown key in the binding has to be carried over
                // to r, which happens in the else branch at the end of the loop body.
                bool ok = br.ok();
                ok = read(*behaviour->value, binding.behaviourPlace, p, binding.behaviour) && ok;
                ok = read(*method->value, binding.methodPlace, p, binding.method) && ok;
                if (const JsonEntry* arg = br.find("arg")) {
                    JsonValue value{arg->value, arg->where()};
                    // Objects, arrays and null are refused, which leaves strings, numbers and
                    // booleans. Which of those the method takes is not checked here.
                    if (arg->value->is_object() || arg->value->is_array() || arg->value->is_null()) {
                        addProblem(p, value.place,
                                   expected("a string, number or true/false argument", *arg->value));
                        ok = false;
                    }
                    binding.arg = std::move(value);
                }
                // Good bindings are still collected after a bad one, but r has failed by then and
                // the function returns nothing.
                if (ok) b.bindings.push_back(std::move(binding));
                else r.fail();
            }
        }
    }
    if (!r.ok()) return std::nullopt;
    return b;
}

constexpr std::string_view kJoystickKeys[] = {"axes", "snapX", "snapY", "deadZone"};
constexpr Option<Joystick::Axes> kJoystickAxes[] = {{"horizontal", Joystick::Axes::Horizontal},
                                                    {"both", Joystick::Axes::Both}};

std::optional<Joystick::Desc> joystickFromJson(const JsonEntries& block, Problems& p) {
    BlockReader r(block, p, "joystick", kJoystickKeys);
    Joystick::Desc d;
    r.choice("axes", d.axes, kJoystickAxes);
    r.get("snapX", d.snapX);
    r.get("snapY", d.snapY);
    r.nonNegative("deadZone", d.deadZone);
    if (!r.ok()) return std::nullopt;
    return d;
}

constexpr std::string_view kSoundKeys[] = {"name", "clip", "loop", "playOnAwake", "volume"};

std::optional<SoundSource::Desc> soundFromJson(const JsonEntries& block, Problems& p) {
    BlockReader r(block, p, "sound", kSoundKeys);
    SoundSource::Desc d;
    r.get("name", d.name);
    r.get("clip", d.clip);
    r.get("loop", d.loop);
    r.get("playOnAwake", d.playOnAwake);
    r.nonNegative("volume", d.volume);
    // An absent name and a written "" end up here alike, when the default is empty. The place is
    // the written name if there is one, else the block's first key, else an empty place for an
    // empty block.
    if (r.ok() && d.name.empty()) {
        const JsonEntry* name = r.find("name");
        addProblem(p, name ? name->where() : (block.empty() ? JsonPlace{} : block.front().where()),
                   "expected a non-empty \"name\" for the sound source");
        r.fail();
    }
    if (!r.ok()) return std::nullopt;
    return d;
}

namespace {

// The name `value` has in a block's options (the first option's for a value that has none).
template <class E>
const char* nameIn(std::span<const Option<E>> options, E value) {
    // Options are searched in order, so if two names stood for one value, the first would be
    // given. The list must not be empty, because the fallback takes its front.
    for (const auto& [name, option] : options)
        if (option == value) return name.data();  // every name is a literal
    return options.front().first.data();
}

}  // namespace

// The type is spelled out because an array does not deduce the span's template argument. The
// returned text is a literal, so the caller may keep the pointer.
const char* bodyTypeName(BodyType t) { return nameIn<BodyType>(kBodyTypes, t); }
const char* constraintsName(Constraints c) { return nameIn<Constraints>(kConstraints, c); }
const char* shapeName(ShapeKind s) { return nameIn<ShapeKind>(kShapes, s); }

// ---- behaviour fields ----

bool isLinkField(const FieldInfo& f) { return f.kind == FieldKind::Object || f.kind == FieldKind::Component; }

namespace {

// Every reader writes its output only when the value read, so a single value is read in place.
template <class T, class Read>
bool setTyped(void* slot, bool isArray, const json& v, const Spot& at, Problems& p, Read read) {
    // The slot is untyped, so T and isArray must match the field exactly: the address is taken as
    // a T or as a std::vector<T>, and nothing here can detect a mismatch.
    if (!isArray) return read(v, at, *static_cast<T*>(slot));
    if (!v.is_array()) {
        report(p, at, expected("an array", v));
        return false;
    }
    // Elements gather in a separate vector, which replaces the old one as a whole; the values of
    // the field's previous list are not merged in. An empty JSON array is valid and empties the
    // field.
    std::vector<T> values;
    values.reserve(v.size());
    bool ok = true;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Each element starts from a fresh value, so nothing of the one before it can carry over.
        T value{};
        if (read(v[i], Spot(at, i), value)) values.push_back(value);
        else ok = false;
    }
    if (ok) *static_cast<std::vector<T>*>(slot) = std::move(values);
    return ok;
}

}  // namespace

// Picks the C++ type for the field's kind and lets setTyped handle single values and arrays alike.
// Ray-cast hits and links are refused with a problem, so a caller should sort out links with
// isLinkField first.
bool setFieldFromJson(Behaviour& b, const FieldInfo& f, const json& v, const JsonPlace& at, Problems& p,
                      const std::vector<std::string>& layerNames) {
    void* slot = f.address(b);
    const Spot spot(at);
    // One generic lambda serves the plain kinds: the type of target selects the read overload.
    // Layer masks need their own lambda because their reader also takes the layer names.
    auto plain = [&p](const json& value, const Spot& where, auto& target) {
        return read(value, where, p, target);
    };
    switch (f.kind) {
        case FieldKind::Bool:
            return setTyped<bool>(slot, f.isArray, v, spot, p, plain);
        case FieldKind::Int:
            return setTyped<int>(slot, f.isArray, v, spot, p, plain);
        case FieldKind::Float:
            return setTyped<float>(slot, f.isArray, v, spot, p, plain);
        case FieldKind::String:
            return setTyped<std::string>(slot, f.isArray, v, spot, p, plain);
        case FieldKind::Vec2:
            return setTyped<Vec2>(slot, f.isArray, v, spot, p, plain);
        case FieldKind::Vec3:
            return setTyped<Vec3>(slot, f.isArray, v, spot, p, plain);
        case FieldKind::Color:
            return setTyped<Color>(slot, f.isArray, v, spot, p, plain);
        case FieldKind::LayerMask:
            return setTyped<LayerMask>(slot, f.isArray, v, spot, p,
                                       [&](const json& value, const Spot& where, LayerMask& target) {
                                           return readLayerMaskAt(value, where, p, layerNames, target);
                                       });
        case FieldKind::Hit:
            addProblem(p, at,
                       "field \"" + f.name + "\" holds a ray-cast hit record, which level files cannot set");
            return false;
        // Both link kinds leave the switch and reach the problem below it. The switch has no
        // default, so a compiler with that warning on can point out a kind added later.
        case FieldKind::Object:
        case FieldKind::Component:
            break;
    }
    addProblem(p, at, "field \"" + f.name + "\" is a link; it is set by the loader's link pass");
    return false;
}

double jsonNumber(float f) {
    // JSON has no infinity or NaN, so such a value is written as 0.
    if (!std::isfinite(f)) return 0.0;
    char buf[32];
    // Seven significant digits hide the noise of widening a float: 0.1f is 0.100000001490116... as
    // a double, prints as "0.1" and is read back as the double 0.1. Passing the float on directly
    // would put the long form in the dump.
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
    return std::strtod(buf, nullptr);
}

json toJson(Vec2 v) { return json::array({jsonNumber(v.x), jsonNumber(v.y)}); }
json toJson(Vec3 v) { return json::array({jsonNumber(v.x), jsonNumber(v.y), jsonNumber(v.z)}); }
json toJson(Color c) {
    return json::array({jsonNumber(c.r), jsonNumber(c.g), jsonNumber(c.b), jsonNumber(c.a)});
}

// The id is preferred and the name is used only when there is none. Hits and links use the same
// rule, so one object appears under the same text throughout the dump.
std::string dumpNameOf(const SceneObject& o) { return o.id().empty() ? o.name() : o.id(); }

namespace {

json hitToJson(const HitRecord& h) {
    // The collider stays null when nothing was hit; otherwise it is given as the object that
    // carries it, by dumpNameOf.
    json collider = nullptr;
    if (h.collider) collider = dumpNameOf(h.collider->object());
    return {{"hit", h.hit},
            {"collider", collider},
            {"point", toJson(h.point)},
            {"distance", jsonNumber(h.distance)}};
}

template <class T, class Conv>
json typedToJson(const void* slot, bool isArray, Conv conv) {
    // The counterpart of setTyped, with the same demand: T and isArray must match what the slot
    // points at. An empty vector gives [] and not null.
    if (!isArray) return conv(*static_cast<const T*>(slot));
    json out = json::array();
    for (const auto& e : *static_cast<const std::vector<T>*>(slot)) out.push_back(conv(e));
    return out;
}

}  // namespace

// Every kind can be written, including the hits and links that setFieldFromJson refuses, so the
// dump shows more than a level file can set.
json fieldToJson(Behaviour& b, const FieldInfo& f) {
    const void* slot = f.address(b);
    auto same = [](const auto& v) { return json(v); };
    switch (f.kind) {
        case FieldKind::Bool:
            if (!f.isArray) return *static_cast<const bool*>(slot);
            {
                json out = json::array();
                // std::vector<bool> packs its elements and may hand out proxy objects instead of
                // bools, so this kind does not go through typedToJson. The loop variable of type
                // bool makes a real value for json.
                for (bool e : *static_cast<const std::vector<bool>*>(slot)) out.push_back(e);
                return out;
            }
        case FieldKind::Int:
            return typedToJson<int>(slot, f.isArray, same);
        case FieldKind::Float:
            return typedToJson<float>(slot, f.isArray, [](float v) { return json(jsonNumber(v)); });
        case FieldKind::String:
            return typedToJson<std::string>(slot, f.isArray, same);
        case FieldKind::Vec2:
            return typedToJson<Vec2>(slot, f.isArray, [](Vec2 v) { return toJson(v); });
        case FieldKind::Vec3:
            return typedToJson<Vec3>(slot, f.isArray, [](Vec3 v) { return toJson(v); });
        case FieldKind::Color:
            return typedToJson<Color>(slot, f.isArray, [](Color v) { return toJson(v); });
        case FieldKind::LayerMask:
            // The mask is written as its integer bits, a form that readLayerMaskAt takes back;
            // layer names are not restored.
            return typedToJson<LayerMask>(slot, f.isArray, [](LayerMask m) { return json(m.bits); });
        case FieldKind::Hit:
            return typedToJson<HitRecord>(slot, f.isArray, hitToJson);
        case FieldKind::Object:
        case FieldKind::Component: {
            // A link is written as the name of the object it leads to, and a component link as
            // that of its object too. An unset link gives null, so an array keeps its length and
            // the positions of its other links.
            auto one = [&](std::size_t i) -> json {
                SceneObject* o = f.linkedObject ? f.linkedObject(slot, i) : nullptr;
                return o ? json(dumpNameOf(*o)) : json(nullptr);
            };
            // A single link is asked for as index 0, so the same callback serves both forms.
            if (!f.isArray) return one(0);
            json out = json::array();
            const std::size_t n = f.arraySize ? f.arraySize(slot) : 0;
            for (std::size_t i = 0; i < n; ++i) out.push_back(one(i));
            return out;
        }
    }
    // Reached only if kind holds a value outside the enumeration.
    return nullptr;
}

// ---- files ----

std::optional<json> parseJsonText(const std::string& text, const std::string& file, Problems& p) {
    // Nearly every file is valid: the plain reader takes those in one pass, and anything it does
    // not take is parsed again by the checking parse, which alone words a file's problems.
    if (std::optional<json> doc = readPlainJson(text)) return doc;
    // Problems come from this second parse alone, so a text that the plain reader declines costs
    // two passes but is not reported twice.
    return parseJsonChecked(text, file, p);
}

std::optional<std::string> readTextFile(const std::string& path, Problems& p) {
    std::error_code ec;
    // Some platforms let a directory be opened as a stream and fail only on reading, so it is
    // tested first to give a clear message. If the test itself fails, for example because the path
    // does not exist, it returns false and the open below reports the problem.
    if (std::filesystem::is_directory(path, ec)) {
        p.push_back({path, "", "cannot read the file: it is a directory"});
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        p.push_back({path, "", "cannot read the file (missing or not readable)"});
        return std::nullopt;
    }
    // Read straight into the text, with room for the size the file has now (it may still grow).
    std::string text;
    // The size is just a hint that saves regrowing the text. If it cannot be had, the file is
    // still read in full.
    if (const auto size = std::filesystem::file_size(path, ec); !ec) text.reserve(size);
    char chunk[1 << 16];
    while (in) {
        in.read(chunk, sizeof chunk);
        // The last read normally comes up short and sets the stream's fail state, yet its bytes
        // count. They are appended before the loop tests the stream again: a file of 70000 bytes
        // arrives as 65536 and then 4464.
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end sets eof and fail, so testing the stream itself would refuse every file.
    // bad is set for a real read error, and the part read so far is then dropped.
    if (in.bad()) {
        p.push_back({path, "", "cannot read the file"});
        return std::nullopt;
    }
    return text;
}

std::optional<json> readJsonFile(const std::string& path, Problems& p) {
    std::optional<std::string> text = readTextFile(path, p);
    // The problem has already been added by readTextFile. An empty file is not caught here: it
    // gives an empty text, which goes on to the parser.
    if (!text) return std::nullopt;
    return parseJsonText(*text, path, p);
}

}  // namespace trap
