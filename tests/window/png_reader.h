// A small PNG reader for the window tests (the test programs link no image library): 8-bit
// RGB or RGBA, not interlaced, which is what the screenshot writer produces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trap::test {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(Rgba, Rgba) = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // row by row, top first
    [[nodiscard]] Rgba at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The decoded image, or nothing with `error` saying why.
std::optional<Image> readPng(const std::string& path, std::string& error);

}  // namespace trap::test
