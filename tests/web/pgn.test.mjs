// PGN in and out of the chess core, without a browser: every tag kept in
// its order and written back the same, a text of many games cut into its
// games, a bad game named by its number and its first bad move, [%clk] as
// the move's clock, comments set by the page (a "}" and the longest one
// included), the six move NAGs that exclude each other, the user's NAGs
// kept apart from a review's marks, and the signs of the NAGs; comments
// before a variation's first move, what tags and commands say, odd texts
// cut into games, and a game at each bound.
import { test } from "node:test"
import assert from "node:assert/strict"
import { Game } from "../../web/chess/game.mjs"
import { MAX_COMMENT_CHARS, MAX_PGN_CHARS, MAX_PGN_TEXT_CHARS, formatClock } from "../../web/chess/pgn.mjs"
import { applyReview } from "../../web/chess/review.mjs"
import { nagGlyph } from "../../web/chess/display.mjs"

const loaded = (text) => {
    const game = new Game()
    game.loadPgn(text)
    return game
}
const stored = (game) => Game.fromRecord(JSON.parse(JSON.stringify(game.toRecord())))
const tagsOf = (pgn) => pgn.slice(0, pgn.indexOf("\n\n") + 1)
const mainLine = (game) => {
    const out = []
    for (let n = game.root; n.children.length; n = n.children[0]) out.push(n.children[0])
    return out
}

const TOURNAMENT = [
    '[Event "Riverside Open"]',
    '[Site "Riverside"]',
    '[Date "2024.03.09"]',
    '[Round "4.2"]',
    '[White "Lee, Ann"]',
    '[Black "Okafor, \\"Bo\\" \\\\ Jr"]',
    '[Result "1-0"]',
    '[WhiteElo "2145"]',
    '[BlackElo "2080"]',
    '[ECO "C65"]',
    '[Opening "Ruy Lopez: Berlin Defense"]',
    '[Annotator "Lee"]',
    '[PlyCount "9"]',
    '[Termination "normal"]',
    '[TimeControl "5400+30"]',
    '[BoardNumber "7"]',
    '',
    '1. e4 e5 2. Nf3 Nc6 3. Bb5 Nf6 4. O-O Nxe4 5. Re1 1-0',
    '',
].join("\n")

test("tags: every tag kept in its order, written back byte for byte, and stored", () => {
    const game = loaded(TOURNAMENT)
    assert.equal(game.pgn(), TOURNAMENT)
    assert.equal(game.headers.Black, 'Okafor, "Bo" \\ Jr', "the escapes are read")
    assert.deepEqual(Object.keys(game.headers), ["Event", "Site", "Date", "Round", "White", "Black", "WhiteElo", "BlackElo",
        "ECO", "Opening", "Annotator", "PlyCount", "Termination", "TimeControl", "BoardNumber"], "Result follows the game's result")
    const kept = stored(game)
    assert.equal(kept.pgn(), TOURNAMENT)
    assert.deepEqual(Object.keys(kept.headers), Object.keys(game.headers))
    // Read in another order: the roster first, in its order, "?" for what
    // is missing, then the others as read, then the start position.
    const fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"
    const scrambled = loaded(`[ECO "A00"]\n[White "Cy"]\n[FEN "${fen}"]\n[SetUp "1"]\n[Event "Blitz"]\n[Opening "none"]\n\n1. e3 *`)
    assert.equal(tagsOf(scrambled.pgn()), [
        '[Event "Blitz"]', '[Site "?"]', '[Date "????.??.??"]', '[Round "?"]', '[White "Cy"]', '[Black "?"]', '[Result "*"]',
        '[ECO "A00"]', '[Opening "none"]', '[SetUp "1"]', `[FEN "${fen}"]`, "",
    ].join("\n"))
    assert.equal(stored(scrambled).pgn(), scrambled.pgn(), "a stored loaded game still writes its missing tags as unknown")
    // A game made on the page gets the page's own, kept through storage.
    const made = new Game()
    made.play("e4")
    made.headers = { White: "You", Black: "Engine", EngineLevel: "1500" }
    assert.match(made.pgn(), /^\[Event "Casual game"\]\n\[Site "Browser"\]\n\[Date "\d{4}\.\d\d\.\d\d"\]\n\[Round "-"\]\n\[White "You"\]\n\[Black "Engine"\]\n\[Result "\*"\]\n\[EngineLevel "1500"\]\n\n/)
    assert.equal(stored(made).pgn(), made.pgn())
    assert.throws(() => Game.fromRecord({ ...made.toRecord(), fromPgn: "yes" }), /origin/)
})

const ONE = '[Event "One"]\n[Result "1-0"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n'
const TWO = '[Event "Two"]\n[Result "0-1"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n'
const THREE = '[Event "Three"]\n[Result "*"]\n\n1. d4 d5 *\n'
const summary = (read) => ({
    total: read.total,
    games: read.games.map(({ number, game }) => [number, game.headers.Event ?? null, mainLine(game).map((n) => n.move.san).join(" "), game.result?.text ?? "*"]),
    errors: read.errors.map(({ number, message }) => [number, message]),
})
const GAMES = [[1, "One", "e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7#", "1-0"], [2, "Two", "f3 e5 g4 Qh4#", "0-1"], [3, "Three", "d4 d5", "*"]]

