// The two colours' quiescence searches, instances of the template in
// quiescence.h.
#include "search/quiescence.h"

int Quiescence_White(T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv) {
  return Quiescence<T_WhiteTraits>(b, alpha, beta, ply, on_pv);
}
int Quiescence_Black(T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv) {
  return Quiescence<T_BlackTraits>(b, alpha, beta, ply, on_pv);
}
