// The processor check (see cpu_check.h). This file is compiled for baseline
// x86-64 and without link-time optimisation whatever the rest of the build
// targets, so that nothing in it uses an instruction the check is there to
// look for. A build for more than the baseline defines ENGINE_CPU_BUILD
// (its name) and ENGINE_CPU_NEEDS (its feature bits).
#include "platform/cpu_check.h"

#include <cstdio>
#include <cstdlib>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

const struct {
  uint32_t bit;
  const char* name;
} feature_names[] = {
    {CPU_SSE3, "SSE3"},   {CPU_SSSE3, "SSSE3"}, {CPU_SSE4_1, "SSE4.1"}, {CPU_SSE4_2, "SSE4.2"},
    {CPU_POPCNT, "POPCNT"}, {CPU_CX16, "CMPXCHG16B"}, {CPU_LAHF, "LAHF"}, {CPU_AVX, "AVX"},
    {CPU_AVX2, "AVX2"},   {CPU_BMI1, "BMI1"},   {CPU_BMI2, "BMI2"},     {CPU_F16C, "F16C"},
    {CPU_FMA, "FMA"},     {CPU_LZCNT, "LZCNT"}, {CPU_MOVBE, "MOVBE"},
};

// Appends `text` at `*at`, keeping room for the terminating NUL.
void Append(char* message, size_t capacity, size_t* at, const char* text) {
  while (*text != '\0' && *at + 1 < capacity) message[(*at)++] = *text++;
  message[*at] = '\0';
}

}  // namespace

bool Cpu_Runs_Build(uint32_t have, uint32_t need, const char* build, const char* fallback, char* message,
                    size_t capacity) {
  const uint32_t missing = need & ~have;
  if (missing == 0) return true;
  if (capacity == 0) return false;
  size_t at = 0;
  message[0] = '\0';
  Append(message, capacity, &at, "This is the ");
  Append(message, capacity, &at, build);
  Append(message, capacity, &at, " build of the engine, and this processor lacks");
  for (const auto& f : feature_names)
    if (missing & f.bit) Append(message, capacity, &at, " "), Append(message, capacity, &at, f.name);
  Append(message, capacity, &at, ": use the portable build, ");
  Append(message, capacity, &at, fallback);
  Append(message, capacity, &at, ".");
  return false;
}

uint32_t Cpu_Features() {
#if defined(__x86_64__)
  unsigned a, b, c, d;
  uint32_t have = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
  const struct {
    unsigned register_bit;
    uint32_t feature;
  } leaf1[] = {{0, CPU_SSE3},    {9, CPU_SSSE3},   {12, CPU_FMA},   {13, CPU_CX16}, {19, CPU_SSE4_1},
               {20, CPU_SSE4_2}, {22, CPU_MOVBE},  {23, CPU_POPCNT}, {28, CPU_AVX}, {29, CPU_F16C}};
  for (const auto& f : leaf1)
    if (c >> f.register_bit & 1) have |= f.feature;
  // The AVX registers are usable only when the system saves them: OSXSAVE
  // set and XCR0 holding the SSE and AVX state bits.
  bool avx_state = false;
  if (c >> 27 & 1) {
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    avx_state = (lo & 6) == 6;
  }
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    if (b >> 3 & 1) have |= CPU_BMI1;
    if (b >> 5 & 1) have |= CPU_AVX2;
    if (b >> 8 & 1) have |= CPU_BMI2;
  }
  if (__get_cpuid(0x80000001, &a, &b, &c, &d)) {
    if (c >> 0 & 1) have |= CPU_LAHF;
    if (c >> 5 & 1) have |= CPU_LZCNT;
  }
  if (!avx_state) have &= ~(CPU_AVX | CPU_AVX2 | CPU_FMA | CPU_F16C);
  return have;
#else
  return 0;
#endif
}

#if defined(ENGINE_CPU_BUILD) && defined(__x86_64__)
namespace {

#ifdef _WIN32
const char fallback_build[] = "engine-windows-x86-64.exe";
#else
const char fallback_build[] = "engine-linux-x86-64";
#endif

// Priority 101, the first a program may use, runs this before every
// constructor and static initialiser of default priority: all of the
// engine's own, its tables among them.
__attribute__((constructor(101))) void Refuse_Missing_Instructions() {
  char message[256];
  if (Cpu_Runs_Build(Cpu_Features(), ENGINE_CPU_NEEDS, ENGINE_CPU_BUILD, fallback_build, message, sizeof message))
    return;
  std::fputs(message, stderr);
  std::fputs("\n", stderr);
  std::_Exit(1);
}

}  // namespace
#endif
