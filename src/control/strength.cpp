#include "control/strength.h"

#include <chrono>
#include <cmath>

#include "control/limits.h"
#include "control/options.h"

namespace {

// splitmix64: small, fast and good enough to choose among a few lines.
// Seeded from the wall clock at start-up, so that two games differ unless a
// seed is set.
uint64_t random_state = (uint64_t)std::chrono::system_clock::now().time_since_epoch().count();

// Ratings (on the scale the calibration measured against) and the plan that
// plays at each; between two rows the budget is interpolated on a log scale
// and the temperature linearly.
struct T_StrengthRow {
  int elo;
  double nodes;
  double temperature;
};
constexpr T_StrengthRow STRENGTH_ROWS[] = {
    {900, 30, 50},     {1200, 1000, 20},     {1400, 5300, 10},
    {1600, 39000, 8},  {1800, 1000000, 3},   {ELO_MAX, 3000000, 2},
};
constexpr int ROW_COUNT = sizeof STRENGTH_ROWS / sizeof STRENGTH_ROWS[0];
constexpr int PICK_LINES = 4;
constexpr double MANY_LINES_TEMPERATURE = 8;  // below it, two lines are drawn among

}  // namespace

void Seed_Random(uint64_t seed) { random_state = seed; }

uint64_t Next_Random() {
  uint64_t z = (random_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

T_StrengthPlan Strength_Plan(int elo) {
  if (elo >= ELO_MAX) return {NO_NODE_LIMIT, 1, 0};
  if (elo < STRENGTH_ROWS[0].elo) elo = STRENGTH_ROWS[0].elo;
  int r = 0;
  while (r + 2 < ROW_COUNT && elo > STRENGTH_ROWS[r + 1].elo) ++r;
  const T_StrengthRow &low = STRENGTH_ROWS[r], &high = STRENGTH_ROWS[r + 1];
  const double t = (double)(elo - low.elo) / (high.elo - low.elo);
  const double nodes = std::exp(std::log(low.nodes) + t * (std::log(high.nodes) - std::log(low.nodes)));
  const double temperature = low.temperature + t * (high.temperature - low.temperature);
  // Near full strength the draw seldom reaches past the second line, and
  // the lines it would never pick only cost the search depth.
  const int lines = temperature >= MANY_LINES_TEMPERATURE ? PICK_LINES : temperature > 0 ? 2 : 1;
  return {(u64)nodes, lines, temperature};
}

int Pick_Line(const T_RootMove* lines, int count, double temperature) {
  if (count <= 1 || temperature <= 0) return 0;
  double weight[PICK_LINES], total = 0;
  if (count > PICK_LINES) count = PICK_LINES;
  for (int k = 0; k < count; ++k) {
    const double gap = (double)lines[0].score - lines[k].score;
    weight[k] = std::exp(-(gap > 0 ? gap : 0) / temperature);  // a mate's gap gives 0, never an overflow
    total += weight[k];
  }
  // A uniform draw in [0, total): 53 random bits as a fraction.
  double draw = (double)(Next_Random() >> 11) / 9007199254740992.0 * total;
  for (int k = 0; k < count; ++k) {
    if (draw < weight[k]) return k;
    draw -= weight[k];
  }
  return 0;
}
