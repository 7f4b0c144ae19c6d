// JSON text to a document.
//
// The plain reader walks the text once with an explicit stack of open containers, writing each
// value straight into its place in the document: an object's value goes into the map node made
// for its key (the map itself tells a key written twice), an array's into a new last element.
// A container's map or vector lives on the heap, so its address stays put while the value that
// holds it moves inside a growing parent array. Strings without escapes or non-ASCII bytes are
// taken as they stand in the text; the rest are decoded into a scratch buffer, their UTF-8
// checked as nlohmann's lexer checks it. A number of up to 19 digits is converted exactly by
// hand when it can be (an integer, or a double that takes one rounding); the rest go to
// std::from_chars, which rounds as correctly as the strtod nlohmann calls. At the first thing it
// does not take the reader simply gives up, and the caller parses again with nlohmann's parser,
// which words the problem.
#include "platform/json_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace trap {

using nlohmann::json;

namespace {

// Byte classes for the plain reader's inner loops.
constexpr std::array<bool, 256> kJsonSpace = [] {
    std::array<bool, 256> t{};
    t[' '] = t['\n'] = t['\r'] = t['\t'] = true;
    return t;
}();
// Bytes a string takes as they stand: not the quote, the backslash, a control character or the
// start of a UTF-8 sequence.
constexpr std::array<bool, 256> kJsonPlainChar = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c) t[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return t;
}();

constexpr std::array<double, 23> kExactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

class PlainJsonReader {
public:
    // The text's terminating NUL stops every inner loop, so they test no bounds; a NUL inside the
    // text ends a loop the same way and then reads as a byte the grammar has no place for.
    explicit PlainJsonReader(const std::string& text) : at_(text.c_str()), end_(text.c_str() + text.size()) {
        open_.reserve(32);
    }

    bool read(json& root) {
        if (end_ - at_ >= 3 && std::memcmp(at_, "\xEF\xBB\xBF", 3) == 0) at_ += 3;
        root_ = &root;
        for (;;) {
            skipSpace();
            switch (*at_) {
                case '{': {
                    ++at_;
                    json* made = place(json::value_t::object);
                    if (!made) return false;
                    auto* object = made->get_ptr<json::object_t*>();
                    skipSpace();
                    if (*at_ == '}') {
                        ++at_;
                        break;
                    }
                    open_.push_back({object, nullptr});
                    if (!key()) return false;
                    continue;
                }
                case '[': {
                    ++at_;
                    json* made = place(json::value_t::array);
                    if (!made) return false;
                    auto* array = made->get_ptr<json::array_t*>();
                    skipSpace();
                    if (*at_ == ']') {
                        ++at_;
                        break;
                    }
                    // Most arrays in a level file are vectors and colours of two to four numbers.
                    array->reserve(4);
                    open_.push_back({nullptr, array});
                    continue;
                }
                case '"': {
                    ++at_;
                    std::string_view s;
                    if (!string(s, valueScratch_)) return false;
                    if (!place(s)) return false;
                    break;
                }
                case 't': {
                    if (!literal("true")) return false;
                    json* made = place(json::value_t::boolean);
                    if (!made) return false;
                    *made->get_ptr<json::boolean_t*>() = true;
                    break;
                }
                case 'f':
                    if (!literal("false") || !place(json::value_t::boolean)) return false;
                    break;
                case 'n':
                    if (!literal("null") || !place(json::value_t::null)) return false;
                    break;
                default:
                    if (!number()) return false;
                    break;
            }
            // A value is complete: close the containers it completes, then read the next key.
            for (;;) {
                skipSpace();
                if (open_.empty()) return at_ == end_;
                const Open& top = open_.back();
                const char c = *at_++;
                if (c == ',') {
                    if (top.object) {
                        skipSpace();
                        if (!key()) return false;
                    }
                    break;
                }
                if (c != (top.array ? ']' : '}')) return false;
                open_.pop_back();
            }
        }
    }

private:
    struct Open {
        json::object_t* object;  // exactly one of the two is set
        json::array_t* array;
    };

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // A new value, made from `from` (a type, for the type's zero, or a string), where the next
    // value goes: the document itself, the innermost open array's next element, or the innermost
    // open object's member under the key just read. Made in place, so no temporary is built and
    // destroyed. Null when the object has that key already.
    template <class From>
    json* place(From from) {
        if (open_.empty()) {
            *root_ = json(from);
            return root_;
        }
        const Open& top = open_.back();
        if (top.array) return &top.array->emplace_back(from);
        // Files written by a dump have their keys in order, which makes the hint right.
        const std::size_t size = top.object->size();
        json& made = top.object->emplace_hint(top.object->end(), key_, from)->second;
        return top.object->size() != size ? &made : nullptr;
    }

