/*
 * Picks an installed font file that can show a whole sample text. The sample is reduced to a set
 * of characters, fontconfig sorts its fonts by closeness to a sans-serif pattern carrying that
 * set, and the first font whose own set contains it wins.
 */
#include "app/sdl_fonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace trap::sdl {

namespace {

// These deleters let unique_ptr release fontconfig's objects through their own destroy calls.
struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct CharSetFree {
    void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
struct FontSetFree {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// The characters of a UTF-8 text; malformed bytes are skipped.
std::unique_ptr<FcCharSet, CharSetFree> charactersOf(const std::string& text) {
    std::unique_ptr<FcCharSet, CharSetFree> set(FcCharSetCreate());
    const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        FcChar32 c = 0;
        const int used = FcUtf8ToUcs4(bytes, &c, left);
        if (used <= 0) {
            // Steps over a single byte and tries again, so malformed input still brings the loop
            // to its end.
            ++bytes;
            --left;
            continue;
        }
        // Spaces and control characters are left out, so a font need not list them to qualify.
        if (c > 0x20) FcCharSetAddChar(set.get(), c);
        bytes += used;
        left -= used;
    }
    return set;
}

}  // namespace

std::string findFont(const std::string& sample, std::string& problem) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        problem = "fontconfig could not load its configuration";
        return {};
    }
    const auto wanted = charactersOf(sample);
    std::unique_ptr<FcPattern, PatternFree> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
    // Both substitutions must come before the sort: they apply the configured rules and fill in
    // properties the pattern leaves unset.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, FontSetFree> fonts(
        FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
    std::string file;
    // The best match that has every character of the sample.
    for (int i = 0; fonts && i < fonts->nfont && file.empty(); ++i) {
        FcCharSet* has = nullptr;
        FcChar8* path = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
            FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch)
            continue;
        // The path belongs to fontconfig, so it is copied into a string before the set and
        // configuration are released. An empty sample accepts the first font that has both
        // properties.
        if (FcCharSetIsSubset(wanted.get(), has)) file = reinterpret_cast<const char*>(path);
    }
    if (file.empty())
        problem = fonts && fonts->nfont > 0
                      ? "no installed font has every character of \"" + sample +
                            "\" (install one that covers Chinese, such as fonts-wqy-microhei)"
                      : "fontconfig knows no fonts (install one, such as fonts-wqy-microhei)";
    FcConfigDestroy(config);
    return file;
}

}  // namespace trap::sdl
