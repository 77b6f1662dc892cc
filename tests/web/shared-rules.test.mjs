// The rules the engine, the page, the npm package and the documentation
// share, each kept in one place and checked here against that place: the
// depth cap (DEPTH_CAP of src/control/limits.h), the strength levels and
// the ratings measured for them (web/page/levels.json), and the option
// ranges (the engine's own "option" lines).
import { test } from "node:test"
import assert from "node:assert/strict"
import { spawnSync } from "node:child_process"
import fs from "node:fs"
import path from "node:path"
import { repo, webRoot } from "./harness.mjs"
import { MAX_DEPTH } from "../../web/engine/engine-client.mjs"
import { parseOption } from "../../web/engine/uci.mjs"
import { DEFAULT_SETTINGS, LEVELS } from "../../web/page/settings.mjs"

const read = (file) => fs.readFileSync(path.join(repo, file), "utf8")
const levelsFile = JSON.parse(read("web/page/levels.json"))

test("the depth the client lets a search ask for is the engine's DEPTH_CAP", () => {
    const cap = /constexpr\s+\w+\s+DEPTH_CAP\s*=\s*(\d+)\s*;/.exec(read("src/control/limits.h"))
    assert.ok(cap, "DEPTH_CAP is found in src/control/limits.h")
    assert.equal(MAX_DEPTH, Number(cap[1]))
})

// The first Markdown table whose header names a level and what was
// measured, from the first of `files` that has one: { file, header, rows },
// each row its cells.
function levelTable(files) {
    const cells = (line) => line.trim().replace(/^\||\|$/g, "").split("|").map((c) => c.trim())
    for (const file of files) {
        if (!fs.existsSync(path.join(repo, file))) continue
        const lines = read(file).split("\n")
        const at = lines.findIndex((l) => /^\s*\|.*\blevel\b.*\|.*\bmeasured\b/i.test(l))
        if (at < 0) continue
        const rows = []
        for (const line of lines.slice(at + 2)) {
            if (!/^\s*\|/.test(line)) break
            rows.push(cells(line))
        }
        return { file, header: cells(lines[at]).map((c) => c.replace(/`/g, "").toLowerCase()), rows }
    }
    return null
}

test("the documentation's table of levels is levels.json, the page's levels", () => {
    assert.deepEqual(LEVELS, levelsFile)
    const table = levelTable(["docs/uci.md", "README.md"])
    assert.ok(table, "a table of levels (a header naming level and measured) is in docs/uci.md or README.md")
    // The rating the page shows is the "rating" column where the table
    // also gives the raw measurement, else the "measured" one.
    const column = (name) => table.header.indexOf(name)
    const [level, elo, rating] = [column("level"), column("uci_elo"), column("rating") >= 0 ? column("rating") : column("measured")]
    assert.ok(level >= 0 && elo >= 0 && rating >= 0, `${table.file}: ${table.header.join(" | ")}`)
    const unmarked = (label) => label.replace(/\s*\(default\)\s*$/, "")
    const documented = table.rows.map((row) => ({
        value: /^\d+$/.test(row[elo].replace(/`/g, "")) ? row[elo].replace(/`/g, "") : "max",
        label: unmarked(row[level]),
        rating: Number(/\d+/.exec(row[rating])?.[0]),
    }))
    assert.deepEqual(documented, levelsFile, table.file)
    // A row marked as the default is the page's default level.
    for (const row of table.rows.filter((r) => /\(default\)/.test(r[level]))) {
        assert.equal(unmarked(row[level]), LEVELS.find((l) => l.value === DEFAULT_SETTINGS.level).label, `${table.file}: the default level`)
    }
})

test("the npm package's README gives the engine's own ranges and depth cap", () => {
    const run = spawnSync(process.execPath, [path.join(webRoot, "engine", "engine-cli.mjs"), "--all-options"], { input: "uci\nquit\n", encoding: "utf8", timeout: 60000 })
    const options = Object.fromEntries(run.stdout.split("\n").map(parseOption).filter(Boolean).map((o) => [o.name, o]))
    assert.ok(options.MultiPV, run.stdout + run.stderr)
    const readme = read("web/npm/README.md").replace(/\s+/g, " ")
    const range = (name) => `${options[name].min} to ${options[name].max}`
    const stated = [
        ["Hash", `\`Hash\`: the transposition table in MB, ${range("Hash")}`],
        ["UCI_Elo", `\`UCI_Elo\` (${range("UCI_Elo")})`],
        ["Move Overhead", `Overhead\` (${range("Move Overhead")} ms, default ${options["Move Overhead"].default})`],
        ["Clock Manager", `\`Clock Manager\` (\`true\` or \`false\`, default \`${options["Clock Manager"].default}\`)`],
        ["lines", `\`lines\` is ${range("MultiPV")}`],
        ["lines, where refused", `\`lines\` outside ${range("MultiPV")}`],
        ["depth", `\`depth\` is 1 to ${MAX_DEPTH}`],
        ["depth, where refused", `\`depth\` outside 1 to ${MAX_DEPTH}`],
    ]
    for (const [what, text] of stated) assert.ok(readme.includes(text), `${what}: web/npm/README.md says "${text}"`)
})
