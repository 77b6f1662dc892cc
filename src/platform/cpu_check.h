// The processor check of a build for more than the baseline x86-64
// instruction set: such a build refuses, with one line on standard error,
// a processor that lacks what it was compiled for, rather than dying on an
// illegal instruction. cpu_check.cpp is compiled for baseline x86-64 and
// runs the check before the engine's own static initialisers.
#pragma once

#include <cstddef>
#include <cstdint>

// Processor features, one bit each. The AVX family counts only when the
// system also saves the AVX registers (XGETBV), as the processor cannot
// use them otherwise.
enum : uint32_t {
  CPU_SSE3 = 1u << 0,
  CPU_SSSE3 = 1u << 1,
  CPU_SSE4_1 = 1u << 2,
  CPU_SSE4_2 = 1u << 3,
  CPU_POPCNT = 1u << 4,
  CPU_CX16 = 1u << 5,
  CPU_LAHF = 1u << 6,
  CPU_AVX = 1u << 7,
  CPU_AVX2 = 1u << 8,
  CPU_BMI1 = 1u << 9,
  CPU_BMI2 = 1u << 10,
  CPU_F16C = 1u << 11,
  CPU_FMA = 1u << 12,
  CPU_LZCNT = 1u << 13,
  CPU_MOVBE = 1u << 14,
};

// What the compilers' -march=x86-64-v2 and -march=x86-64-v3 may use.
inline constexpr uint32_t CPU_X86_64_V2 =
    CPU_SSE3 | CPU_SSSE3 | CPU_SSE4_1 | CPU_SSE4_2 | CPU_POPCNT | CPU_CX16 | CPU_LAHF;
inline constexpr uint32_t CPU_X86_64_V3 = CPU_X86_64_V2 | CPU_AVX | CPU_AVX2 | CPU_BMI1 | CPU_BMI2 | CPU_F16C |
                                          CPU_FMA | CPU_LZCNT | CPU_MOVBE;

// The decision: true when `have` holds every feature of `need`. Otherwise
// false, with the line to print in `message` (cut to `capacity`, always
// terminated): the build, the missing features and the build to use.
bool Cpu_Runs_Build(uint32_t have, uint32_t need, const char* build, const char* fallback, char* message,
                    size_t capacity);

// The features of the processor this runs on (CPUID and XGETBV); 0 where
// the processor is not x86-64.
uint32_t Cpu_Features();
