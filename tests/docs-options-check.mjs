// README's option table against the engine's own list: every option line of
// the "uci" reply given with --all-options (name, type, default, min, max)
// must have its row in the table, with the same values, and the table must
// name no option the engine lacks.
//
//   node tests/docs-options-check.mjs ENGINE [README]
//
// The table is the one whose header starts "| option | type | default |
// range |"; a row reads | `Name` | spin | 1 | 1 to 1024 | meaning |, with
// an empty range for a check option. Exits 0 when they agree, 1 (naming
// every difference) when not, 2 on a usage error.
import { spawnSync } from "node:child_process"
import fs from "node:fs"
import path from "node:path"
import { fileURLToPath } from "node:url"

const [engine, readmeArg] = process.argv.slice(2)
if (!engine) {
    console.error("usage: node tests/docs-options-check.mjs ENGINE [README]")
    process.exit(2)
}
const readme = readmeArg ?? path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "README.md")

// The engine's options, from "option name N type T [default D] [min A] [max B]".
function engineOptions() {
    const run = spawnSync(engine, ["--all-options"], { input: "uci\nquit\n", encoding: "utf8", timeout: 60000 })
    if (run.error) throw run.error
    if (!/^uciok/m.test(run.stdout)) throw new Error(`no uciok from ${engine}:\n${run.stdout}${run.stderr}`)
    const options = []
    for (const line of run.stdout.split("\n")) {
        const m = /^option name (.+?) type (\S+)(?: default (\S*))?(?: min (-?\d+))?(?: max (-?\d+))?\s*$/.exec(line)
        if (!m) {
            if (line.startsWith("option ")) throw new Error(`option line not understood: ${line}`)
            continue
        }
        options.push({ name: m[1], type: m[2], default: m[3] ?? "", min: m[4] ?? "", max: m[5] ?? "" })
    }
    return options
}

// The rows of README's option table.
function tableOptions(text) {
    const lines = text.split("\n")
    const start = lines.findIndex((l) => /^\|\s*option\s*\|\s*type\s*\|\s*default\s*\|\s*range\s*\|/.test(l))
    if (start < 0) throw new Error(`${readme}: no option table (a header "| option | type | default | range | ...")`)
    const rows = []
    for (let i = start + 2; i < lines.length && lines[i].startsWith("|"); i++) {
        const cells = lines[i].split("|").slice(1, -1).map((c) => c.trim())
        const name = /^`([^`]+)`$/.exec(cells[0])
        if (!name) throw new Error(`${readme}:${i + 1}: the option's name is not in backticks: ${lines[i]}`)
        if (cells.length < 4) throw new Error(`${readme}:${i + 1}: a row needs name, type, default and range: ${lines[i]}`)
        const range = /^(-?\d+) to (-?\d+)$/.exec(cells[3])
        if (cells[3] !== "" && !range) throw new Error(`${readme}:${i + 1}: range not "MIN to MAX" or empty: ${lines[i]}`)
        rows.push({ line: i + 1, name: name[1], type: cells[1], default: cells[2], min: range ? range[1] : "", max: range ? range[2] : "" })
    }
    return rows
}

let faults = []
try {
    const options = engineOptions()
    const rows = tableOptions(fs.readFileSync(readme, "utf8"))
    if (options.length === 0) faults.push(`${engine} lists no option`)
    for (const option of options) {
        const row = rows.find((r) => r.name === option.name)
        if (!row) {
            faults.push(`the engine's option "${option.name}" has no row in the table`)
            continue
        }
        for (const field of ["type", "default", "min", "max"]) {
            if (row[field] !== option[field]) faults.push(`line ${row.line}: "${option.name}" ${field} is "${row[field]}" in the table, "${option[field]}" in the engine's reply`)
        }
    }
    for (const row of rows) {
        if (!options.some((o) => o.name === row.name)) faults.push(`line ${row.line}: the table names "${row.name}", which the engine does not list`)
        if (rows.filter((r) => r.name === row.name).length > 1) faults.push(`line ${row.line}: "${row.name}" has more than one row`)
    }
    if (faults.length === 0) console.log(`${rows.length} options, the table and the engine agree`)
} catch (error) {
    faults = [error.message]
}
for (const fault of faults) console.error(`docs-options-check: ${fault}`)
process.exit(faults.length === 0 ? 0 : 1)
