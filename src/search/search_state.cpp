// The search's process-wide state.
#include "search/ordering.h"
#include "search/pv.h"
#include "search/repetition.h"

int pv_line[MAX_PLY + 1];
T_PV pv_best;
int killer_1[MAX_PLY + 1];
int killer_2[MAX_PLY + 1];
u64 game_keys[GAME_KEYS_SIZE];
u16 game_keys_count;
u64 search_keys[SEARCH_KEYS_SIZE];

void Fill_Search_Keys(u64 root_key) {
  for (int i = 0; i < SEARCH_KEYS_SIZE; ++i) search_keys[i] = (u64)i;
  search_keys[0] = root_key;
}
