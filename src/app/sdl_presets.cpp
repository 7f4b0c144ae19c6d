/*
 * Builds short sounds and a music loop by arithmetic alone, and packs samples into a WAV image. A
 * preset function sizes a Track, mixes tones and noise bursts into it at chosen times, and takes
 * the finished samples out. synthesisePreset finds that function by name in a table. Noise seeds
 * are fixed, so a preset gives the same samples on each call.
 */
#include "app/sdl_presets.h"

#include "platform/sound_presets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace trap::sdl {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kRate = static_cast<float>(kPresetSampleRate);

enum class Wave { Sine, Square, Triangle, Saw };

// One tone: a waveform whose pitch sweeps exponentially from `from` to `to` Hz.
struct Voice {
    // Presets name only the fields they change. One that leaves out attack and decay gets a 5 ms
    // rise and a linear fade.
    Wave wave = Wave::Square;
    // Both pitches must be above zero, since the sweep is computed from their ratio.
    float from = 440.0f;
    float to = 440.0f;
    float volume = 0.3f;
    float attack = 0.005f;
    float decay = 0.0f;  // > 0: exponential decay time constant; 0: linear fade over the length
    float vibratoHz = 0.0f;
    float vibratoDepth = 0.0f;  // relative pitch deviation
    float duty = 0.5f;          // square waves
};

// One burst of noise through a one-pole low-pass (smoothing 1 = white, small = rumble).
struct Burst {
    float volume = 0.3f;
    // The fraction of the gap to the new noise value that is closed per sample; at 0.08 fast
    // changes are mostly lost and low rumble remains.
    float smoothing = 1.0f;
    float decay = 0.0f;
    std::uint32_t seed = 1;
};

// Note 69 is 440 Hz and each 12 notes double the pitch, so 81 gives 880 Hz and 45 gives 110 Hz.
float midiHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// Loudness at time t of a sound: the product of a linear rise, a decaying body and a short
// release. A zero attack starts at full level, without dividing by it.
float envelope(float t, float length, float attack, float decay) {
    float a = attack > 0.0f && t < attack ? t / attack : 1.0f;
    float body = decay > 0.0f ? std::exp(-t / decay) : 1.0f - t / length;
    // A few milliseconds of release so no sound ends on a click.
    float release = std::min(1.0f, (length - t) / 0.004f);
    // The release reaches into the last 4 ms: 2 ms before the end it halves the level. The floor
    // at zero keeps rounding from turning the level negative.
    return std::max(0.0f, a * body * release);
}

// One sample of a waveform in -1..1. The phase counts cycles, not radians, and must lie in 0..1;
// duty matters only to the square wave, as the part of the cycle spent high.
float waveAt(Wave wave, float phase, float duty) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        case Wave::Square:
            return phase < duty ? 1.0f : -1.0f;
        case Wave::Triangle:
            // Falls from 1 at phase 0 to -1 at 0.5, then climbs back to 1.
            return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
        case Wave::Saw:
            return 2.0f * phase - 1.0f;
    }
    return 0.0f;
}

// A silent buffer of fixed length that sounds are added to. Overlapping sounds sum, and may pass
// the -1..1 range until take() clamps them.
class Track {
public:
    explicit Track(float seconds) : samples_(static_cast<std::size_t>(seconds * kRate), 0.0f) {}

    void tone(float start, float length, const Voice& v) {
        float phase = 0.0f;
        forEach(start, length, [&](float t) {
            // Equal times give equal pitch ratios: a sweep from 280 to 720 Hz passes about 449 Hz
            // halfway, not 500.
            float f = v.from * std::pow(v.to / v.from, t / length);
            if (v.vibratoDepth > 0.0f) f *= 1.0f + v.vibratoDepth * std::sin(kTwoPi * v.vibratoHz * t);
            // Phase is summed sample by sample because the pitch changes; multiplying the current
            // pitch by the elapsed time would bend the sweep.
            phase += f / kRate;
            // Wrapping keeps the phase in the range waveAt expects and stops it losing precision
            // as it grows.
            phase -= std::floor(phase);
            return v.volume * envelope(t, length, v.attack, v.decay) * waveAt(v.wave, phase, v.duty);
        });
    }