test("many games: back to back, with blank lines or none, results between them, one bad among them", () => {
    const cases = [
        ["blank lines between", `${ONE}\n${TWO}\n${THREE}`, GAMES],
        ["back to back", ONE + TWO + THREE, GAMES],
        ["back to back, no blank line in a game", [ONE, TWO, THREE].map((g) => g.replace("\n\n", "\n")).join(""), GAMES],
        ["no tags, one line", "1. e4 e5 1-0 1. d4 d5 0-1 { after the result } 1. c4 *",
            [[1, null, "e4 e5", "1-0"], [2, null, "d4 d5", "0-1"], [3, null, "c4", "*"]]],
        ["no result before the next game's tags", '[Event "A"]\n1. e4 e5\n[Event "B"]\n1. d4 *', [[1, "A", "e4 e5", "*"], [2, "B", "d4", "*"]]],
        ["a tags-only game before another", '[Event "Empty"]\n\n[Event "Two"]\n\n1. f3 e5 2. g4 Qh4# 0-1',
            [[1, "Empty", "", "*"], [2, "Two", "f3 e5 g4 Qh4#", "0-1"]]],
        ["a tag given twice in one block", '[Event "Empty"]\n[Event "Two"]\n\n1. f3 e5 2. g4 Qh4# 0-1', [[1, "Two", "f3 e5 g4 Qh4#", "0-1"]]],
        ["comments and blank lines inside a comment", `{ Games of the club }\n\n${ONE.replace("Nc6", "Nc6 { a long\n\n[Event \"not a tag\"]\nnote }")}${TWO}`,
            [GAMES[0], [2, "Two", "f3 e5 g4 Qh4#", "0-1"]]],
    ]
    for (const [what, text, games] of cases) {
        assert.deepEqual(summary(Game.loadPgnGames(text)), { total: games.length, games, errors: [] }, what)
    }
    // The comment after a game's result stays with its last move.
    const after = Game.loadPgnGames("1. e4 e5 1-0 { after the result } 1. d4 *").games[0].game
    assert.deepEqual(mainLine(after)[1].comments, ["after the result"])
    // A bad game is named by its number and its first bad move; the others load.
    const bad = Game.loadPgnGames(`${ONE}\n[Event "Bad"]\n\n1. e4 e5 2. Qxq7 Nc6 3. Nf3 *\n\n${TWO}${"1. e4 {" + "x".repeat(MAX_PGN_CHARS) + "} *"}\n${THREE}`)
    assert.deepEqual(summary(bad), {
        total: 5,
        games: [GAMES[0], [3, "Two", "f3 e5 g4 Qh4#", "0-1"], [5, "Three", "d4 d5", "*"]],
        errors: [[2, "Not a valid PGN: 2. Qxq7 is not a move"], [4, "Not a valid PGN: the game is too long (500,011 characters; at most 500,000)"]],
    })
    // loadPgn reads the first game of such a text, and nothing of the next.
    const first = loaded(ONE + TWO)
    assert.deepEqual([first.headers.Event, first.result.text, mainLine(first).length], ["One", "1-0", 7])
})

test("many games: a limit on the games made, the games still counted, and a bound on the text", () => {
    const text = Array.from({ length: 7 }, (_, i) => `[Event "G${i + 1}"]\n\n1. e4 e5 *\n`).join("\n")
    const read = Game.loadPgnGames(text, { limit: 3 })
    assert.deepEqual([read.total, read.games.map((g) => [g.number, g.game.headers.Event]), read.errors], [7, [[1, "G1"], [2, "G2"], [3, "G3"]], []])
    // A game that fails does not take a place.
    const failing = Game.loadPgnGames(`1. Kxe8 *\n\n${text}`, { limit: 2 })
    assert.deepEqual([failing.total, failing.games.map((g) => g.number), failing.errors.map((e) => e.number)], [8, [2, 3], [1]])
    assert.equal(MAX_PGN_TEXT_CHARS, 20000000)
    const game = "1. e4 e5 *\n\n"
    const atBound = game.repeat(Math.floor(MAX_PGN_TEXT_CHARS / game.length))
    assert.equal(Game.loadPgnGames(atBound, { limit: 1 }).total, Math.floor(MAX_PGN_TEXT_CHARS / game.length))
    assert.throws(() => Game.loadPgnGames(atBound + " ".repeat(MAX_PGN_TEXT_CHARS - atBound.length + 1)), /the text is too long \(20,000,001 characters; at most 20,000,000\)/)
    assert.throws(() => Game.loadPgnGames(" \n "), /empty/)
})

