// The processor check's decision on faked feature sets: the machines that
// run the tests have every feature, so the refusal is driven from here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cpu_check.h"

TEST(Cpu_Check, RefusesExactlyWhatIsMissingAndNamesTheBuildToUse) {
  const struct {
    const char* processor;
    uint32_t have;
    const char* missing;  // null: the build runs
  } cases[] = {
      {"every v3 feature", CPU_X86_64_V3, nullptr},
      {"more than v3", CPU_X86_64_V3 | (1u << 31), nullptr},
      {"no AVX2", CPU_X86_64_V3 & ~CPU_AVX2, " AVX2:"},
      {"no BMI2 nor POPCNT", CPU_X86_64_V3 & ~(CPU_BMI2 | CPU_POPCNT), " POPCNT BMI2:"},
      {"a 2010 processor (v2)", CPU_X86_64_V2, " AVX AVX2 BMI1 BMI2 F16C FMA LZCNT MOVBE:"},
      {"nothing known",
       0, " SSE3 SSSE3 SSE4.1 SSE4.2 POPCNT CMPXCHG16B LAHF AVX AVX2 BMI1 BMI2 F16C FMA LZCNT MOVBE:"},
  };
  for (const auto& c : cases) {
    char message[256] = "untouched";
    const bool runs = Cpu_Runs_Build(c.have, CPU_X86_64_V3, "x86-64-v3", "engine-linux-x86-64", message, sizeof message);
    EXPECT_EQ(runs, c.missing == nullptr) << c.processor;
    if (c.missing == nullptr) {
      EXPECT_STREQ(message, "untouched") << c.processor;
      continue;
    }
    EXPECT_EQ(std::string(message), std::string("This is the x86-64-v3 build of the engine, and this processor lacks") +
                                         c.missing + " use the portable build, engine-linux-x86-64.")
        << c.processor;
  }
}

TEST(Cpu_Check, AShortBufferIsCutAndTerminated) {
  for (size_t capacity : {1u, 2u, 20u}) {
    char message[32];
    std::memset(message, 'x', sizeof message);
    EXPECT_FALSE(Cpu_Runs_Build(0, CPU_X86_64_V3, "x86-64-v3", "portable", message, capacity));
    EXPECT_EQ(std::strlen(message), capacity - 1);
    EXPECT_EQ(message[capacity], 'x');
  }
}

// The real reading: the processor running these tests has at least what
// they were compiled for (this machine's own features in a local build).
TEST(Cpu_Check, ReadsTheFeaturesTheTestsWereCompiledFor) {
#if defined(__x86_64__)
  const uint32_t have = Cpu_Features();
  EXPECT_NE(have & CPU_SSE3, 0u);
#if defined(__AVX2__) && defined(__BMI__) && defined(__BMI2__) && defined(__FMA__) && defined(__F16C__) && \
    defined(__LZCNT__) && defined(__MOVBE__) && defined(__POPCNT__)
  EXPECT_EQ(have & CPU_X86_64_V3, CPU_X86_64_V3);
#endif
#endif
}