    void noise(float start, float length, const Burst& b) {
        std::uint32_t state = b.seed;
        float filtered = 0.0f;
        forEach(start, length, [&](float t) {
            // Unsigned arithmetic wraps around, which the generator depends on; the same seed
            // repeats the same noise.
            state = state * 1664525u + 1013904223u;
            // The top 24 bits fit a float exactly; dividing by 2^23 and subtracting 1 maps them to
            // -1 up to just below 1.
            float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
            filtered += b.smoothing * (white - filtered);
            return b.volume * envelope(t, length, 0.002f, b.decay) * filtered;
        });
    }

    // Moves the buffer out, so this must be the last call on a track.
    std::vector<float> take() {
        for (float& s : samples_) s = std::clamp(s, -1.0f, 1.0f);
        return std::move(samples_);
    }

private:
    // Adds sampleAt(t) to each sample of the span, with t in seconds from the sound's own start.
    // Calls run in time order, once per sample, because the callers carry phase or filter state
    // between them. Start and length must not be negative, since they become unsigned counts.
    template <class F>
    void forEach(float start, float length, F&& sampleAt) {
        auto first = static_cast<std::size_t>(start * kRate);
        auto count = static_cast<std::size_t>(length * kRate);
        // A sound that runs past the end of the track is cut there; the track does not grow.
        for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i)
            samples_[first + i] += sampleAt(static_cast<float>(i) / kRate);
    }
    std::vector<float> samples_;
};

std::vector<float> jump() {
    Track t(0.2f);
    t.tone(0.0f, 0.18f, {.wave = Wave::Square, .from = 280, .to = 720, .volume = 0.3f, .duty = 0.35f});
    return t.take();
}

std::vector<float> attack() {
    Track t(0.15f);
    t.noise(0.0f, 0.12f, {.volume = 0.5f, .smoothing = 0.5f, .decay = 0.04f, .seed = 7});
    t.tone(0.0f, 0.1f, {.wave = Wave::Saw, .from = 900, .to = 250, .volume = 0.2f});
    return t.take();
}

std::vector<float> coin() {
    Track t(0.36f);
    t.tone(0.0f, 0.07f, {.wave = Wave::Square, .from = 988, .to = 988, .volume = 0.25f});
    // Starts exactly where the first tone ends, so the pitch steps up without a gap.
    t.tone(0.07f, 0.28f, {.wave = Wave::Square, .from = 1319, .to = 1319, .volume = 0.25f, .decay = 0.1f});
    return t.take();
}

std::vector<float> death() {
    Track t(0.95f);
    t.tone(
        0.0f, 0.9f,
        {.wave = Wave::Square, .from = 520, .to = 90, .volume = 0.3f, .vibratoHz = 8, .vibratoDepth = 0.04f});
    return t.take();
}

std::vector<float> spring() {
    Track t(0.4f);
    t.tone(
        0.0f, 0.35f,
        {.wave = Wave::Sine, .from = 180, .to = 900, .volume = 0.5f, .vibratoHz = 14, .vibratoDepth = 0.12f});
    return t.take();
}

std::vector<float> switchClick() {
    Track t(0.08f);
    t.tone(0.0f, 0.025f, {.wave = Wave::Square, .from = 1400, .to = 1400, .volume = 0.25f});
    // Starts 10 ms after the first click ends, so the two are heard apart.
    t.tone(0.035f, 0.03f, {.wave = Wave::Square, .from = 900, .to = 900, .volume = 0.25f});
    return t.take();
}

std::vector<float> explosion() {
    Track t(1.05f);
    t.noise(0.0f, 1.0f, {.volume = 0.9f, .smoothing = 0.08f, .decay = 0.3f, .seed = 11});
    t.tone(0.0f, 0.6f, {.wave = Wave::Sine, .from = 70, .to = 35, .volume = 0.5f, .decay = 0.25f});
    return t.take();
}

