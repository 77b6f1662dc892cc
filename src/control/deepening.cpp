#include "control/deepening.h"

#include <cstdio>

#include "control/limits.h"
#include "control/move_text.h"
#include "control/polling.h"
#include "control/search_moves.h"
#include "eval/evaluate.h"
#include "hash/zobrist.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/pv.h"
#include "search/repetition.h"
#include "search/score.h"
#include "search/search.h"

u64 search_total_nodes;

namespace {

// The result of a root iteration: what "bestmove" and "info" report.
struct T_Result {
  int score;  // white-relative
  u8 from, to;
  T_PV line;
};

// Full moves to the mate whose ply the score `s` (side to move's view)
// encodes: positive when the side to move mates, negative when it is mated.
int Mate_In_Moves(int s) {
  const int ply = (MATE_SCORE - (s < 0 ? -s : s)) / MATE_PLY_STEP;
  return s > 0 ? (ply + 1) / 2 : -(ply / 2);
}

bool Is_Mate_Score(int s) { return s > MATE_THRESHOLD || s < -MATE_THRESHOLD; }

// `s` is the score seen from the side to move; `milliseconds` the time since
// "go".
void Print_Info(u8 depth, int s, const T_PV& line, u64 nodes, double duration, int32_t milliseconds) {
  const int length = line.length;
  char text[128 + 6 * (MAX_PLY + 1)];
  int n = std::snprintf(text, 128, "info  nps %d depth %d seldepth %d", (int32_t)(u32)(u64)(int64_t)(nodes / duration),
                        depth, length);
  if (Is_Mate_Score(s)) n += std::snprintf(text + n, 64, " score mate %d", Mate_In_Moves(s));
  else n += std::snprintf(text + n, 64, " score cp %d", s);
  n += std::snprintf(text + n, 64, " nodes %d time %d pv ", (int32_t)(u32)nodes, milliseconds);
  for (int k = 0; k < length; ++k) {
    n += Write_Move_Text(line.move[k], true, text + n);
    text[n++] = ' ';
  }
  text[n++] = '\n';
  std::fwrite(text, 1, n, stdout);
}

// Does the iteration's score (side to move's view) end the deepening? A
// mate score does: deeper iterations find the same mate. Under a mate goal
// only a mate by the side to move within the goal does, and the search
// deepens past longer ones, which a deeper search may shorten.
bool Score_Ends_Search(int s, int mate_goal) {
  if (mate_goal == NO_MATE_GOAL) return Is_Mate_Score(s);
  return s > MATE_THRESHOLD && Mate_In_Moves(s) <= mate_goal;
}

void Print_Hash_Error() { std::printf("\nERROR HESH Test_Deepening \n"); }

// First legal move of the root list, for the rare search stopped before any
// root move finished.
int First_Legal_Move(T_Bitboard* b, T_List* list) {
  for (int i = 0; i < list->end_list; ++i)
    if (Root_Move_Legal(b, list, (u8)i)) return list->move[i];
  return 0;
}

// Does the iteration just searched give the search's result? One cut short
// by the stop flag searched only some root moves; see
// Stopped_Iteration_Stands.
bool Iteration_Result_Stands(const T_Bitboard* b, int score, bool have_result, const T_Result& last) {
  if (!search_context.stop_search || !root_outcome.legal_move) return true;
  if (root_outcome.completed_moves == 0) return false;
  return !have_result || Stopped_Iteration_Stands(b->colour_move, pv_best.move[0], score, last.line.move[0], last.score);
}

void Set_Up_Polling(const T_Limits& limits) {
  search_hooks = {Poll_Input_And_Clock, Report_Currmove};
  search_context.time_limit = limits.iteration_limit;
  search_context.node_poll = 0;
  search_context.stop_search = 0;
  search_limit = limits.search_limit;
  end_of_input_stops = limits.end_of_input_stops;
}

// Takes the iteration's result where it stands, and leaves the search's
// result in the context and in pv_best, where the next iteration and
// "bestmove" find it.
void Keep_Result(T_Bitboard* b, T_List* list, int score, T_Result* result, bool* have_result) {
  T_SearchContext* ctx = &search_context;
  if (Iteration_Result_Stands(b, score, *have_result, *result)) {
    *result = {score, ctx->best_from, ctx->best_to, {}};
    PV_Save(&result->line);
    *have_result = true;
  } else if (!*have_result) {
    // Nothing was searched to the end: play a legal move, claim no score.
    const int move = First_Legal_Move(b, list);
    *result = {0, Move_From(move), Move_To(move), {}};
    result->line.move[0] = move;
    result->line.length = 1;
    *have_result = true;
  }
  ctx->best_from = result->from;
  ctx->best_to = result->to;
  PV_Restore(&result->line);
}

void Print_Bestmove(bool legal_move) {
  const T_SearchContext* ctx = &search_context;
  if (!legal_move) {
    std::printf("bestmove 0000\n");  // the null move: nothing can be played
    return;
  }
  char first_move[8];  // the promotion letter comes from the line's first move
  Write_Move_Text(pv_best.move[0], true, first_move);
  std::printf("bestmove %c%c%c%c%s\n", 'a' + ctx->best_from % 8, '1' + ctx->best_from / 8, 'a' + ctx->best_to % 8,
              '1' + ctx->best_to / 8, first_move + 4);
  if (ctx->best_from != Move_From(pv_best.move[0])) std::printf("ERROR from(Deepening)\n");
  if (ctx->best_to != Move_To(pv_best.move[0])) std::printf("ERROR to(Deepening)\n");
}

}  // namespace

