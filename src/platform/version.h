#pragma once

namespace trap {
// The program's version, shown by `trapworks --version`.
inline constexpr const char* kVersion = "0.1.0";
}  // namespace trap
