// The page under a seeded random user (tests/web/monkey.mjs), in the
// browser against the wasm engine: a few hundred actions (moves most of
// them, every control, the move list and the keys, loads good and bad,
// exports, reviews, reloads), with every invariant checked after each one.
// The seed is fixed so that a run can be replayed: MONKEY_SEED sets
// another, MONKEY_ACTIONS another length; a failure names the seed, the
// action and the last 20 actions. Longer runs: bench/page-monkey.mjs.
import { test } from "node:test"
import { pageBrowser } from "./harness.mjs"
import { pageSuite } from "./page-helpers.mjs"
import { runMonkey } from "./monkey.mjs"

const suite = pageSuite()

const SEED = Number.parseInt(process.env.MONKEY_SEED ?? "", 10) || 20270104
// Sized for about three minutes in each browser (Firefox's clicks take
// longer).
const ACTIONS = Number.parseInt(process.env.MONKEY_ACTIONS ?? "", 10) || (pageBrowser === "firefox" ? 350 : 500)

test(`${ACTIONS} seeded random actions on the page (seed ${SEED}) keep every invariant`, async (t) => {
    t.diagnostic(`monkey seed ${SEED} in ${pageBrowser}: replay with MONKEY_SEED=${SEED} or node bench/page-monkey.mjs --seed ${SEED} --actions ${ACTIONS} --browser ${pageBrowser}`)
    const run = await runMonkey({ openPage: () => suite.openPage(), seed: SEED, actions: ACTIONS })
    t.diagnostic(`actions: ${Object.entries(run.counts).sort((a, b) => b[1] - a[1]).map(([k, n]) => `${k} ${n}`).join(", ")}`)
})
