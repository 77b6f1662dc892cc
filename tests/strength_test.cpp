// The strength limit's plan for each rating and its draw among the best
// lines, in process: what the games at a chosen rating are built on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "control/limits.h"
#include "control/options.h"
#include "control/strength.h"
#include "search/score.h"

namespace {

// Every rating below the top plays weaker than the one above it: fewer
// nodes, at least as many lines to choose among and a draw at least as
// wide; the top is the full-strength search.
TEST(StrengthPlan, WeakensStepByStepDownTheRange) {
  const T_StrengthPlan top = Strength_Plan(ELO_MAX);
  EXPECT_EQ(top.node_budget, NO_NODE_LIMIT);
  EXPECT_EQ(top.lines, 1);
  EXPECT_EQ(top.temperature, 0);

  T_StrengthPlan above = top;
  for (int elo = ELO_MAX - 1; elo >= ELO_MIN; elo -= elo % 50 ? elo % 50 : 50) {
    const T_StrengthPlan plan = Strength_Plan(elo);
    SCOPED_TRACE("UCI_Elo " + std::to_string(elo));
    EXPECT_LT(plan.node_budget, above.node_budget);
    EXPECT_GE(plan.lines, above.lines);
    EXPECT_GE(plan.lines, 2);  // a limited level always has a choice to make
    EXPECT_GT(plan.temperature, above.temperature);
    above = plan;
  }
  // The lowest level is a few hundred nodes at most: a search of two or
  // three plies, choosing among four lines.
  const T_StrengthPlan lowest = Strength_Plan(ELO_MIN);
  EXPECT_LE(lowest.node_budget, 500u);
  EXPECT_EQ(lowest.lines, 4);
  // Ratings below the range play as its lowest.
  for (int elo : {ELO_MIN - 1, 0, -100000}) {
    EXPECT_EQ(Strength_Plan(elo).node_budget, lowest.node_budget) << elo;
    EXPECT_EQ(Strength_Plan(elo).temperature, lowest.temperature) << elo;
  }
}

std::vector<T_RootMove> Lines_Scored(const std::vector<int>& scores) {
  std::vector<T_RootMove> lines;
  for (int s : scores) lines.push_back({(int)lines.size() + 1, s, true, {}, 1});
  return lines;
}

std::vector<int> Draw_Counts(const std::vector<T_RootMove>& lines, double temperature, int draws, uint64_t seed) {
  Seed_Random(seed);
  std::vector<int> counts(lines.size(), 0);
  for (int n = 0; n < draws; ++n) ++counts.at(Pick_Line(lines.data(), (int)lines.size(), temperature));
  return counts;
}

// The plans the published ratings were measured with: a change here plays
// at another strength than the one a level is rated at, and calls for a new
// calibration. Between two rated rows the budget follows a log scale.
TEST(StrengthPlan, PlaysAsCalibrated) {
  struct Case {
    int elo;
    double node_budget;
    int lines;
    double temperature;
  };
  const Case cases[] = {
      {900, 30, 4, 50},       {1050, 173.2, 4, 35},  {1200, 1000, 4, 20},    {1400, 5300, 4, 10},
      {1500, 14377, 4, 9},    {1600, 39000, 4, 8},   {1700, 197484, 2, 5.5}, {1800, 1000000, 2, 3},
      {1850, 1732051, 2, 2.5},
  };
  for (const Case& c : cases) {
    const T_StrengthPlan plan = Strength_Plan(c.elo);
    SCOPED_TRACE("UCI_Elo " + std::to_string(c.elo));
    EXPECT_NEAR((double)plan.node_budget, c.node_budget, 1.0);
    EXPECT_EQ(plan.lines, c.lines);
    EXPECT_NEAR(plan.temperature, c.temperature, 1e-9);
  }
}

// Each line is drawn with a weight of exp(-(best - its score) / temperature):
// over many draws its share is within five standard deviations of that.
TEST(StrengthPlan, DrawFollowsTheWeightsOfTheLines) {
  struct Case {
    std::vector<int> scores;
    double temperature;
  };
  const Case cases[] = {
      {{100, 90, 70, 40}, 10},  // shares 72 %, 26 %, 3.6 %, 0.2 %
      {{0, -20, -20, -100}, 50},
      {{30, 30, 30, 30}, 3},    // ties share evenly
  };
  const int draws = 20000;
  for (const Case& c : cases) {
    const std::vector<T_RootMove> lines = Lines_Scored(c.scores);
    const std::vector<int> counts = Draw_Counts(lines, c.temperature, draws, 12345);
    double total = 0;
    for (int s : c.scores) total += std::exp(-(c.scores[0] - s) / c.temperature);
    for (size_t k = 0; k < lines.size(); ++k) {
      const double p = std::exp(-(c.scores[0] - c.scores[k]) / c.temperature) / total;
      EXPECT_NEAR(counts[k], draws * p, 5 * std::sqrt(draws * p * (1 - p)) + 1)
          << "line " << k + 1 << " at temperature " << c.temperature;
    }
    EXPECT_EQ(Draw_Counts(lines, c.temperature, draws, 12345), counts) << "a seed replays its draws";
  }
}

TEST(StrengthPlan, DrawEdges) {
  // No temperature, or one line: the best line, and no random number used,
  // so the draws of a seeded game after it stay as they were.
  EXPECT_EQ(Draw_Counts(Lines_Scored({10, 10, 10}), 0, 100, 1)[0], 100);
  EXPECT_EQ(Draw_Counts(Lines_Scored({10}), 20, 100, 1)[0], 100);
  Seed_Random(5);
  const uint64_t first = Next_Random();
  Seed_Random(5);
  const std::vector<T_RootMove> three = Lines_Scored({10, 5, 0});
  Pick_Line(three.data(), 3, 0);
  Pick_Line(three.data(), 1, 20);
  EXPECT_EQ(Next_Random(), first);
  // A mate ahead of the rest: the gap gives a weight of 0, never an overflow.
  EXPECT_EQ(Draw_Counts(Lines_Scored({MATE_SCORE - 3 * MATE_PLY_STEP, 50, 40}), 50, 1000, 1)[0], 1000);
  // Only the first four lines are drawn among, however many there are.
  const std::vector<int> six = Draw_Counts(Lines_Scored({0, 0, 0, 0, 0, 0}), 20, 4000, 3);
  EXPECT_EQ(six[4] + six[5], 0);
  for (int k = 0; k < 4; ++k) EXPECT_GT(six[k], 800) << k;
}

}  // namespace