test("a bad PGN's message names the first thing wrong in it", () => {
    const blackToMove = '[SetUp "1"]\n[FEN "6k1/8/8/8/8/8/R7/1R4K1 b - - 0 30"]\n\n'
    const cases = [
        // [PGN, the message]
        ["1. e4 e5 2. Qxq7 Nc6 3. Nf3 *", "2. Qxq7 is not a move"],
        ["1. e4 e5 2. Nf3 Qxq7 3. Bb5 a6 *", "2… Qxq7 is not a move"],
        ["1. e4 e5 (1... c5 2. Nxz9 d6) 2. Nf3 *", "2. Nxz9 is not a move"],
        ["1. e4 e5 2. nf3 Nc6 *", "2. nf3 is not a move"],
        ["1. e4 e5 2.Nf3xx Nc6 *", "2. Nf3xx is not a move"],
        ["1. e4 e5 2. ♘f3 Nc6 *", "2. ♘f3 is not a move"],
        ["1. e4 e5 2. Kxe8 Qxq7 *", "2. Kxe8 is not a legal move there"],
        ["1. e4 (1. d4 Kxe8) Qxq7 *", "1… Kxe8 is not a legal move there"],
        ["1. e4 (1. d4 d5 2. Qxd8) (1. c4 c5 2. Kxe8) *", "2. Qxd8 is not a legal move there"],
        ["1. e4 Qxq7 2. Kxe8 *", "1… Qxq7 is not a move"],
        ["Qxq7 1. e4 *", "1. Qxq7 is not a move"],
        [`${blackToMove}30... Kf8 31. Rb8+ Ke7 32. Rxq8 *`, "32. Rxq8 is not a move"],
        [`${blackToMove}30... Kf8 31. Rb8+ Ke7 32. Ra7+ Kd6 33. Rbb9 *`, "33. Rbb9 is not a move"],
        [`${blackToMove}30... Kf7 31. Rb8 Kf6 32. Rb8 *`, "32. Rb8 is not a legal move there"],
        ["1. e4 $14 e5 2. Qxq7 *", "2. Qxq7 is not a move"],
        ["1. e4 e5 2. Qxq7. *", "2. Qxq7. is not a move"],
        // A drop is a move of other variants: read as one, refused here.
        ["1. e4 e5 2. Q@f3 *", "2. Q@f3 is not a legal move there"],
    ]
    for (const [pgn, message] of cases) {
        assert.throws(() => loaded(pgn), (e) => e.message === `Not a valid PGN: ${message}`, pgn)
        assert.deepEqual(Game.loadPgnGames(`1. d4 *\n\n${pgn}`).errors, [{ number: 2, message: `Not a valid PGN: ${message}` }], pgn)
    }
    // What chessops leaves out and may: move numbers, e.p., signs.
    const game = loaded("1.e4 e5 2. Nf3 +/= Nc6 3. Bb5 ± a6 4. Bxc6 dxc6 5. d4 exd4 6. e5 f5 7. exf6 e.p. N Qxf6 ½-½")
    assert.equal(mainLine(game).length, 14)
    // Rarer ways of writing a move that chessops reads.
    const promotion = '[SetUp "1"]\n[FEN "7k/P7/8/8/8/8/8/K7 w - - 0 1"]\n\n'
    const rare = [
        // [PGN, the main line read]
        ["1. d4 d5 2. Nc3 Nc6 3. Bf4 Bf5 4. Qd2 Qd7 5. O-O-O 0-0-0 *", "d4 d5 Nc3 Nc6 Bf4 Bf5 Qd2 Qd7 O-O-O O-O-O"],
        [`${promotion}1. a8Q+ Kh7 *`, "a8=Q+ Kh7"],
        [`${promotion}1. a8=N Kg8 *`, "a8=N Kg8"],
        ["1. e4 a6 2. e5 d5 3. exd6e.p. *", "e4 a6 e5 d5 exd6"],
    ]
    for (const [pgn, line] of rare) assert.equal(mainLine(loaded(pgn)).map((n) => n.move.san).join(" "), line, pgn)
})

test("[%clk]: read into the move's clock, taken out of its comment, written back", () => {
    const game = loaded("1. e4 { [%clk 0:03:00] } 1... e5 { [%clk 0:02:59.9] } 2. Nf3 { [%eval 0.2] [%clk 1:00:05] } { good } 2... Nc6 { [%clk 0:75:00] } *")
    assert.deepEqual(mainLine(game).map((n) => [n.clock, n.comments]), [
        [180000, []], [179900, []], [3605000, ["good"]], [null, ["[%clk 0:75:00]"]],
    ])
    const out = game.pgn()
    assert.match(out, /1\. e4 \{ \[%clk 0:03:00\] \} e5 \{ \[%clk 0:02:59\.9\] \} 2\. Nf3 \{ \[%eval 0\.20\] \} \{ \[%clk 1:00:05\] \} \{ good \} Nc6 \{ \[%clk 0:75:00\] \}/)
    assert.equal(loaded(out).pgn(), out)
    assert.equal(stored(game).pgn(), out)
    assert.deepEqual(mainLine(stored(game)).map((n) => n.clock), [180000, 179900, 3605000, null])
    // The page's own clocks, in milliseconds.
    const cases = [[0, "0:00:00"], [999, "0:00:00.9"], [61234, "0:01:01.2"], [60000, "0:01:00"], [3599999, "0:59:59.9"], [36000000, "10:00:00"], [-5, "0:00:00"]]
    for (const [ms, text] of cases) assert.equal(formatClock(ms), text, String(ms))
    const played = new Game()
    played.play("d4")
    played.mainEnd().clock = 61234
    assert.match(played.pgn(), /1\. d4 \{ \[%clk 0:01:01\.2\] \}/)
    // A record stored when [%clk] stayed in the comments.
    const old = { startFen: played.startFen, nodes: [{ p: -1, uci: "d2d4", c: ["[%clk 0:03:00] kept"] }], current: 0 }
    assert.deepEqual([Game.fromRecord(old).mainEnd().clock, Game.fromRecord(old).mainEnd().comments], [180000, ["kept"]])
    assert.throws(() => Game.fromRecord({ ...old, nodes: [{ ...old.nodes[0], t: -1 }] }), /moves are not moves/)
})