std::vector<float> typing() {
    Track t(0.03f);
    t.noise(0.0f, 0.018f, {.volume = 0.25f, .smoothing = 0.9f, .decay = 0.006f, .seed = 3});
    t.tone(0.0f, 0.012f, {.wave = Wave::Square, .from = 2200, .to = 2200, .volume = 0.1f});
    return t.take();
}

std::vector<float> door() {
    Track t(0.55f);
    t.tone(0.0f, 0.45f, {.wave = Wave::Saw, .from = 110, .to = 70, .volume = 0.25f});
    t.noise(0.0f, 0.45f, {.volume = 0.2f, .smoothing = 0.15f, .seed = 5});
    // The closing knock comes 10 ms after the creak and its noise stop.
    t.tone(0.46f, 0.05f, {.wave = Wave::Square, .from = 300, .to = 200, .volume = 0.3f});
    return t.take();
}

std::vector<float> achievement() {
    Track t(0.75f);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        // The first three notes last just until the next one starts; the fourth rings on, ending
        // at 0.67 s, inside the 0.75 s track.
        float length = i == 3 ? 0.4f : 0.09f;
        float hz = midiHz(notes[i]);
        t.tone(0.09f * static_cast<float>(i), length,
               {.wave = Wave::Square, .from = hz, .to = hz, .volume = 0.22f, .decay = i == 3 ? 0.15f : 0.0f});
    }
    return t.take();
}

std::vector<float> hit() {
    Track t(0.14f);
    t.noise(0.0f, 0.08f, {.volume = 0.6f, .smoothing = 0.4f, .decay = 0.025f, .seed = 13});
    t.tone(0.0f, 0.12f, {.wave = Wave::Sine, .from = 220, .to = 70, .volume = 0.5f});
    return t.take();
}

std::vector<float> breakCrack() {
    Track t(0.42f);
    // The gaps widen from 0.06 to 0.09 s while the volume falls from 0.55 to 0.23. Each burst has
    // its own seed, so they are not copies of one another.
    const float starts[] = {0.0f, 0.06f, 0.13f, 0.21f, 0.3f};
    for (int i = 0; i < 5; ++i)
        t.noise(starts[i], 0.07f,
                {.volume = 0.55f - 0.08f * static_cast<float>(i),
                 .smoothing = 0.3f,
                 .decay = 0.02f,
                 .seed = 17u + static_cast<std::uint32_t>(i)});
    return t.take();
}

