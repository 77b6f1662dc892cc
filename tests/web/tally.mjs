// The node test runs' tally, so that a run that tests nothing fails as a
// failing one does: as a reporter (--test-reporter=./tests/web/tally.mjs)
// it writes one JSON line per test, {file, outcome: pass|skip|fail}, counting
// tests, not suites nor the stand-in test a file without tests reports
// (written as each test ends: --test-force-exit cuts the reporters short
// once the last test is done); as a program,
//   node tests/web/tally.mjs TALLY FILE...
// it fails unless each FILE passed at least one test.
import fs from "node:fs"
import path from "node:path"
import { pathToFileURL } from "node:url"

export default async function* tally(source) {
    for await (const event of source) {
        if (event.type !== "test:pass" && event.type !== "test:fail") continue
        const { file, name, skip, todo, details } = event.data
        if (!file || name === file || details?.type === "suite") continue
        const outcome = skip !== undefined || todo !== undefined ? "skip" : event.type === "test:pass" ? "pass" : "fail"
        yield `${JSON.stringify({ file, outcome })}\n`
    }
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
    const [tallyFile, ...expected] = process.argv.slice(2)
    const seen = new Map()
    for (const line of fs.readFileSync(tallyFile, "utf8").split("\n").filter(Boolean)) {
        const { file, outcome } = JSON.parse(line)
        const counts = seen.get(file) ?? { pass: 0, skip: 0, fail: 0 }
        counts[outcome]++
        seen.set(file, counts)
    }
    let bad = expected.length === 0
    if (bad) console.error("no test files named")
    for (const file of expected) {
        const counts = seen.get(path.resolve(file)) ?? { pass: 0, skip: 0, fail: 0 }
        console.log(`${file}: ${counts.pass} passed, ${counts.skip} skipped, ${counts.fail} failed`)
        if (counts.pass === 0) {
            console.error(`${file}: no test of it passed`)
            bad = true
        }
    }
    process.exit(bad ? 1 : 0)
}