bool Stopped_Iteration_Stands(bool white_to_move, int move, int score, int last_move, int last_score) {
  if (move == last_move) return true;
  return white_to_move ? score > last_score : score < last_score;
}

void Deepening(T_Bitboard* b, const T_GoValues& go) {
  T_SearchContext* ctx = &search_context;

  // Set-up: limits, a clean context, material and key from scratch, the key
  // history of the line, and the root list, generated once.
  search_start = Clock_Milliseconds();
  const T_Limits limits = Derive_Limits(go, b->colour_move != 0, game_keys_count);
  Set_Up_Polling(limits);
  Material_From_Scratch(b);
  const int test_eval = b->eval;
  Hash_Key_From_Scratch(b);
  const u64 test_hash = b->hash_key;
  Fill_Search_Keys(test_hash);
  T_List list;
  Generate_All(b, &list);
  if (go.search_moves) Keep_Search_Moves(b, &list, go.search_moves);

  T_Result result{0, 0, 0, {}};
  bool have_result = false, ended = false, legal_move = true;
  u64 searched = 0;  // counted nodes of the finished iterations
  for (u8 d = 1; d <= limits.depth_limit && !ended && !ctx->stop_search; ++d) {
    ctx->nodes = 0;
    ctx->node_limit = limits.node_limit == NO_NODE_LIMIT ? NO_NODE_LIMIT : limits.node_limit - searched;
    iteration_start = Clock_Milliseconds();
    const int score = b->colour_move ? Root_White(ctx, &list, b, d) : Root_Black(ctx, &list, b, d);
    clock_now = Clock_Milliseconds();
    double duration = (clock_now - iteration_start) / 1000.0;
    if (duration < 0.01) duration = 0.01;
    elapsed = duration;
    search_total_nodes += ctx->nodes;
    searched += ctx->nodes;
    legal_move = root_outcome.legal_move;
    Keep_Result(b, &list, score, &result, &have_result);

    if (b->eval != test_eval) std::printf("ERROR test_eval != bitboard->eval\n");
    if (b->hash_key != test_hash) Print_Hash_Error();
    const int s = b->colour_move ? result.score : -result.score;
    Print_Info(d, s, result.line, ctx->nodes, duration, clock_now - search_start);
    ended = Score_Ends_Search(s, limits.mate_goal);
    if (limits.time_budget != -1.0 && limits.time_budget < duration && d >= 2) break;
    if (limits.search_limit > 0 && Search_Seconds() > limits.search_limit) break;
  }
  if (limits.wait_for_stop && !ctx->stop_search) Wait_For_Stop();

  ctx->node_limit = NO_NODE_LIMIT;  // the searches run on their own between "go"s (tests, tools)
  if (b->hash_key != test_hash) Print_Hash_Error();
  Print_Bestmove(legal_move);
}
