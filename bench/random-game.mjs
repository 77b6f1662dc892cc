// Legal moves picked by a small generator with a fixed seed, so that a
// bench times the same game on every run.

// Plays on from the game's current end until it holds `length` plies, never
// a move that mates or stalemates; returns the game.
export function playRandomMoves(game, length, seed = 12345) {
    const random = (n) => {
        seed = (seed * 1103515245 + 12345) % 2147483648
        return seed % n
    }
    const squares = "abcdefgh".split("").flatMap((f) => "12345678".split("").map((r) => f + r))
    while (game.length < length) {
        const moves = squares.flatMap((s) => game.legalMoves(s))
        let played = false
        for (let tries = 0; tries < moves.length && !played; tries++) {
            const m = moves[random(moves.length)]
            game.playUci(m.from + m.to + (m.promotion || ""))
            played = !game.current.pos.isEnd()
            if (!played) game.undo(1)
        }
        if (!played) break
    }
    return game
}
