// What the program the tests run (TRAP_BINARY) was built with, as the build configured it.
#pragma once

namespace trap::test {

// Whether trapworks has its window (TRAP_APP); tests of the window and of SDL's decoders skip
// without it.
inline bool builtWithSdl() { return TRAP_BINARY_HAS_WINDOW != 0; }

}  // namespace trap::test
