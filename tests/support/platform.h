// Which platform the tests run on, for the few rows that only one of them can stage.
#pragma once

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

// The web build's command, `node brindle.js`, runs the table in place of the program.
#ifdef BRINDLE_UNDER_NODE
inline constexpr bool kUnderNode = true;
#else
inline constexpr bool kUnderNode = false;
#endif

// The web build's command with its heap past 2 GiB, where every address is one that a
// signed reader takes for negative.
#ifdef BRINDLE_HEAP_ABOVE_2GIB
inline constexpr bool kHeapAbove2GiB = true;
#else
inline constexpr bool kHeapAbove2GiB = false;
#endif

// A cross-build's program, run under its processor's emulator (qemu-user).
#ifdef BRINDLE_EMULATED
inline constexpr bool kEmulated = true;
#else
inline constexpr bool kEmulated = false;
#endif

// Tests built for WebAssembly, run under Node.
#ifdef __EMSCRIPTEN__
inline constexpr bool kInWebAssembly = true;
#else
inline constexpr bool kInWebAssembly = false;
#endif
