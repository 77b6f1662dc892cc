// How many times slower than an optimised native build this run of the
// tests goes. Timed tests scale their deadlines with it, so that they check
// behaviour, not speed, under sanitizers, in debug builds, under wine, in
// the WebAssembly engine and on a loaded machine.
#pragma once

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define TEST_BUILD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_BUILD_SANITIZED 1
#endif
#endif

// What the build itself costs: known when it is compiled.
#if defined(TEST_BUILD_SANITIZED)
inline constexpr int SLOW_BUILD_FACTOR = 10;
#elif !defined(__OPTIMIZE__)
inline constexpr int SLOW_BUILD_FACTOR = 4;
#else
inline constexpr int SLOW_BUILD_FACTOR = 1;
#endif

// The build's factor, or the one the environment variable TEST_SLOW_FACTOR
// gives when that is larger: the runs that start another build of the
// engine (wine, WebAssembly) or share a busy machine set it. A value that is
// not a whole number from 1 to 100 is ignored.
inline int Slow_Factor() {
  static const int factor = [] {
    const char* text = std::getenv("TEST_SLOW_FACTOR");
    char* end = nullptr;
    const long given = text ? std::strtol(text, &end, 10) : 0;
    const bool valid = text && *text && *end == '\0' && given >= 1 && given <= 100;
    return valid && given > SLOW_BUILD_FACTOR ? (int)given : SLOW_BUILD_FACTOR;
  }();
  return factor;
}
