// The searches of a game review: every position of the game's main line
// that needs a score searched once, one known from an earlier review with
// at least as many nodes taken from the cache instead, and a checkmate or
// stalemate on the board not searched at all (it speaks for itself). The
// page (review-run.mjs) and the npm package (engine.review) both review
// through it; what it resolves with is what applyReview (review.mjs)
// writes into the game.
//
// No engine here: the caller brings searchers. A searcher searches one
// position at a time: searcher(position, {signal, onResult, onError}),
// with position {index (in the line), node, moves (UCI, from the game's
// start)}, calls onResult({score (White's side), best, pv}) or
// onError(error) once, and drops its search when `signal` aborts. The
// review hands a searcher its next position from within onResult, so that
// the engine goes straight on to it: an engine client left without a
// search, even for a moment, would send the caller's own options back
// between two of the review's searches. Each searcher of the list is kept
// busy until the positions run out.
import { isFinal } from "./rules.mjs"
import { whiteScore } from "./display.mjs"

// Searches what the review of `line` (the main line's nodes, [0] the
// start) needs and resolves with the results by position, results[i] for
// line[i]: {nodes, score, best, pv}, null for a final position. `known`
// (FEN -> result, optional) gives results found before and takes each new
// one, so a review cancelled half-way leaves what it found there.
// onProgress({done, total, searched, reused, left, searchMs}) follows the
// start and each position searched. Rejects with the first search's error,
// with what onProgress threw, or with `signal`'s reason; the searches still
// running are dropped then.
export function searchLine(line, { nodes, known = null, searchers, signal = null, onProgress = () => {} }) {
    const results = []
    const queue = []
    let reused = 0
    line.forEach((node, i) => {
        if (isFinal(node.pos)) {
            results[i] = null
            return
        }
        const kept = known?.get(node.fen)
        if (kept && kept.nodes >= nodes) {
            results[i] = kept
            reused++
        } else {
            queue.push(i)
        }
    })
    const ucis = line.slice(1).map((node) => node.move.uci)
    const progress = { done: reused, total: queue.length + reused, searched: 0, reused, left: queue.length, searchMs: 0 }
    return new Promise((resolve, reject) => {
        // Ends the searches still running once the review has failed.
        const running = new AbortController()
        let ended = false
        let busy = 0
        let next = 0
        const end = (error) => {
            if (ended) return
            ended = true
            signal?.removeEventListener("abort", aborted)
            if (!error) {
                resolve(results)
                return
            }
            running.abort(error)
            reject(error)
        }
        const aborted = () => end(signal.reason)
        const report = () => {
            try {
                onProgress({ ...progress })
                return true
            } catch (error) {
                end(error)
                return false
            }
        }
        const searchNext = (searcher) => {
            if (ended) return
            if (next === queue.length) {
                if (!busy) end(null)
                return
            }
            const i = queue[next++]
            const node = line[i]
            const started = performance.now()
            let answered = false
            busy++
            searcher({ index: i, node, moves: ucis.slice(0, i) }, {
                signal: running.signal,
                onResult: (found) => {
                    if (answered || ended) return
                    answered = true
                    busy--
                    const result = { nodes, score: found.score, best: found.best, pv: found.pv }
                    results[i] = result
                    known?.set(node.fen, result)
                    progress.searched++
                    progress.done++
                    progress.left--
                    progress.searchMs += performance.now() - started
                    if (report()) searchNext(searcher)
                },
                onError: (error) => {
                    if (answered || ended) return
                    answered = true
                    busy--
                    end(error)
                },
            })
        }
        if (signal?.aborted) {
            reject(signal.reason)
            return
        }
        signal?.addEventListener("abort", aborted)
        if (!report()) return
        for (const searcher of searchers) searchNext(searcher)
    })
}

// A searcher over the engine client (engine-client.mjs, or anything with
// its search(request) and cancel()): a position is sent as the game's start
// (`startFen`, null for the standard one) and its moves, searched by the
// `go` line with the search's own `options`. Its result is line 1's score
// from White's side (an exact score kept over a bound, a bound only until
// then), the best move and the line it heads.
export function clientSearcher(client, { startFen, go, options }) {
    return (position, { signal, onResult, onError }) => {
        const turn = position.node.fen.split(" ")[1]
        let last = null
        const cancel = () => {
            request.cancelled = true
            client.cancel()
        }
        const request = client.search({
            startFen, moves: position.moves, go, options,
            onInfo: (info, search) => {
                if (search !== request || info.currmove || (info.multipv ?? 1) !== 1 || !info.score) return
                if (info.bound && last?.exact) return
                last = { score: whiteScore(info.score, turn), pv: info.pv?.length ? info.pv : last?.pv ?? [], exact: !info.bound }
            },
            onBest: (best, search) => {
                if (search !== request) return
                signal.removeEventListener("abort", cancel)
                if (!last || best === "0000") onError(new Error(`the engine gave no score for the position after ${position.index} half-moves`))
                else onResult({ score: last.score, best, pv: last.pv[0] === best ? last.pv : [best] })
            },
            onError: (error, search) => {
                if (search !== request) return
                signal.removeEventListener("abort", cancel)
                onError(error)
            },
        })
        signal.addEventListener("abort", cancel)
    }
}