    void skipSpace() {
        const char* at = at_;
        while (kJsonSpace[static_cast<unsigned char>(*at)]) {
            ++at;
            if constexpr (std::endian::native == std::endian::little) {
                // Indentation: a run of spaces, eight bytes at a time.
                while (*at == ' ' && end_ - at >= 8) {
                    std::uint64_t word = 0;
                    std::memcpy(&word, at, 8);
                    if (const std::uint64_t notSpace = word ^ 0x2020202020202020ull; notSpace != 0) {
                        at += std::countr_zero(notSpace) / 8;
                        break;
                    }
                    at += 8;
                }
            }
        }
        at_ = at;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() ||
            std::memcmp(at_, word.data(), word.size()) != 0)
            return false;
        at_ += word.size();
        return true;
    }

    // `"key" :`, kept in `key_` for the value that follows.
    bool key() {
        if (*at_ != '"') return false;
        ++at_;
        if (!string(key_, keyScratch_)) return false;
        skipSpace();
        if (*at_ != ':') return false;
        ++at_;
        return true;
    }

    // The string whose opening quote was just read. The view is into the text, or into
    // `scratch` when the string has escapes or non-ASCII bytes.
    bool string(std::string_view& out, std::string& scratch) {
        const char* start = at_;
        if constexpr (std::endian::native == std::endian::little) {
            // Eight bytes at a time while none is a quote, a backslash, a control character or
            // above 0x7F (bytes that are zero in `x ^ c` are c; `(v - 0x01..) & ~v & 0x80..` marks
            // the bytes of v below 0x01, `(w - 0x20..) & ~w & 0x80..` those of w below 0x20).
            constexpr std::uint64_t kOnes = 0x0101010101010101ull;
            constexpr std::uint64_t kHigh = 0x8080808080808080ull;
            while (end_ - at_ >= 8) {
                std::uint64_t w = 0;
                std::memcpy(&w, at_, 8);
                const std::uint64_t quote = w ^ (kOnes * '"');
                const std::uint64_t backslash = w ^ (kOnes * '\\');
                const std::uint64_t stop = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                                           ((w - kOnes * 0x20) & ~w) | w;
                if ((stop & kHigh) != 0) {
                    at_ += std::countr_zero(stop & kHigh) / 8;
                    break;
                }
                at_ += 8;
            }
        }
        while (kJsonPlainChar[static_cast<unsigned char>(*at_)]) ++at_;
        if (*at_ == '"') {
            out = {start, static_cast<std::size_t>(at_ - start)};
            ++at_;
            return true;
        }
        return decodedString(start, out, scratch);
    }

    // The rest of a string from `start` on, at the first byte that needs more than a copy.
    [[gnu::noinline]] bool decodedString(const char* start, std::string_view& out, std::string& scratch) {
        scratch_ = &scratch;
        scratch.assign(start, at_);
        while (at_ != end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                out = scratch;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (!escape()) return false;
            } else if (c < 0x80) {
                scratch_->push_back(static_cast<char>(c));
                ++at_;
            } else if (!utf8(c)) {
                return false;
            }
        }
        return false;
    }

    // One UTF-8 sequence starting with `lead`, as the lexer takes them: no overlong forms, no
    // surrogates, nothing above U+10FFFF.
    bool utf8(unsigned char lead) {
        int more = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end_ - at_ <= more) return false;
        for (int i = 1; i <= more; ++i) {
            const auto c = static_cast<unsigned char>(at_[i]);
            if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return false;
        }
        scratch_->append(at_, static_cast<std::size_t>(more + 1));
        at_ += more + 1;
        return true;
    }

    bool escape() {
        ++at_;  // the backslash
        if (at_ == end_) return false;
        const char c = *at_++;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                scratch_->push_back(c);
                return true;
            case 'b':
                scratch_->push_back('\b');
                return true;
            case 'f':
                scratch_->push_back('\f');
                return true;
            case 'n':
                scratch_->push_back('\n');
                return true;
            case 'r':
                scratch_->push_back('\r');
                return true;
            case 't':
                scratch_->push_back('\t');
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        std::uint32_t code = 0;
        if (!hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(code);
        return true;
    }

    bool hex4(std::uint32_t& code) {
        if (end_ - at_ < 4) return false;
        for (int i = 0; i < 4; ++i) {
            const char c = *at_++;
            std::uint32_t digit = 0;
            if (isDigit(c)) digit = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
            else return false;
            code = code * 16 + digit;
        }
        return true;
    }

    void appendUtf8(std::uint32_t code) {
        if (code < 0x80) {
            scratch_->push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            scratch_->push_back(static_cast<char>(0xC0 | (code >> 6)));
            scratch_->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            scratch_->push_back(static_cast<char>(0xE0 | (code >> 12)));
            scratch_->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            scratch_->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            scratch_->push_back(static_cast<char>(0xF0 | (code >> 18)));
            scratch_->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            scratch_->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            scratch_->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // A number as the JSON grammar has it (no '+', no leading zeros, digits on both sides of the
    // point), typed as nlohmann types it.
    bool number() {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (!isDigit(*at_)) return false;
        const char* digits = at_;
        if (*at_++ != '0')
            while (isDigit(*at_)) ++at_;
        const char* integerEnd = at_;
        const char* fraction = at_;
        bool integer = true;
        if (*at_ == '.') {
            fraction = ++at_;
            if (!isDigit(*at_)) return false;
            while (isDigit(*at_)) ++at_;
            integer = false;
        }
        const char* fractionEnd = integer ? fraction : at_;
        int exponent = 0;
        if (*at_ == 'e' || *at_ == 'E') {
            ++at_;
            const bool negativeExponent = *at_ == '-';
            if (*at_ == '+' || *at_ == '-') ++at_;
            if (!isDigit(*at_)) return false;
            for (; isDigit(*at_); ++at_)
                if (exponent < 100000) exponent = exponent * 10 + (*at_ - '0');
            if (negativeExponent) exponent = -exponent;
            integer = false;
        }
        // Up to 19 digits make an exact 64-bit integer. As a double it is exact too when it is at
        // most 2^53, and so is a power of ten up to 10^22, so one multiplication or division,
        // rounded once, gives the correctly rounded value.
        const auto fractionDigits = static_cast<int>(fractionEnd - fraction);
        if ((integerEnd - digits) + fractionDigits <= 19) {
            std::uint64_t mantissa = 0;
            for (const char* c = digits; c != integerEnd; ++c) mantissa = mantissa * 10 + (*c - '0');
            for (const char* c = fraction; c != fractionEnd; ++c) mantissa = mantissa * 10 + (*c - '0');
            if (integer) {
                if (!negative) return put<json::number_unsigned_t>(json::value_t::number_unsigned, mantissa);
                if (mantissa <= std::uint64_t{1} << 63)
                    return put<json::number_integer_t>(json::value_t::number_integer,
                                                       static_cast<json::number_integer_t>(0 - mantissa));
            } else if (const int scale = exponent - fractionDigits;
                       mantissa <= std::uint64_t{1} << 53 && scale >= -22 && scale <= 22) {
                double d = static_cast<double>(mantissa);
                d = scale < 0 ? d / kExactPowersOfTen[static_cast<std::size_t>(-scale)]
                              : d * kExactPowersOfTen[static_cast<std::size_t>(scale)];
                return put<json::number_float_t>(json::value_t::number_float, negative ? -d : d);
            }
        }
        if (integer) {
            if (negative) {
                std::int64_t v = 0;
                if (std::from_chars(start, at_, v).ec == std::errc{})
                    return put<json::number_integer_t>(json::value_t::number_integer, v);
            } else {
                std::uint64_t v = 0;
                if (std::from_chars(start, at_, v).ec == std::errc{})
                    return put<json::number_unsigned_t>(json::value_t::number_unsigned, v);
            }
            // Too large for its integer type: a double, as with nlohmann.
        }
        double d = 0;
        const auto [end, ec] = std::from_chars(start, at_, d);
        // Out of range (either way) goes to the checking parse, which takes what strtod makes of it.
        if (ec != std::errc{} || end != at_ || !std::isfinite(d)) return false;
        return put<json::number_float_t>(json::value_t::number_float, d);
    }

    template <class T>
    bool put(json::value_t type, T value) {
        json* made = place(type);
        if (!made) return false;
        *made->get_ptr<T*>() = value;
        return true;
    }

    const char* at_;
    const char* end_;
    json* root_ = nullptr;
    std::vector<Open> open_;
    std::string_view key_;  // the key whose value comes next
    std::string keyScratch_;
    std::string valueScratch_;
    std::string* scratch_ = nullptr;  // where the string being decoded goes
};

// Builds the document as json::parse does, and notes every key written twice in one object
// (json::parse keeps the last one without a word, which hides a typo in a hand-written file).
class CheckingSax {
public:
    explicit CheckingSax(json& root) : root_(root) {}

    bool null() { return put(json(nullptr)); }
    bool boolean(bool v) { return put(json(v)); }
    bool number_integer(json::number_integer_t v) { return put(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
    bool number_float(json::number_float_t v, const json::string_t&) { return put(json(v)); }
    bool string(json::string_t& v) { return put(json(std::move(v))); }
    bool binary(json::binary_t& v) {
        return put(json::binary(std::move(static_cast<std::vector<std::uint8_t>&>(v))));
    }
    bool start_object(std::size_t) { return open(json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_array() { return close(); }
    bool key(json::string_t& k) {
        Frame& f = stack_.back();
        if (!f.keys.insert(k).second) duplicates_.push_back({pointerTo(k), k});
        f.key = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        return false;
    }

    // The keys written twice (JSON pointer, key), in file order.
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& duplicates() const {
        return duplicates_;
    }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    struct Frame {
        json* value;
        std::string key;  // objects: the key whose value comes next
        std::set<std::string, std::less<>> keys;
        std::size_t index = 0;  // arrays: the index of the value that comes next
    };

    // Where the next value goes. A repeated key overwrites, as with json::parse.
    json* slot() {
        if (stack_.empty()) return &root_;
        Frame& f = stack_.back();
        if (f.value->is_array()) {
            f.value->push_back(nullptr);
            return &f.value->back();
        }
        return &(*f.value)[f.key];
    }
    bool put(json v) {
        *slot() = std::move(v);
        advance();
        return true;
    }
    // Pointers into the open containers stay valid: an array grows only while none of its
    // elements is open.
    bool open(json v) {
        json* s = slot();
        *s = std::move(v);
        stack_.push_back({s, {}, {}, 0});
        return true;
    }
    bool close() {
        stack_.pop_back();
        advance();
        return true;
    }
    void advance() {
        if (!stack_.empty() && stack_.back().value->is_array()) ++stack_.back().index;
    }
    std::string pointerTo(const std::string& key) const {
        std::string out;
        for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
            const Frame& f = stack_[i];
            out += '/';
            out += f.value->is_array() ? std::to_string(f.index) : pointerToken(f.key);
        }
        out += '/';
        out += pointerToken(key);
        return out;
    }

    json& root_;
    std::vector<Frame> stack_;
    std::vector<std::pair<std::string, std::string>> duplicates_;
    std::string error_;
};

}  // namespace

std::optional<json> readPlainJson(const std::string& text) {
    json root;
    PlainJsonReader reader(text);
    if (!reader.read(root)) return std::nullopt;
    return root;
}

std::optional<json> parseJsonChecked(const std::string& text, const std::string& file, Problems& p) {
    json root;
    CheckingSax sax(root);
    if (!json::sax_parse(text, &sax)) {
        std::string what = sax.error();
        const std::string marker = "parse error ";
        if (auto pos = what.find(marker); pos != std::string::npos) {
            p.push_back({file, "", "malformed JSON " + what.substr(pos + marker.size())});
        } else {
            // A number too large for any JSON number type comes out as out_of_range, without a place.
            if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
            p.push_back({file, "", "malformed JSON: " + what});
        }
        return std::nullopt;
    }
    for (const auto& [pointer, key] : sax.duplicates())
        p.push_back({file, pointer,
                     "duplicate key " + json(key).dump(-1, ' ', false, json::error_handler_t::replace) +
                         " (a key may appear only once in an object)"});
    return root;
}

}  // namespace trap
