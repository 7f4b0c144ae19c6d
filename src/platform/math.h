// Small value types shared by the engine and the game. World units, y up; angles in degrees.
#pragma once

#include <cmath>
#include <cstdint>

namespace trap {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    [[nodiscard]] Vec2 xy() const { return {x, y}; }
};

// Linear RGBA, each channel 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(Color, Color) = default;

    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
};

// A set of the 32 physics layers. Level files write it as a list of layer names or numbers.
struct LayerMask {
    std::uint32_t bits = 0;

    [[nodiscard]] bool has(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static constexpr LayerMask all() { return {0xffffffffu}; }
    static constexpr LayerMask only(int layer) { return {1u << layer}; }  // layer 0..31
    friend bool operator==(LayerMask, LayerMask) = default;
};

inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// v turned counter-clockwise by the angle whose cosine and sine are given.
[[nodiscard]] inline Vec2 rotatedBy(Vec2 v, float cosine, float sine) {
    return {v.x * cosine - v.y * sine, v.x * sine + v.y * cosine};
}

// v turned counter-clockwise by `degrees`.
[[nodiscard]] inline Vec2 rotated(Vec2 v, float degrees) {
    const float r = degrees * kDegToRad;
    return rotatedBy(v, std::cos(r), std::sin(r));
}

}  // namespace trap