// Sixteen beats at 120 bpm over Am F C G: a square lead, a triangle bass in eighths, a kick on
// beats one and three and a ticking hat.
std::vector<float> music() {
    constexpr float beat = 0.5f;
    // 16 beats of 0.5 s make 8 s, or 352800 samples. The parts below all finish before that, so no
    // note is cut where the loop restarts.
    Track t(16 * beat);
    struct Note {
        int midi;
        float at;  // beats
        float beats;
    };
    const Note lead[] = {{69, 0, 1},    {72, 1, 1},       {76, 2, 1},       {74, 3, 0.5f},  {72, 3.5f, 0.5f},
                         {72, 4, 1.5f}, {69, 5.5f, 0.5f}, {65, 6, 1},       {69, 7, 1},     {67, 8, 1},
                         {72, 9, 1},    {76, 10, 1},      {79, 11, 1},      {74, 12, 1.5f}, {71, 13.5f, 0.5f},
                         {67, 14, 1},   {71, 15, 0.5f},   {74, 15.5f, 0.5f}};
    for (const Note& n : lead) {
        float hz = midiHz(n.midi);
        // Sounding for 90% of the written length separates repeated notes: one beat lasts 0.45 s
        // and leaves 0.05 s of silence.
        t.tone(n.at * beat, n.beats * beat * 0.9f,
               {.wave = Wave::Square,
                .from = hz,
                .to = hz,
                .volume = 0.12f,
                .attack = 0.01f,
                .decay = 0.35f,
                .duty = 0.25f});
    }
    const int roots[] = {45, 41, 48, 43};  // A2 F2 C3 G2
    for (int bar = 0; bar < 4; ++bar)
        for (int eighth = 0; eighth < 8; ++eighth) {
            // The fourth and eighth notes of a bar jump up an octave, as from 110 to 220 Hz in the
            // first bar.
            float hz = midiHz(roots[bar] + (eighth % 4 == 3 ? 12 : 0));
            // Bar 1, eighth 3 falls on beat 5.5, which is 2.75 s.
            float at = (static_cast<float>(bar) * 4 + static_cast<float>(eighth) * 0.5f) * beat;
            t.tone(at, beat * 0.45f,
                   {.wave = Wave::Triangle,
                    .from = hz,
                    .to = hz,
                    .volume = 0.22f,
                    .attack = 0.004f,
                    .decay = 0.2f});
        }
    for (int b = 0; b < 16; ++b) {
        float at = static_cast<float>(b) * beat;
        if (b % 2 == 0)
            t.tone(at, 0.12f, {.wave = Wave::Sine, .from = 110, .to = 45, .volume = 0.35f, .decay = 0.06f});
        // The hat sounds halfway between beats, with a new seed each time so the ticks differ
        // slightly.
        t.noise(at + beat * 0.5f, 0.03f,
                {.volume = 0.05f,
                 .smoothing = 1.0f,
                 .decay = 0.01f,
                 .seed = 23u + static_cast<std::uint32_t>(b)});
    }
    return t.take();
}

// A slime bursting: a wet, bubbling squelch that sinks in pitch.
std::vector<float> slime() {
    Track t(0.45f);
    t.tone(
        0.0f, 0.35f,
        {.wave = Wave::Sine, .from = 320, .to = 60, .volume = 0.45f, .vibratoHz = 22, .vibratoDepth = 0.25f});
    t.noise(0.0f, 0.2f, {.volume = 0.3f, .smoothing = 0.7f, .decay = 0.06f, .seed = 29});
    return t.take();
}

struct Preset {
    std::string_view name;
    std::vector<float> (*make)();
};

// The names offered to callers come from soundPresetNames(), not from this table, so a name added
// there needs an entry here to be synthesised.
constexpr Preset kPresets[] = {
    {"jump", jump},
    {"attack", attack},
    {"coin", coin},
    {"death", death},
    {"spring", spring},
    {"switch", switchClick},
    {"explosion", explosion},
    {"typing", typing},
    {"door", door},
    {"achievement", achievement},
    {"hit", hit},
    {"break", breakCrack},
    {"music", music},
    {"slime", slime},
};

// Writes the low byte first whatever the machine's own byte order, as WAV requires: 0x1234 becomes
// 34 12.
void put16(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xffu));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xffu));
}
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    put16(out, v & 0xffffu);
    put16(out, v >> 16);
}
void putTag(std::vector<unsigned char>& out, std::string_view tag) {
    for (char c : tag) out.push_back(static_cast<unsigned char>(c));
}

}  // namespace

const std::vector<std::string>& presetNames() { return soundPresetNames(); }

std::optional<std::vector<float>> synthesisePreset(std::string_view name) {
    for (const Preset& p : kPresets)
        if (p.name == name) return p.make();
    return std::nullopt;
}

// Writes a 44-byte header, then two bytes per sample. The size fields must agree with the data:
// two samples give 4 data bytes, a RIFF size of 40 and 48 bytes in all.
std::vector<unsigned char> encodeWav(const std::vector<float>& samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    std::vector<unsigned char> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, hence 36 rather than 44.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, rate);
    // Bytes per second, then bytes per sample frame and bits per sample; all three follow from
    // 16-bit mono and must change together.
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (float s : samples) {
        // Scaling by 32767 keeps both ends within 16 bits: -1 becomes -32767.
        auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        put16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

}  // namespace trap::sdl
