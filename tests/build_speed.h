// How many times slower than an optimised build this build runs. Timed
// tests scale their deadlines with it, so that they check behaviour, not
// speed, under sanitizers, in debug builds and on a loaded machine.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TEST_BUILD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_BUILD_SANITIZED 1
#endif
#endif

#if defined(TEST_BUILD_SANITIZED)
inline constexpr int SLOW_BUILD_FACTOR = 10;
#elif !defined(__OPTIMIZE__)
inline constexpr int SLOW_BUILD_FACTOR = 4;
#else
inline constexpr int SLOW_BUILD_FACTOR = 1;
#endif
