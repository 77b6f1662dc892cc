#include "control/deepening.h"

#include <cstdio>
#include <cstring>

#include "control/limits.h"
#include "control/move_text.h"
#include "control/options.h"
#include "control/polling.h"
#include "control/search_moves.h"
#include "control/strength.h"
#include "eval/evaluate.h"
#include "hash/zobrist.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/poll_step.h"
#include "search/pv.h"
#include "search/repetition.h"
#include "search/score.h"
#include "search/search.h"

u64 search_total_nodes;

namespace {

// Full moves to the mate whose ply the score `s` (side to move's view)
// encodes: positive when the side to move mates, negative when it is mated.
int Mate_In_Moves(int s) {
  const int ply = (MATE_SCORE - (s < 0 ? -s : s)) / MATE_PLY_STEP;
  return s > 0 ? (ply + 1) / 2 : -(ply / 2);
}

bool Is_Mate_Score(int s) { return s > MATE_THRESHOLD || s < -MATE_THRESHOLD; }

// `s` is the score seen from the side to move; `milliseconds` the time since
// "go"; `multipv` the line's number when several are reported, else 0.
void Print_Info(u8 depth, int s, const T_PV& line, u64 nodes, double duration, int32_t milliseconds, int multipv) {
  const int length = line.length;
  char text[160 + 6 * (MAX_PLY + 1)];
  int n = std::snprintf(text, 128, "info  nps %d depth %d seldepth %d", (int32_t)(u32)(u64)(int64_t)(nodes / duration),
                        depth, length);
  if (multipv) n += std::snprintf(text + n, 32, " multipv %d", multipv);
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

int Legal_Move_Count(T_Bitboard* b, T_List* list) {
  int count = 0;
  for (int i = 0; i < list->end_list; ++i) count += Root_Move_Legal(b, list, (u8)i);
  return count;
}

// The lines to search: those asked for, or more for the strength limit to
// choose among; never more than there are moves. One line is the
// single-line search exactly.
int Line_Count(T_Bitboard* b, T_List* list, int reported_lines, const T_StrengthPlan& plan) {
  const int wanted = reported_lines > plan.lines ? reported_lines : plan.lines;
  if (wanted == 1) return 1;
  const int legal_count = Legal_Move_Count(b, list);
  return wanted <= legal_count ? wanted : legal_count > 0 ? legal_count : 1;
}

int Side_Score(const T_Bitboard* b, int white_score) { return b->colour_move ? white_score : -white_score; }

// Does the iteration just searched give the first line? One cut short by
// the stop flag searched only some root moves; see Stopped_Iteration_Stands.
bool Iteration_Result_Stands(const T_Bitboard* b, int score, bool have_result, const T_RootMove& last) {
  if (!search_context.stop_search || !root_outcome.legal_move) return true;
  if (root_outcome.completed_moves == 0) return false;
  return !have_result || Stopped_Iteration_Stands(b->colour_move, pv_best.move[0], score, last.line.move[0],
                                                  Side_Score(b, last.score));
}

// The lines of the search (T_RootMove, control/root_move.h): the iteration's, best first, and those of the
// last iteration that finished every line, which the strength limit
// chooses among and which order the next iteration's further lines.
T_RootMove lines[MULTIPV_MAX];
T_RootMove finished_lines[MULTIPV_MAX];
int finished_count;

// Takes the first line of the iteration where it stands into lines[0].
void Keep_First_Line(T_Bitboard* b, T_List* list, int score, u8 depth, bool* have_result) {
  T_RootMove* first = &lines[0];
  if (Iteration_Result_Stands(b, score, *have_result, *first)) {
    *first = {pv_best.move[0], Side_Score(b, score), !search_context.stop_search, {}, depth};
    PV_Save(&first->line);
    *have_result = true;
  } else if (!*have_result) {
    // Nothing was searched to the end: play a legal move, claim no score.
    const int move = First_Legal_Move(b, list);
    *first = {move, 0, false, {}, depth};
    first->line.move[0] = move;
    first->line.length = 1;
    *have_result = true;
  }
}

// The further lines of an iteration whose first line finished: line k is
// the best of the root moves that lines 1 to k - 1 do not hold. Returns the
// number of lines finished; a line cut short by a stop has no value.
int Search_Further_Lines(T_Bitboard* b, const T_List* list, u8 depth, int line_count) {
  T_SearchContext* ctx = &search_context;
  int done = 1;
  for (; done < line_count && !ctx->stop_search; ++done) {
    T_List rest;
    Copy_Kept_Moves(list, &rest, [&](int i) {
      for (int k = 0; k < done; ++k)
        if (list->move[i] == lines[k].move) return false;
      return true;
    });
    const int hint = done < finished_count ? finished_lines[done].move : 0;
    const int v = b->colour_move ? Root_Line_White(ctx, &rest, b, depth, hint) : Root_Line_Black(ctx, &rest, b, depth, hint);
    if (ctx->stop_search || !root_outcome.legal_move) break;
    T_RootMove found = {pv_best.move[0], Side_Score(b, v), true, {}, depth};
    PV_Save(&found.line);
    // Kept best first: a line found better than one before it (the tree
    // differs from line to line) moves ahead of it.
    int k = done;
    for (; k > 0 && found.score > lines[k - 1].score; --k) lines[k] = lines[k - 1];
    lines[k] = found;
  }
  return done;
}

// The line the search answers with: the first, or under the strength limit
// one drawn among the last iteration that finished every line.
const T_RootMove& Chosen_Line(const T_StrengthPlan& plan) {
  if (plan.lines <= 1 || finished_count == 0) return lines[0];
  const int count = finished_count < plan.lines ? finished_count : plan.lines;  // more may be shown
  return finished_lines[Pick_Line(finished_lines, count, plan.temperature)];
}

// The node limit of iteration `d`, after `searched` counted nodes: what is
// left of the "go" line's budget and of the strength limit's. False when
// the strength limit's budget is spent. That budget spares the first
// iteration, which gives every line a score to choose by. Null-move trees
// count against it too, between iterations: where they are most of the
// work, the counted nodes can stay nearly still while each iteration takes
// longer.
bool Set_Node_Limit(u8 d, u64 searched, const T_Limits& limits, const T_StrengthPlan& plan) {
  T_SearchContext* ctx = &search_context;
  const bool budgeted = d >= 2 && plan.node_budget != NO_NODE_LIMIT;
  if (budgeted && searched + ctx->null_move_nodes >= plan.node_budget) return false;
  ctx->node_limit = limits.node_budget == NO_NODE_LIMIT ? NO_NODE_LIMIT : limits.node_budget - searched;
  if (budgeted && plan.node_budget - searched < ctx->node_limit) ctx->node_limit = plan.node_budget - searched;
  return true;
}

// The "info" lines of an iteration: its first `shown` lines, numbered when
// several were asked for.
void Report_Lines(u8 depth, int shown, bool numbered, double duration) {
  const int32_t since_go = clock_now - search_control.limits.time.go_start;
  for (int k = 0; k < shown; ++k)
    Print_Info(depth, lines[k].score, lines[k].line, search_context.nodes, duration, since_go, numbered ? k + 1 : 0);
}

// Under the strength limit the answer is a line drawn among the best.
void Play_Chosen_Line(const T_StrengthPlan& plan, int reported_lines) {
  const T_RootMove& chosen = Chosen_Line(plan);
  search_context.best_from = Move_From(chosen.move);
  search_context.best_to = Move_To(chosen.move);
  PV_Restore(&chosen.line);
  // A GUI shows the last line it was sent as the engine's choice, and of
  // several lines the first: when the draw chose another line than the
  // best, or lines are numbered, the chosen line comes last, as line 1.
  if (chosen.move != lines[0].move || reported_lines > 1)
    Print_Info(chosen.depth, chosen.score, chosen.line, search_context.nodes, elapsed,
               clock_now - search_control.limits.time.go_start, reported_lines > 1 ? 1 : 0);
}

void Print_Bestmove(bool legal_move) {
  const T_SearchContext* ctx = &search_context;
  if (!legal_move) {
    std::printf("bestmove 0000\n");  // the null move: nothing can be played
    return;
  }
  char first_move[8], ponder_text[16] = "";  // the promotion letter comes from the line's first move
  Write_Move_Text(pv_best.move[0], true, first_move);
  if (engine_options.ponder && pv_best.length >= 2) {
    std::memcpy(ponder_text, " ponder ", 8);
    Write_Move_Text(pv_best.move[1], true, ponder_text + 8);
  }
  std::printf("bestmove %c%c%c%c%s%s\n", 'a' + ctx->best_from % 8, '1' + ctx->best_from / 8, 'a' + ctx->best_to % 8,
              '1' + ctx->best_to / 8, first_move + 4, ponder_text);
  if (ctx->best_from != Move_From(pv_best.move[0])) std::printf("ERROR from(Deepening)\n");
  if (ctx->best_to != Move_To(pv_best.move[0])) std::printf("ERROR to(Deepening)\n");
}

// One search's state across its iterations.
struct T_Search {
  T_Bitboard* b;
  T_List list;          // the root moves, generated once
  T_StrengthPlan plan;  // full strength: no budget, one line
  int reported_lines;   // the user's MultiPV
  int line_count;       // lines searched: those, or more for the strength limit to choose among
  int test_eval;        // material and key at the start, which every iteration must hand back
  u64 test_hash;
  bool have_result;     // lines[0] holds a move to play
  bool legal_move;      // the root has one
  u64 searched;         // counted nodes of the finished iterations
};
T_Search current;

// Set-up: control, a clean context, material and key from scratch, the key
// history of the line, and the root list, generated once.
void Set_Up_Search(T_Search* s, T_Bitboard* b, const T_GoValues& go, int plies_played) {
  T_SearchControl& control = search_control;
  control.limits = Derive_Limits(go, b->colour_move != 0, plies_played,
                                 {engine_options.clock_manager, engine_options.move_overhead});
  control.limits.time.go_start = control.limits.time.limits_start = Clock_Milliseconds();
  s->b = b;
  s->plan = {NO_NODE_LIMIT, 1, 0};
  // An analysis plays no move: it searches at full strength whatever the
  // limit says, as an analyst who left the limit on expects.
  if (engine_options.limit_strength && !go.infinite) s->plan = Strength_Plan(engine_options.elo);
  control.pondering = go.ponder && engine_options.ponder;
  control.stop_received = false;
  search_hooks = {Poll_Input_And_Clock, Report_Currmove};
  search_context.node_poll = 0;
  search_context.stop_search = 0;
  // The clock manager's hard limits (its budget counts from "go") are short
  // enough to need a finer poll.
  search_context.poll_interval =
      control.limits.time.budget_counts == T_Counted::GO ? FINE_POLL_INTERVAL : POLL_INTERVAL;
  Material_From_Scratch(b);
  s->test_eval = b->eval;
  Hash_Key_From_Scratch(b);
  s->test_hash = b->hash_key;
  Fill_Search_Keys(s->test_hash);
  Generate_All(b, &s->list);
  if (go.search_moves) Keep_Search_Moves(b, &s->list, go.search_moves);
  s->reported_lines = engine_options.multipv;
  s->line_count = Line_Count(b, &s->list, s->reported_lines, s->plan);
  finished_count = 0;
  search_context.null_move_nodes = 0;
  s->have_result = false;
  s->legal_move = true;
  s->searched = 0;
}

// One iteration: every line searched to depth `d` and reported. False when
// the search ends after it: a mate, or a time limit.
bool Search_Iteration(T_Search* s, u8 d) {
  T_SearchContext* ctx = &search_context;
  T_Bitboard* b = s->b;
  ctx->nodes = 0;
  iteration_start = Clock_Milliseconds();
  const int score = b->colour_move ? Root_White(ctx, &s->list, b, d) : Root_Black(ctx, &s->list, b, d);
  s->legal_move = root_outcome.legal_move;
  Keep_First_Line(b, &s->list, score, d, &s->have_result);
  int done = 1;
  if (s->legal_move && !ctx->stop_search && s->line_count > 1) done = Search_Further_Lines(b, &s->list, d, s->line_count);
  clock_now = Clock_Milliseconds();
  double duration = (clock_now - iteration_start) / 1000.0;
  if (duration < 0.01) duration = 0.01;
  elapsed = duration;
  search_total_nodes += ctx->nodes;
  s->searched += ctx->nodes;
  if (done == s->line_count && lines[0].exact) {
    for (int k = 0; k < done; ++k) finished_lines[k] = lines[k];
    finished_count = done;
  }
  // The search's result stays in the context and in pv_best, where the
  // next iteration and "bestmove" find it.
  ctx->best_from = Move_From(lines[0].move);
  ctx->best_to = Move_To(lines[0].move);
  PV_Restore(&lines[0].line);

  if (b->eval != s->test_eval) std::printf("ERROR test_eval != bitboard->eval\n");
  if (b->hash_key != s->test_hash) Print_Hash_Error();
  Report_Lines(d, done < s->reported_lines ? done : s->reported_lines, s->reported_lines > 1, duration);
  const T_Limits& limits = search_control.limits;
  // With several lines a mate in line 1 ends nothing: the other lines go
  // on deepening to the limits of the "go" line, a mate goal among them.
  const bool ended = (s->reported_lines == 1 || limits.mate_goal != NO_MATE_GOAL) &&
                     Score_Ends_Search(lines[0].score, limits.mate_goal);
  return !ended && !Time_Ends_This_Search(d);
}

// The finish: an analysis or a ponder search that ended by itself waits to
// be released; then the move, under the strength limit the one drawn.
void Finish_Search(T_Search* s) {
  if (!search_control.stop_received) Wait_For_Release();
  search_control.pondering = false;
  search_context.node_limit = NO_NODE_LIMIT;  // the searches run on their own between "go"s (tests, tools)
  if (s->b->hash_key != s->test_hash) Print_Hash_Error();
  if (s->legal_move && s->plan.lines > 1) Play_Chosen_Line(s->plan, s->reported_lines);
  Print_Bestmove(s->legal_move);
}

}  // namespace

bool Stopped_Iteration_Stands(bool white_to_move, int move, int score, int last_move, int last_score) {
  if (move == last_move) return true;
  return white_to_move ? score > last_score : score < last_score;
}

void Deepening(T_Bitboard* b, const T_GoValues& go, int plies_played) {
  T_Search* s = &current;
  Set_Up_Search(s, b, go, plies_played);
  for (u8 d = 1; d <= search_control.limits.depth_limit && !search_context.stop_search; ++d)
    if (!Set_Node_Limit(d, s->searched, search_control.limits, s->plan) || !Search_Iteration(s, d)) break;
  Finish_Search(s);
}
