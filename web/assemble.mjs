// Copies the page and the library files it loads into an output directory:
//   node web/assemble.mjs <outDir>
// The page has no bundler: index.html maps the bare module names to the
// copies under lib/ with an import map. Engine files in outDir are left alone.
import fs from "node:fs"
import path from "node:path"
import { fileURLToPath } from "node:url"

const here = path.dirname(fileURLToPath(import.meta.url))
const outDir = process.argv[2]
if (!outDir) {
    console.error("usage: node web/assemble.mjs <outDir>")
    process.exit(2)
}
const modules = path.join(here, "node_modules")
for (const name of ["cm-chessboard", "chess.js"]) {
    if (!fs.existsSync(path.join(modules, name, "package.json"))) {
        console.error(`missing ${name}: run npm ci --prefix web`)
        process.exit(1)
    }
}

const PAGE_FILES = ["index.html", "style.css", "app.mjs", "engine-client.mjs", "uci.mjs", "game.mjs", "graph.mjs"]

// [source relative to node_modules, destination relative to outDir]
const LIBRARY_TREES = [
    ["cm-chessboard/src", "lib/cm-chessboard/src"],
    ["cm-chessboard/assets", "lib/cm-chessboard/assets"],
    ["cm-chessboard/LICENSE", "lib/cm-chessboard/LICENSE"],
    ["chess.js/dist/esm/chess.js", "lib/chess.js/chess.js"],
    ["chess.js/LICENSE", "lib/chess.js/LICENSE"],
]

// Stylesheet sources and source maps are not needed by the page.
const skip = (file) => /\.(scss|map)$/.test(file)

fs.mkdirSync(outDir, { recursive: true })
for (const file of PAGE_FILES) {
    fs.copyFileSync(path.join(here, file), path.join(outDir, file))
}
const libDir = path.join(outDir, "lib")
fs.rmSync(libDir, { recursive: true, force: true })
for (const [from, to] of LIBRARY_TREES) {
    const src = path.join(modules, from)
    const dst = path.join(outDir, to)
    if (!fs.existsSync(src)) continue // a licence file a release may lack
    fs.mkdirSync(path.dirname(dst), { recursive: true })
    fs.cpSync(src, dst, { recursive: true, filter: (f) => !skip(f) })
}
console.log(`page assembled in ${outDir}`)