test("comments set by the page: a } in them and the longest one go out and come back", () => {
    const game = loaded("1. e4 { old } { older } e5 2. Nf3 *")
    const [e4, e5] = mainLine(game)
    const text = "a } b {c} }} and\n[Event \"x\"]\n\nmore ｝"
    assert.deepEqual(game.setComment(e4, text), { ok: true })
    assert.deepEqual(e4.comments, [text])
    assert.deepEqual(game.setComment(game.root, "before } all"), { ok: true })
    const back = loaded(game.pgn())
    assert.deepEqual([mainLine(back)[0].comments, back.comments], [["a } b {c} }} and\n[Event \"x\"]\n\nmore }"], ["before } all"]])
    assert.equal(back.pgn(), game.pgn())
    assert.equal(Game.loadPgnGames(game.pgn()).total, 1)
    // Blank text takes the comment away.
    assert.deepEqual(game.setComment(e4, "  \n "), { ok: true })
    assert.deepEqual(e4.comments, [])
    // The longest comment; one more character is refused and changes nothing.
    const longest = "}".repeat(MAX_COMMENT_CHARS)
    assert.deepEqual(game.setComment(e5, longest), { ok: true })
    assert.equal(loaded(game.pgn()).nodes()[1].comments[0], longest)
    const refused = game.setComment(e4, "x".repeat(MAX_COMMENT_CHARS + 1))
    assert.equal(refused.ok, false)
    assert.match(refused.error, /too long \(100,001 characters; at most 100,000\)/)
    assert.deepEqual(e4.comments, [])
    // Comments that would make the game too long to load back are refused.
    const long = new Game()
    for (const san of ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6"]) long.play(san)
    const results = mainLine(long).map((n) => long.setComment(n, "y".repeat(MAX_COMMENT_CHARS)).ok)
    assert.deepEqual(results, [true, true, true, true, false, false])
    assert.equal(loaded(long.pgn()).nodes().filter((n) => n.comments.length).length, 4)
})

test("move NAGs: one of the six at a time, the others kept, none on the start", () => {
    const game = loaded("1. e4 $14 $2 $36 *")
    const e4 = mainLine(game)[0]
    const steps = [
        // [NAG toggled, whether it is taken, the NAGs after]
        [1, true, [1, 14, 36]],
        [1, true, [14, 36]],
        [4, true, [4, 14, 36]],
        [6, true, [6, 14, 36]],
        [16, false, [6, 14, 36]],
        [0, false, [6, 14, 36]],
        [6, true, [14, 36]],
    ]
    for (const [nag, taken, after] of steps) {
        assert.equal(game.toggleNag(e4, nag), taken, `$${nag}`)
        assert.deepEqual(e4.nags, after, `after $${nag}`)
    }
    game.toggleNag(e4, 3)
    assert.equal(game.toggleNag(game.root, 1), false)
    assert.match(game.pgn(), /1\. e4 \$3 \$14 \$36 \*/)
    assert.deepEqual(stored(game).mainEnd().nags, [3, 14, 36])
})

// White leaves its queen en prise (3. d3??); one result per position.
const QUEEN = "1. e4 e5 2. Qh5 Nf6 3. d3 Nxh5 *"
const queenResults = () => [
    { score: { cp: 15 }, best: "e2e4", pv: ["e2e4"] }, { score: { cp: 30 }, best: "e7e5", pv: ["e7e5"] },
    { score: { cp: 25 }, best: "g1f3", pv: ["g1f3"] }, { score: { cp: 0 }, best: "b8c6", pv: ["b8c6"] },
    { score: { cp: 20 }, best: "h5e5", pv: ["h5e5", "f8e7"] }, { score: { cp: -900 }, best: "f6h5", pv: ["f6h5"] },
    { score: { cp: -880 }, best: "g1f3", pv: ["g1f3"] },
]

test("the user's NAGs and a review's marks: written apart, read back apart, kept through a new review", () => {
    const game = loaded(QUEEN)
    applyReview(game, queenResults())
    const line = mainLine(game)
    const d3 = line[4]
    assert.equal(d3.mark, "blunder")
    assert.match(game.pgn(), /3\. d3 \$4 \{/, "a move with only the review's mark writes the mark's NAG")
    game.toggleNag(d3, 5)
    game.toggleNag(line[1], 1)
    game.setComment(line[1], "solid")
    // The user's comment inside the review's better line keeps that line.
    const better = d3.parent.children[1]
    assert.equal(better.reviewAdded, true)
    game.setComment(better.children[0], "the point")
    const out = game.pgn()
    assert.match(out, /3\. d3 \$5 \{ \[%eval -9\.00\] \}/, "the user's move NAG only")
    assert.match(out, / e5 \$1 \{ \[%eval 0\.25\] \} \{ solid \}/)
    const back = loaded(out)
    const backLine = mainLine(back)
    assert.deepEqual(backLine.map((n) => [n.mark, n.nags]), [[null, []], [null, [1]], [null, []], [null, []], ["blunder", [5]], [null, []]])
    // Only the review's mark, written as its NAG, comes back as the mark.
    const markOnly = loaded(loaded(QUEEN).pgn())
    applyReview(markOnly, queenResults())
    const again = loaded(markOnly.pgn())
    assert.deepEqual([mainLine(again)[4].mark, mainLine(again)[4].nags], ["blunder", []])
    // A new review leaves the user's NAGs and comments where they were.
    applyReview(game, queenResults())
    assert.deepEqual([line[1].nags, line[1].comments, d3.nags, d3.mark], [[1], ["solid"], [5], "blunder"])
    assert.deepEqual(better.children[0].comments, ["the point"])
    assert.ok(d3.parent.children.includes(better))
})

test("NAG signs: the six move signs, the usual symbols, a word or the number otherwise, each with its meaning", () => {
    const cases = [
        [1, "!", "good move"], [2, "?", "poor move"], [3, "!!", "very good move"], [4, "??", "very poor move"],
        [5, "!?", "interesting move"], [6, "?!", "questionable move"], [7, "□", "forced move"],
        [10, "=", "drawish position"], [13, "∞", "unclear position"],
        [14, "⩲", "White has a slight advantage"], [15, "⩱", "Black has a slight advantage"],
        [16, "±", "White has a moderate advantage"], [17, "∓", "Black has a moderate advantage"],
        [18, "+−", "White has a decisive advantage"], [19, "−+", "Black has a decisive advantage"],
        [22, "⨀", "White is in zugzwang"], [23, "⨀", "Black is in zugzwang"],
        [32, "⟳", "White has a moderate lead in development"], [33, "⟳", "Black has a moderate lead in development"],
        [36, "↑", "White has the initiative"], [37, "↑", "Black has the initiative"],
        [40, "→", "White has the attack"], [41, "→", "Black has the attack"],
        [132, "⇆", "White has moderate counterplay"], [133, "⇆", "Black has moderate counterplay"],
        [138, "⊕", "White has severe time pressure"], [139, "⊕", "Black has severe time pressure"],
        [140, "∆", "with the idea"], [146, "N", "novelty"], [108, "opening −", "White played the opening poorly"],
        [200, "$200", "annotation $200"],
    ]
    for (const [nag, sign, meaning] of cases) assert.deepEqual(nagGlyph(nag), { sign, meaning }, `$${nag}`)
    for (let nag = 1; nag <= 255; nag++) {
        const { sign, meaning } = nagGlyph(nag)
        assert.ok(sign && sign.length <= 14 && meaning, `$${nag}: ${sign} ${meaning}`)
    }
})

test("comments before a variation's first move, comments, NAGs and clocks: read into the tree, written back, stored", () => {
    // [the move text as written back, each move of the tree in preorder:
    //  [SAN, comments before it, comments after it, NAGs, clock]]
    const cases = [
        ["1. e4 e5 ( { why not } 1... d5 ) 2. Nf3 *",
            [["e4", [], [], [], null], ["e5", [], [], [], null], ["Nf3", [], [], [], null], ["d5", ["why not"], [], [], null]]],
        ["1. e4 ( { after all } 1. d4 $5 ) 1... e5 *",
            [["e4", [], [], [], null], ["e5", [], [], [], null], ["d4", ["after all"], [], [5], null]]],
        ["{ From the club } 1. e4 { [%clk 0:05:00] } { the usual } e5 $1 $14 { [%clk 0:04:58.5] } ( { why not } 1... d5 $6 { [%clk 0:04:50] } { hmm } 2. exd5 ) ( { or } { else } 1... c5 $2 ) 2. Nf3 $36 *",
            [["e4", [], ["the usual"], [], 300000], ["e5", [], [], [1, 14], 298500], ["Nf3", [], [], [36], null],
                ["d5", ["why not"], ["hmm"], [6], 290000], ["exd5", [], [], [], null], ["c5", ["or", "else"], [], [2], null]]],
        ["1. d4 d5 ( { a } 1... Nf6 2. c4 ( { b } 2. Nf3 { c } ) ) *",
            [["d4", [], [], [], null], ["d5", [], [], [], null], ["Nf6", ["a"], [], [], null], ["c4", [], [], [], null], ["Nf3", ["b"], ["c"], [], null]]],
    ]
    const treeOf = (game) => game.nodes().map((n) => [n.move.san, n.startingComments, n.comments, n.nags, n.clock])
    for (const [moves, tree] of cases) {
        const game = loaded(moves)
        assert.deepEqual(treeOf(game), tree, moves)
        assert.equal(game.pgn().split("\n\n")[1], `${moves}\n`, moves)
        const kept = stored(game)
        assert.deepEqual(treeOf(kept), tree, `${moves} (stored)`)
        assert.equal(kept.pgn(), game.pgn())
        assert.deepEqual(treeOf(loaded(game.pgn())), tree, `${moves} (read back)`)
    }
    // A "}" in a comment before a move goes out as the stand-in and comes back.
    const brace = loaded("1. e4 e5 ( { a ｝ b } 1... d5 ) *")
    assert.deepEqual(brace.nodes()[2].startingComments, ["a } b"])
    assert.equal(loaded(brace.pgn()).nodes()[2].startingComments[0], "a } b")
    // Made on the page: the clock, comment and NAGs of a move played here.
    const made = new Game()
    made.play("e4")
    made.play("c5")
    made.goTo(1)
    made.play("e5")
    const [e4, c5, e5] = made.nodes()
    e4.clock = 59900
    made.setComment(e4, "open")
    made.toggleNag(e5, 1)
    made.setComment(e5, "solid")
    made.setComment(made.root, "a game")
    const back = loaded(made.pgn())
    assert.deepEqual(treeOf(back), [["e4", [], ["open"], [], 59900], ["c5", [], [], [], null], ["e5", [], ["solid"], [1], null]])
    assert.deepEqual(back.comments, ["a game"])
    assert.deepEqual([c5.nags, e4.nags], [[], []])
})

test("what a PGN's tags and commands say: accuracy, variant, FEN, result, [%eval], [%clk] and the review's flag", () => {
    const REVIEWED = "1. e4 { [%eval 0.3] } e5 { [%eval 0.25] } 2. Qh5 { [%eval 0.1] } Nf6 { [%eval 0.2] } 3. d3 { [%eval -9.0] } *"
    // Accuracy tags taken as they are when they are a number from 0 to 100;
    // otherwise the side's accuracy is worked out from the scores (18.8, 97.2).
    const accuracies = [
        ["87.5", "100", { white: 87.5, black: 100 }],
        ["0", "100.5", { white: 0, black: 97.2 }],
        [" 90 ", "1000", { white: 90, black: 97.2 }],
        ["-1", "abc", { white: 18.8, black: 97.2 }],
        ["87.", "50.25", { white: 18.8, black: 50.25 }],
        ["+87", "1e2", { white: 18.8, black: 97.2 }],
    ]
    for (const [white, black, accuracy] of accuracies) {
        assert.deepEqual(loaded(`[WhiteAccuracy "${white}"]\n[BlackAccuracy "${black}"]\n\n${REVIEWED}`).accuracy, accuracy, `${white} ${black}`)
    }
    const refused = [
        ['[Variant "chess 960"]\n\n1. e4 *', "the variant chess 960 is not played here"],
        ['[Variant "xstandard"]\n\n1. e4 *', "the variant xstandard is not played here"],
        ['[Variant "Standardx"]\n\n1. e4 *', "the variant Standardx is not played here"],
        ['[Variant "Crazyhouse Chess Variant Of All"]\n\n1. e4 *', "the variant Crazyhouse Chess Var is not played here"],
        ['[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n*', "its FEN tag is refused (the board is empty)"],
        ["1. e4 e5 2. Nf3 Nc6 3. Bb5xxxxxxxxxxx *", "3. Bb5xxxxxxx is not a move"],
        ["1. e4 e5 2. Qe2e8 *", "2. Qe2e8 is not a legal move there"],
    ]
    for (const [text, message] of refused) assert.throws(() => loaded(text), (e) => e.message === `Not a valid PGN: ${message}`, text)
    for (const variant of ["Standard", "chess", "NORMAL"]) assert.equal(loaded(`[Variant "${variant}"]\n\n1. e4 *`).nodes().length, 1, variant)
    assert.deepEqual(loaded('[Result "0-1"]\n\n1. e4 *').result, { text: "0-1", reason: "Result from the PGN" })
    assert.deepEqual(loaded("1. f3 e5 2. g4 Qh4# *").result, { text: "0-1", reason: "White is checkmated" })
    // [%eval]: pawns, a depth after the score, a mate; mate 0 is no score.
    const evals = loaded("1. e4 {[%eval 0.5,20] a} e5 {[%eval -.25]} 2. Nf3 {[%eval #+2]} Nc6 {[%eval #-3]} 3. Bb5 {[%eval #0]} *")
    assert.deepEqual(evals.nodes().map((n) => [n.eval, n.comments]), [[{ cp: 50 }, ["a"]], [{ cp: -25 }, []], [{ mate: 2 }, []], [{ mate: -3 }, []], [null, []]])
    assert.match(evals.pgn(), /1\. e4 \{ \[%eval 0\.50\] \} \{ a \} e5 \{ \[%eval -0\.25\] \} 2\. Nf3 \{ \[%eval #2\] \} Nc6 \{ \[%eval #-3\] \} 3\. Bb5 \*/)
    // Ten pawns or more without decimals, a mate in ten or more; a command with no number stays a comment.
    const scores = [
        // [the comment, the score read, the comments left, the move as written back]
        ["[%eval 12]", { cp: 1200 }, [], "1. e4 { [%eval 12.00] } *"],
        ["[%eval -123,40]", { cp: -12300 }, [], "1. e4 { [%eval -123.00] } *"],
        ["[%eval #12]", { mate: 12 }, [], "1. e4 { [%eval #12] } *"],
        ["[%eval x]", null, ["[%eval x]"], "1. e4 { [%eval x] } *"],
    ]
    for (const [comment, score, comments, written] of scores) {
        const game = loaded(`1. e4 {${comment}} *`)
        assert.deepEqual([game.nodes()[0].eval, game.nodes()[0].comments, game.pgn().split("\n\n")[1]], [score, comments, `${written}\n`], comment)
    }
    // [%clk]: minutes and seconds below 60; up to five digits of hours.
    const clocks = loaded("1. e4 {[%clk 0:60:00]} e5 {[%clk 0:00:60]} 2. Nf3 {[%clk 0:59:59.123]} Nc6 {[%clk 12345:00:00] left} 3. Bb5 {[%clk 123456:00:00]} *")
    assert.deepEqual(clocks.nodes().map((n) => [n.clock, n.comments]),
        [[null, ["[%clk 0:60:00]"]], [null, ["[%clk 0:00:60]"]], [3599123, []], [44442000000, ["left"]], [null, ["[%clk 123456:00:00]"]]])
    // The review's flag marks a variation as the review's; elsewhere it is a comment.
    const flagged = loaded("{ Review: better line } 1. e4 { Review: better line } e5 ( 1... c5 { Review: better line } { why } ) *")
    assert.deepEqual([flagged.comments, flagged.nodes().map((n) => [n.comments, n.reviewAdded])],
        [["Review: better line"], [[["Review: better line"], false], [[], false], [["why"], true]]])
    assert.equal(loaded(flagged.pgn()).pgn(), flagged.pgn())
})

test("cutting a text into games: one-line games, lines without spaces, escape lines, a BOM, CRLF, results in variations", () => {
    const cases = [
        // [what, the text, the games as summary() gives them, the errors]
        ["tags and moves on one line", '[Event "A"] 1. e4 e5 *', [[1, "A", "e4 e5", "*"]], []],
        ["a move a line, no space in it", '[Event "A"]\n\n1.e4\ne5\n*', [[1, "A", "e4 e5", "*"]], []],
        ["a result inside a variation", "1. e4 (1. d4 1-0) e5 *", [[1, null, "e4 e5", "*"]], []],
        ["a stray sign between games", "1. e4 *\n\n½\n\n1. d4 *", [[1, null, "e4", "*"], [2, null, "d4", "*"]], []],
        ["no result, a blank line, no tags", "1. e4 e5\n\n1. d4 d5", [[1, null, "e4 e5", "*"], [2, null, "d4 d5", "*"]], []],
        ["a byte order mark", '\ufeff[Event "A"]\n\n1. e4 *', [[1, "A", "e4", "*"]], []],
        ["a byte order mark before the moves", "\ufeff1. e4 e5 *", [[1, null, "e4 e5", "*"]], []],
        ["escape lines anywhere", '% exported\n[Event "A"]\n% inside tags\n[Site "S"]\n\n1. e4\n% inside moves\ne5 *\n% between\n\n[Event "B"]\n\n1. d4 *',
            [[1, "A", "e4 e5", "*"], [2, "B", "d4", "*"]], []],
        ["a rest-of-line comment", "1. e4 ; a note on e4\ne5 *", [[1, null, "e4 e5", "*"]], []],
        ["CRLF", '[Event "A"]\r\n[Site "B"]\r\n\r\n1. e4 e5 *\r\n\r\n1. d4 *\r\n', [[1, "A", "e4 e5", "*"], [2, null, "d4", "*"]], []],
        ["only a comment", "{ only a comment }", [], []],
        ["comments back to back", "1. e4 {a}{b} e5 *", [[1, null, "e4 e5", "*"]], []],
        ["a game of one word", "1.e4", [[1, null, "e4", "*"]], []],
        ["two spaces before a tag's value", '[Event  "A"]\n[Site "B"]\n\n1. e4 *', [[1, "A", "e4", "*"]], []],
        ["a draw ends a game on its line", "1. e4 e5 1/2-1/2 1. d4 d5 *", [[1, null, "e4 e5", "1/2-1/2"], [2, null, "d4 d5", "*"]], []],
        ["a comment's line that starts with %", "1. e4 { a\n% b } e5 1-0 1. d4 *", [[1, null, "e4 e5", "1-0"], [2, null, "d4", "*"]], []],
        // The first bad word is named by the move it stands for.
        ["a closing bracket too many", "1. e4 e5 ) 2. Qxq7 *", [], [[1, "Not a valid PGN: 2. Qxq7 is not a move"]]],
        ["after a variation", "1. e4 (1. d4 d5) e5 2. Qxq7 *", [], [[1, "Not a valid PGN: 2. Qxq7 is not a move"]]],
        ["after NAGs", "1. e4 $1 e5 !? 2. Qxq7 *", [], [[1, "Not a valid PGN: 2. Qxq7 is not a move"]]],
        ["Black's move number glued on", "1. e4 1...Qxq7 *", [], [[1, "Not a valid PGN: 1… Qxq7 is not a move"]]],
        ["a two-digit move number glued on", `${"1. Nf3 Nf6 2. Ng1 Ng8 ".repeat(2)}5. Nf3 Nf6 6. Ng1 Ng8 7. Nf3 Nf6 8. Ng1 Ng8 9. Nf3 Nf6 10.Qxq7 *`, [],
            [[1, "Not a valid PGN: 10. Qxq7 is not a move"]]],
    ]
    for (const [what, text, games, errors] of cases) {
        assert.deepEqual(summary(Game.loadPgnGames(text)), { total: games.length + errors.length, games, errors }, what)
    }
    // A tag given again after a blank line starts the next game there.
    const [tagsOnly, next] = Game.loadPgnGames('[Event "A"]\n\n[Site "x"] [Event "B"]\n\n1. e4 *').games.map((g) => g.game.headers)
    assert.deepEqual([tagsOnly, next], [{ Event: "A", Site: "x" }, { Event: "B" }])
    assert.throws(() => loaded("{ only a comment }"), (e) => e.message === "Not a valid PGN: it holds no tags and no moves")
})

test("the bounds: a game of exactly the most characters and moves loads, one more is refused; the longest text is taken", () => {
    const longest = `1. e4 {${"x".repeat(MAX_PGN_CHARS - 10)}} *`
    assert.equal(longest.length, MAX_PGN_CHARS)
    assert.equal(loaded(longest).nodes().length, 1)
    const most = "1. Nf3 Nf6 2. Ng1 Ng8 ".repeat(1250)
    assert.equal(loaded(most).nodes().length, 5000)
    assert.throws(() => loaded(`${most} 1. Nf3`), /more than 5000 moves/)
    // What chessops itself bounds (its work on a game): empty variations by the hundred thousand.
    const busy = `1. e4 ${"() ".repeat(100000)}*`
    assert.throws(() => loaded(busy), (e) => e.message === "Not a valid PGN: it holds too much")
    assert.deepEqual(Game.loadPgnGames(`${busy}\n\n1. d4 *`).errors, [{ number: 1, message: "Not a valid PGN: it holds too much" }])
    const games = "1. e4 *\n\n".repeat(Math.floor(MAX_PGN_TEXT_CHARS / 9))
    const text = games + " ".repeat(MAX_PGN_TEXT_CHARS - games.length)
    assert.equal(text.length, MAX_PGN_TEXT_CHARS)
    assert.equal(loaded(text).nodes().length, 1, "the first game of the longest text")
})

test("annotations written: a review's mark only beside no move NAG of the user's; the page's roster; the game's own tags once", () => {
    const marked = (nags) => {
        const game = loaded("1. e4 e5 *")
        const e5 = mainLine(game)[1]
        e5.mark = "mistake"
        e5.nags = nags
        return game.pgn().split("\n\n")[1]
    }
    const cases = [[[], "1. e4 e5 $2 *\n"], [[1], "1. e4 e5 $1 *\n"], [[6], "1. e4 e5 $6 *\n"], [[7], "1. e4 e5 $2 $7 *\n"], [[0], "1. e4 e5 $2 $0 *\n"], [[14], "1. e4 e5 $2 $14 *\n"]]
    for (const [nags, text] of cases) assert.equal(marked(nags), text, JSON.stringify(nags))
    // A loaded game without tags writes them as unknown; one made here as the page's.
    assert.equal(tagsOf(loaded("1. e4 *").pgn()), '[Event "?"]\n[Site "?"]\n[Date "????.??.??"]\n[Round "?"]\n[White "?"]\n[Black "?"]\n[Result "*"]\n')
    assert.match(new Game().pgn(), /^\[Event "Casual game"\]\n\[Site "Browser"\]\n\[Date "\d{4}\.\d\d\.\d\d"\]\n\[Round "-"\]\n\[White "\?"\]\n\[Black "\?"\]\n\[Result "\*"\]\n\n/)
    // Tags that follow from the game are written from the game, once, even if a stored record holds them.
    const record = { ...loaded("1. e4 *").toRecord(), headers: { White: "Ann", Result: "1-0", FEN: "8/8/8/8/8/8/8/8 w - - 0 1", SetUp: "1", WhiteAccuracy: "1", Opening: "x" },
        accuracy: { white: null, black: 87.5 } }
    assert.equal(tagsOf(Game.fromRecord(record).pgn()),
        '[Event "?"]\n[Site "?"]\n[Date "????.??.??"]\n[Round "?"]\n[White "Ann"]\n[Black "?"]\n[Result "*"]\n[Opening "x"]\n[BlackAccuracy "87.5"]\n')
    assert.deepEqual(Game.fromRecord({ ...record, result: { text: "0-1", reason: "resigned" } }).result, { text: "0-1", reason: "resigned" })
})

test("[%eval] and [%clk] inside a comment's words are taken out and the words kept apart; before the first move a clock stays text", () => {
    const game = loaded("{ [%clk 0:01:00] start } 1. e4 { good [%eval 0.3] move } e5 { before [%clk 0:01:00] after } *")
    const [e4, e5] = mainLine(game)
    assert.deepEqual([game.comments, e4.comments, e4.eval, e5.comments, e5.clock], [["[%clk 0:01:00] start"], ["good move"], { cp: 30 }, ["before after"], 60000])
    // A comment set on the page: its line ends become "\n"; the refusal of one too many says why.
    const made = loaded("1. e4 *")
    made.setComment(mainLine(made)[0], "one\r\ntwo\rthree")
    assert.deepEqual(mainLine(made)[0].comments, ["one\ntwo\nthree"])
    const long = new Game()
    for (const san of ["e4", "e5", "Nf3", "Nc6", "Bb5"]) long.play(san)
    const nodes = mainLine(long)
    for (const n of nodes.slice(0, 4)) long.setComment(n, "y".repeat(MAX_COMMENT_CHARS))
    // The fifth comment to bring the game to exactly the most characters is taken; one more is not.
    const room = MAX_PGN_CHARS - long.pgn().length - " {  }".length
    assert.deepEqual(long.setComment(nodes[4], "z".repeat(room + 1)),
        { ok: false, error: "The game would be too long to load back with this comment (at most 500,000 characters)" })
    assert.deepEqual(long.setComment(nodes[4], "z".repeat(room)), { ok: true })
    assert.equal(long.pgn().length, MAX_PGN_CHARS)
    assert.equal(loaded(long.pgn()).nodes().length, 5)
})
