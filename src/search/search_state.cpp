// The search's process-wide state.
#include "search/ordering.h"
#include "search/pv.h"
#include "search/repetition.h"
#include "search/search_context.h"

int pv_line[MAX_PLY + 1];
T_PV pv_best;
int killer_1[MAX_PLY + 1];
int killer_2[MAX_PLY + 1];
u64 game_keys[GAME_KEYS_SIZE];
u16 game_keys_count;
u64 search_keys[SEARCH_KEYS_SIZE];

// Every slot gets its own index, so slots that no position's key has overwritten yet all differ
// from one another.
void Fill_Game_Keys() {
  for (int i = 0; i < GAME_KEYS_SIZE; ++i) game_keys[i] = (u64)i;
}

// The root key goes in after the loop, which would otherwise overwrite slot 0 with 0.
void Fill_Search_Keys(u64 root_key) {
  for (int i = 0; i < SEARCH_KEYS_SIZE; ++i) search_keys[i] = (u64)i;
  search_keys[0] = root_key;
}

T_SearchContext search_context;
u32 quiescence_poll;

namespace {
void No_Poll(T_SearchContext*) {}
void No_Report(const T_List*, u8, u8, u8) {}
}  // namespace

// Poll_Now calls through the pointer unchecked, so it needs a function from the start.
T_SearchHooks search_hooks{No_Poll, No_Report};
