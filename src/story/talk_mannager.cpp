#include "story/talk_mannager.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "platform/engine.h"
#include "player/player.h"
#include "player/source.h"

namespace trap {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// One code point from UTF-8 at s[i]; `length` gets the bytes used. A malformed sequence gives
// U+FFFD for its first byte, so a bad line still types.
char32_t decodeUtf8At(std::string_view s, std::size_t i, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(s[i]);
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        least = 0x10000;
    } else {
        return kReplacement;
    }
    if (i + extra >= s.size()) return kReplacement;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    length = extra + 1;
    return cp;
}

}  // namespace

// Named rather than file-local: a routine keeps one as a local, and its frame is not file-local.
namespace talk_text {

// The line's 16-bit text units, the way it is typed, one code point after another: one unit for a code point
// below U+10000, else its surrogate pair. Decoded as it goes, so a line starts typing without a copy.
class Utf16Units {
public:
    explicit Utf16Units(std::string_view s) : s_(s) {}
    // The next unit into `unit`; false at the end of the line.
    bool next(char16_t& unit) {
        if (low_ != 0) {
            unit = std::exchange(low_, 0);
            return true;
        }
        if (at_ >= s_.size()) return false;
        std::size_t length = 1;
        const char32_t cp = decodeUtf8At(s_, at_, length);
        at_ += length;
        if (cp < 0x10000) {
            unit = static_cast<char16_t>(cp);
        } else {
            const char32_t v = cp - 0x10000;
            unit = static_cast<char16_t>(0xD800 + (v >> 10));
            low_ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        }
        return true;
    }

private:
    std::string_view s_;
    std::size_t at_ = 0;
    char16_t low_ = 0;  // the second half of a pair, still to come
};

}  // namespace talk_text

namespace {

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

void TalkMannager::describe(TypeBuilder<TalkMannager>& t) {
    t.about(
        "One conversation typed out line by line in a talk box, advanced by a tap, a click or Space, "
        "freezing the player meanwhile.");
    t.needsTag("Player");
    t.field("player", &TalkMannager::player, Access::Private);
    t.means("The object tagged \"Player\", frozen while the box is up; found when created.");
    t.field("TalkBox", &TalkMannager::TalkBox);
    t.needed();
    t.means(
        "The talk box: the conversation runs, and the player is held still, while it is active; something "
        "else must show it.");
    t.field("TalkText", &TalkMannager::TalkText);
    t.needed();
    t.means("The text in the box that shows the line being typed.");
    t.field("TalkLines", &TalkMannager::TalkLines);
    t.means("The lines, in order; there must be at least one.");
    t.field("isScrolling", &TalkMannager::isScrolling, Access::Private);
    t.means("A line is being typed; presses meanwhile are dropped, not kept.");
    t.field("TextSpeed", &TalkMannager::TextSpeed);
    t.means(
        "Seconds of game time between two typed characters, and after the last before the line can be "
        "advanced (a paused game holds the typing).");
    t.field("TalkStart", &TalkMannager::TalkStart, Access::Private);
    t.means(
        "Set when the first line starts and never cleared, so the conversation plays once; shown again, the "
        "box keeps its last line and closes on the next press.");
    t.field("CantMove", &TalkMannager::CantMove);
    t.means("When on, the player stays frozen after the last line, for whatever comes next to release it.");
    t.field("HitComputer", &TalkMannager::HitComputer);
    t.means(
        "When on, the typing sound plays as each line starts (once a line, not per character); the box's hub "
        "must then have audioWordsSource, or no line is typed.");
    t.field("currentLine", &TalkMannager::currentLine, Access::Private);
    t.means(
        "Index of the line shown, from 0; a tap, click or Space on a fully typed line moves on, and past the "
        "last one the box closes.");
    t.method("TalkBoxSetactive", &TalkMannager::TalkBoxSetactive);
    t.means("Hides the talk box without releasing the player.");
}

void TalkMannager::onCreate() {
    player = engine().scene().findByTag("Player");
    // Room for the longest line, so typing one in play allocates nothing.
    std::size_t longest = 0;
    for (const std::string& line : TalkLines) longest = std::max(longest, line.size());
    if (TalkText != nullptr) TalkText->desc.text.reserve(longest);
}

void TalkMannager::onFrame() {
    if (!need(TalkBox, "TalkBox").activeInHierarchy()) return;
    need<Animator>(player, "player").setFloat("Run", 0.0f);
    freezePlayer(true);
    if (!TalkStart) {
        startRoutine(ScrollingText());
        TalkStart = true;
    }
    need<Body>(player, "player").setVelocityX(0.0f);
    const Input& input = engine().input();
    if (!input.pointerDown() && !input.keyDown(Key::Space)) return;
    // A press while a line is typing is dropped, not kept for later.
    if (isScrolling) return;
    ++currentLine;
    if (currentLine < static_cast<int>(TalkLines.size())) {
        startRoutine(ScrollingText());
    } else {
        TalkBox->deactivate();
        if (!CantMove) freezePlayer(false);
    }
}

void TalkMannager::TalkBoxSetactive() { need(TalkBox, "TalkBox").deactivate(); }

void TalkMannager::freezePlayer(bool frozen) {
    auto& p = need<Player>(player, "player");
    p.CantAttact = frozen;
    p.CantJump = frozen;
    p.CantMoveX = frozen;
}

Routine TalkMannager::ScrollingText() {
    if (HitComputer) need<Source>(&object(), "Source").WordsSource();
    isScrolling = true;
    OverlayText& shown = need(TalkText, "TalkText");
    // The shown text grows in place, in storage kept from line to line: typing a character
    // allocates nothing.
    shown.desc.text.clear();
    const bool lineExists = currentLine >= 0 && currentLine < static_cast<int>(TalkLines.size());
    const std::string* line = lineExists ? &TalkLines[static_cast<std::size_t>(currentLine)] : nullptr;
    // Read in place: TalkLines is level data and stays as loaded while the line types.
    talk_text::Utf16Units units(need(line, "TalkLines"));
    shown.desc.text.reserve(line->size());
    char16_t pendingHigh = 0;
    for (char16_t unit = 0; units.next(unit);) {
        // The first half of a pair takes its own step but shows nothing until its second half.
        if (isHighSurrogate(unit)) {
            pendingHigh = unit;
        } else {
            std::string& text = shown.desc.text;
            if (isLowSurrogate(unit) && pendingHigh != 0) {
                appendUtf8(text, 0x10000 + ((static_cast<char32_t>(pendingHigh) - 0xD800) << 10) +
                                     (static_cast<char32_t>(unit) - 0xDC00));
            } else {
                appendUtf8(text, unit);
            }
            pendingHigh = 0;
        }
        co_await wait(TextSpeed);
    }
    isScrolling = false;
}

}  // namespace trap
