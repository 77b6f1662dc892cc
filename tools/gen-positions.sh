#!/usr/bin/env bash
# Writes positions taken from real self-play games, one full FEN per line.
# Stockfish plays itself from the start position after a few random legal
# opening moves (fixed seed); every few plies a position is kept. A final pass
# makes sure castling rights, en-passant squares, promotions and sparse
# endgames are all represented. Single thread + node-limited search keeps the
# output reproducible on the same stockfish build.
#
# usage: tools/gen-positions.sh [OUTPUT] [COUNT] [SEED]
set -euo pipefail
OUT=${1:-tests/data/real_positions.fen}
COUNT=${2:-300}
SEED=${3:-20240601}
SF=${STOCKFISH:-/usr/games/stockfish}
command -v "$SF" >/dev/null || { echo "stockfish not found at $SF" >&2; exit 1; }

python3 - "$SF" "$OUT" "$COUNT" "$SEED" <<'PY'
import random, subprocess, sys

sf_path, out_path, count, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
sf = subprocess.Popen([sf_path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                      text=True, bufsize=1)

def send(cmd):
    sf.stdin.write(cmd + "\n")
    sf.stdin.flush()

def read_until(prefix):
    lines = []
    while True:
        line = sf.stdout.readline()
        if not line:
            sys.exit("stockfish exited")
        line = line.rstrip("\n")
        lines.append(line)
        if line.startswith(prefix):
            return lines

def sync():
    send("isready")
    read_until("readyok")

def set_position(moves):
    send("position startpos" + (" moves " + " ".join(moves) if moves else ""))

def fen():
    send("d")
    for line in read_until("Checkers:"):
        if line.startswith("Fen: "):
            return line[5:].strip()

def legal_moves():
    send("go perft 1")
    lines = read_until("Nodes searched")
    return sorted(l.split(":")[0] for l in lines if ":" in l and not l.startswith("Nodes"))

def best_move(nodes):
    send("go nodes %d" % nodes)
    return read_until("bestmove")[-1].split()[1]

send("uci"); read_until("uciok")
send("setoption name Threads value 1")
send("setoption name Hash value 16")
sync()

rng = random.Random(seed)
candidates = []          # (fen, game, ply)
games = 80
for game in range(games):
    send("ucinewgame"); sync()
    moves = []
    opening = rng.randint(2, 8)
    seen = {}
    for ply in range(240):
        set_position(moves)
        f = fen()
        key = " ".join(f.split()[:4])
        seen[key] = seen.get(key, 0) + 1
        legal = legal_moves()
        if not legal or seen[key] >= 3 or int(f.split()[4]) >= 100:
            break
        candidates.append((f, game, ply))
        if ply < opening or rng.random() < 0.04:
            mv = rng.choice(legal)       # random opening move / occasional odd move
        else:
            mv = best_move(rng.choice((2000, 5000, 12000)))
        moves.append(mv)
send("quit")

def features(f):
    board, side, castle, ep = f.split()[:4]
    pieces = sum(c.isalpha() for c in board)
    ranks = board.split("/")
    promo = ("P" in ranks[1] and side == "w") or ("p" in ranks[6] and side == "b")
    return {"castle": castle != "-", "ep": ep != "-", "promo": promo,
            "endgame": pieces <= 12}

# Dedupe by position (placement, side, rights, ep).
uniq, keys = [], set()
for f, g, p in candidates:
    k = " ".join(f.split()[:4])
    if k not in keys:
        keys.add(k); uniq.append((f, g, p))

chosen, taken = [], set()
def take(f):
    if f not in taken and len(chosen) < count:
        taken.add(f); chosen.append(f)

# Quotas for the rarer features first, each sampled at random.
pick = random.Random(seed + 1)
for feat, quota in (("ep", 25), ("promo", 30), ("endgame", 60), ("castle", 60)):
    pool = [f for f, g, p in uniq if features(f)[feat]]
    pick.shuffle(pool)
    for f in pool[:quota]:
        take(f)
# The rest: every few plies across all games.
rest = [f for f, g, p in uniq if p % 5 == 3]
pick.shuffle(rest)
for f in rest:
    take(f)
pool = [f for f, g, p in uniq]
pick.shuffle(pool)
for f in pool:
    take(f)

order = {f: i for i, (f, g, p) in enumerate(uniq)}
chosen.sort(key=order.get)       # keep game order
with open(out_path, "w") as out:
    for f in chosen:
        out.write(f + "\n")
stats = {k: sum(features(f)[k] for f in chosen) for k in ("castle", "ep", "promo", "endgame")}
print("wrote %d positions to %s from %d games (%s)" % (len(chosen), out_path, games, stats),
      file=sys.stderr)
PY
