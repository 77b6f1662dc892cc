// A long run of the page's monkey (tests/web/monkey.mjs): seeded random
// actions on the page in a headless browser against the wasm engine in
// build-web (or WEB_ROOT), every invariant checked after each action.
//
//   node bench/page-monkey.mjs [--seed N] [--actions N] [--browser chromium|firefox]
//                              [--note KIND,...] [--all-clocks] [--quiet]
//
// Prints its seed first, so that a failure can be replayed with --seed N.
// --note: fault kinds to note and go on after (e.g. restore), each noted
// one printed at the end; --all-clocks: the long time controls too (10 s a
// move, 5 and 15 minutes). Exits 1 on a fault not noted.
import path from "node:path"
import { parseArgs } from "node:util"

const { values } = parseArgs({
    options: {
        seed: { type: "string" },
        actions: { type: "string", default: "2000" },
        browser: { type: "string", default: "chromium" },
        note: { type: "string", default: "" },
        "all-clocks": { type: "boolean", default: false },
        quiet: { type: "boolean", default: false },
    },
})
if (!["chromium", "firefox"].includes(values.browser)) {
    console.error("--browser is chromium or firefox")
    process.exit(2)
}
// The browser is chosen when the harness is loaded.
process.env.PAGE_BROWSER = values.browser
const { launchBrowser, startServer, webRoot } = await import("../tests/web/harness.mjs")
const { openPage } = await import("../tests/web/page-helpers.mjs")
const { runMonkey, TIME_CONTROLS_ALL, TIME_CONTROLS_SHORT } = await import("../tests/web/monkey.mjs")

const seed = values.seed !== undefined ? Number(values.seed) : Math.floor(Math.random() * 2 ** 31)
const actions = Number(values.actions)
console.log(`seed ${seed} (${actions} actions in ${values.browser})`)

const { server, baseUrl } = await startServer(webRoot)
const browser = await launchBrowser()
const started = Date.now()
let failed = false
try {
    const run = await runMonkey({
        openPage: () => openPage(browser, baseUrl),
        seed, actions,
        timeControls: values["all-clocks"] ? TIME_CONTROLS_ALL : TIME_CONTROLS_SHORT,
        note: values.note.split(",").filter(Boolean),
        log: values.quiet ? () => {} : (line) => console.log(line),
        shot: path.join(webRoot, "test-shots", `monkey-${values.browser}-${seed}.png`),
    })
    const seconds = (Date.now() - started) / 1000
    console.log(`${actions} actions in ${seconds.toFixed(0)} s (${(seconds * 1000 / actions).toFixed(0)} ms each)`)
    console.log(`actions: ${Object.entries(run.counts).sort((a, b) => b[1] - a[1]).map(([k, n]) => `${k} ${n}`).join(", ")}`)
    for (const { kind, message } of run.noted) console.log(`\nnoted ${kind}:\n${message}`)
} catch (error) {
    failed = true
    console.error(`\n${error.message}`)
    const more = `${values.note ? ` --note ${values.note}` : ""}${values["all-clocks"] ? " --all-clocks" : ""}`
    console.error(`replay: node bench/page-monkey.mjs --seed ${seed} --actions ${actions} --browser ${values.browser}${more}`)
} finally {
    await browser.close()
    server.kill("SIGTERM")
}
process.exit(failed ? 1 : 0)
