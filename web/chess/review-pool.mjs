// A review on several engines at once: how many to run, and a pool that
// shares the positions of a review (searchLine of review-loop.mjs) among
// them. searchLine keeps each searcher busy and puts the results together
// in game order; the pool adds what a lost engine needs: a searcher whose
// engine has stopped for good hands its position back, and the next free
// engine takes it, so that a review goes on while any engine is left.
// No engine here: the caller brings the searchers and says which error
// means "this engine is gone".
import { clientSearcher } from "./review-loop.mjs"

// Engines a review runs at most, whatever the machine has.
export const MAX_REVIEW_ENGINES = 8

// The number of engines for a review of `positions` positions to search:
// `choice` "auto" (one per core the machine reports, less one for the page
// itself) or a number from 1 to MAX_REVIEW_ENGINES; never more than there
// are positions, never fewer than one.
export function reviewEngineCount(choice, cores, positions) {
    const wanted = choice === "auto" ? cores - 1 : Number(choice)
    const count = Number.isInteger(wanted) ? Math.min(MAX_REVIEW_ENGINES, wanted) : 1
    return Math.max(1, Math.min(count, positions))
}

// Seconds left of a review: the mean search so far, times the positions
// left, shared among the engines still searching (no more at once than
// there are positions left). null before the first search has ended.
export function secondsLeft({ searched, left, searchMs }, engines) {
    if (searched === 0) return null
    const atOnce = Math.max(1, Math.min(engines, left))
    return Math.ceil((searchMs / searched) * left / atOnce / 1000)
}

// A searcher of clientSearcher whose every position is searched from a
// cleared table ("ucinewgame" before it): a position's result at a fixed
// node count is then the same whichever engine searched it, in whatever
// order, and whatever was searched before.
export function freshSearcher(client, request) {
    const search = clientSearcher(client, request)
    return (position, callbacks) => {
        client.newGameNext()
        search(position, callbacks)
    }
}

// A pool over `searchers` (searchers of review-loop.mjs): pool.searchers,
// one for each, go to searchLine. `lost(error, k)` says whether searcher k's
// error means its engine is gone; its position then goes to another
// engine, and that searcher takes no more. An error of any other kind is
// the review's, as with one engine. Once every engine is gone, the
// positions left fail with an error that says so. pool.alive() is the
// number of engines still working.
export function searchPool(searchers, { lost }) {
    const dead = searchers.map(() => false)
    const busy = searchers.map(() => false)
    const waiting = [] // [position, callbacks] not yet given to an engine

    const run = (k, position, callbacks) => {
        busy[k] = true
        searchers[k](position, {
            signal: callbacks.signal,
            onResult: (found) => {
                busy[k] = false
                callbacks.onResult(found)
                dispatch()
            },
            onError: (error) => {
                // A lost engine takes no more; any other error ends the review.
                if (lost(error, k)) {
                    dead[k] = true
                    waiting.push([position, callbacks])
                    dispatch()
                } else {
                    callbacks.onError(error)
                }
            },
        })
    }
    // Gives the waiting positions to free engines, first come first.
    const dispatch = () => {
        while (waiting.length) {
            const [position, callbacks] = waiting[0]
            if (callbacks.signal.aborted) {
                waiting.shift()
                continue
            }
            const k = searchers.findIndex((_, i) => !dead[i] && !busy[i])
            if (k < 0) {
                if (dead.every(Boolean)) {
                    waiting.shift()
                    callbacks.onError(new Error("every engine of the review has stopped"))
                    continue
                }
                return
            }
            waiting.shift()
            run(k, position, callbacks)
        }
    }
    return {
        searchers: searchers.map(() => (position, callbacks) => {
            waiting.push([position, callbacks])
            dispatch()
        }),
        alive: () => dead.filter((d) => !d).length,
    }
}
