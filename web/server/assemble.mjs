// Assembles the browser build in one output folder, the only place that
// lists what goes there:
//   node web/server/assemble.mjs <outDir> <wasmBuildDir>
// the page (every file of web/page/ but its notes), its chess core
// (web/chess/) and the engine's bridge and client (web/engine/), both
// shared with the npm package, the static server,
// engine.js and engine.wasm from the emscripten build, the library
// files the page loads, and the book of opening names (data/). The page has no bundler: index.html maps the bare
// module names to the copies under lib/ with an import map.
import crypto from "node:crypto"
import fs from "node:fs"
import path from "node:path"
import { fileURLToPath } from "node:url"

const here = path.dirname(fileURLToPath(import.meta.url))
const web = path.dirname(here)
const [outDir, wasmDir] = process.argv.slice(2)
if (!outDir || !wasmDir) {
    console.error("usage: node web/server/assemble.mjs <outDir> <wasmBuildDir>")
    process.exit(2)
}
const nodeModules = path.join(web, "node_modules")
for (const name of ["cm-chessboard", "chessops", "@badrap/result", "idb"]) {
    if (!fs.existsSync(path.join(nodeModules, name, "package.json"))) {
        console.error(`missing ${name}: run npm ci --prefix web`)
        process.exit(1)
    }
}

// [source, destination relative to outDir, executable]. The modules keep
// the folders they have in web/ (page/, chess/, engine/), so that their
// relative imports are the same in the source tree, here and in the npm
// package; the documents a browser opens by URL (index.html, the
// stylesheet, the service worker, which must sit at the top to serve the
// whole page), the web app manifest and the icon (which name the page's
// folder as theirs) and the server go at the top.
const TOP = ["index.html", "style.css", "isolate.js", "manifest.json", "icon.svg"]
const folder = (name, keep = () => true) =>
    fs.readdirSync(path.join(web, name)).filter((f) => !f.endsWith(".md") && keep(f)).map((f) => [path.join(web, name, f), `${name}/${f}`])
const FILES = [
    ...TOP.map((f) => [path.join(web, "page", f), f]),
    ...folder("page", (f) => !TOP.includes(f)),
    ...folder("chess"),
    // The engine's side: what runs it on a worker thread, in a page or
    // under Node.js (engine-library.js is linked into engine.js instead).
    ...folder("engine", (f) => f !== "engine-library.js").map(([src, dst]) => [src, dst, dst.endsWith("engine-cli.mjs")]),
    [path.join(wasmDir, "engine.js"), "engine/engine.js"],
    [path.join(wasmDir, "engine.wasm"), "engine/engine.wasm"],
    [path.join(here, "serve.mjs"), "serve.mjs"],
]

// [source relative to node_modules, destination relative to outDir]
const LIBRARY_TREES = [
    ["cm-chessboard/src", "lib/cm-chessboard/src"],
    ["cm-chessboard/assets", "lib/cm-chessboard/assets"],
    ["cm-chessboard/LICENSE", "lib/cm-chessboard/LICENSE"],
    // The rules: chessops as its ES modules, and the one module it needs.
    ["chessops/dist/esm", "lib/chessops"],
    ["chessops/LICENSE.txt", "lib/chessops/LICENSE.txt"],
    ["@badrap/result/dist/mjs/index.mjs", "lib/badrap-result/index.mjs"],
    ["@badrap/result/LICENSE", "lib/badrap-result/LICENSE"],
    // The kept games' IndexedDB wrapper: its ES module build is one file.
    ["idb/build/index.js", "lib/idb/index.js"],
    ["idb/LICENSE", "lib/idb/LICENSE"],
]

// Stylesheet sources, source maps and type declarations are not needed by
// the page.
const skip = (file) => /\.(scss|map|d\.ts|d\.mts)$/.test(file)

// A build replaces the one before whole: no file of an older layout stays
// (the page tests' screenshots do).
fs.mkdirSync(outDir, { recursive: true })
for (const entry of fs.readdirSync(outDir)) {
    if (entry !== "test-shots") fs.rmSync(path.join(outDir, entry), { recursive: true, force: true })
}
for (const [src, dst, executable] of FILES) {
    const target = path.join(outDir, dst)
    fs.mkdirSync(path.dirname(target), { recursive: true })
    fs.copyFileSync(src, target)
    fs.chmodSync(target, executable ? 0o755 : 0o644)
}
// The book of opening names (web/chess/openings.mjs), built from the tables
// of web/data/chess-openings/, with their licence beside it. The page
// fetches it the first time it wants a name: it is in no import map.
const { bookOfTables } = await import("../chess/openings.mjs")
const tablesDir = path.join(web, "data", "chess-openings")
const tables = fs.readdirSync(tablesDir).filter((f) => f.endsWith(".tsv")).sort()
const openings = bookOfTables(tables.map((f) => fs.readFileSync(path.join(tablesDir, f), "utf8")))
if (openings.errors.length) {
    console.error(`opening lines whose moves are not legal: ${openings.errors.slice(0, 3).join(" | ")}`)
    process.exit(1)
}
// The manifest's PNG icons are drawn here (icon.svg is their picture).
const { drawIcon } = await import("./draw-icon.mjs")
const GENERATED = [
    ["data/openings.json", JSON.stringify(openings.book)],
    ["data/COPYING.txt", fs.readFileSync(path.join(tablesDir, "COPYING.txt"))],
    ["icon-192.png", drawIcon(192)],
    ["icon-512.png", drawIcon(512)],
]
for (const [dst, content] of GENERATED) {
    fs.mkdirSync(path.dirname(path.join(outDir, dst)), { recursive: true })
    fs.writeFileSync(path.join(outDir, dst), content, { mode: 0o644 })
}
const libDir = path.join(outDir, "lib")
fs.rmSync(libDir, { recursive: true, force: true })
for (const [from, to] of LIBRARY_TREES) {
    const src = path.join(nodeModules, from)
    const dst = path.join(outDir, to)
    if (!fs.existsSync(src)) continue // a licence file a release may lack
    fs.mkdirSync(path.dirname(dst), { recursive: true })
    fs.cpSync(src, dst, { recursive: true, filter: (f) => !skip(f) })
}

// Every file of the build, as paths relative to outDir ("/"-separated),
// sorted: the screenshots of the page tests are no part of it.
const buildFiles = () => fs.readdirSync(outDir, { recursive: true })
    .map((f) => f.split(path.sep).join("/"))
    .filter((f) => !f.startsWith("test-shots") && fs.statSync(path.join(outDir, f)).isFile())
    .sort()
const sha256 = (data) => crypto.createHash("sha256").update(data).digest("hex")
// The build's id, from every file of it as it stands here, before the
// id is written into a few of them: the page puts it in the URLs of its
// scripts, styles and engine files (the import map of index.html maps
// each module to its URL with the id), so that no cache on the way hands
// out one build's file beside another's, and the service worker names its
// cache with it.
const hash = crypto.createHash("sha256")
for (const dst of buildFiles()) hash.update(`${dst}\0`).update(sha256(fs.readFileSync(path.join(outDir, dst))))
const buildId = hash.digest("hex").slice(0, 16)
fs.writeFileSync(path.join(outDir, "page", "build-id.mjs"), `// Written by the build: the id of this build's files.\nexport const BUILD_ID = "${buildId}"\n`)
const versioned = (file) => `./${file}?v=${buildId}`
// A module's JSON data (page/levels.json) is imported, so it is mapped too.
const modules = [...FILES.map(([, dst]) => dst).filter((f) => /\.(mjs|json)$/.test(f) && !["serve.mjs", "manifest.json"].includes(f) && !f.endsWith("engine-cli.mjs")), "page/build-id.mjs"]
const indexFile = path.join(outDir, "index.html")
let index = fs.readFileSync(indexFile, "utf8")
index = index.replace(/"imports": \{/, () => `"imports": {\n${modules.map((f) => `    "./${f}": "${versioned(f)}",`).join("\n")}`)
index = index.replace(/(src|href)="(app\.mjs|isolate\.js|style\.css|manifest\.json)"/g, (_, attr, file) => `${attr}="${versioned(file === "app.mjs" ? "page/app.mjs" : file)}"`)
fs.writeFileSync(indexFile, index)
// What the service worker keeps for use offline: every file of the build
// with the start of its SHA-256, which it checks each download against (a
// host that changes the build half-way through gives files that fail it).
// The worker's own script holds the list, so that a new build is a new
// worker for the browser; its own entry has no hash (it would have to
// hash itself), it must name the build instead.
const precache = { id: buildId, files: buildFiles().map((f) => [f, f === "isolate.js" ? "" : sha256(fs.readFileSync(path.join(outDir, f))).slice(0, 16)]) }
const workerFile = path.join(outDir, "isolate.js")
const worker = fs.readFileSync(workerFile, "utf8")
if (!worker.includes("var BUILD = null;")) {
    console.error("isolate.js has no place for the list of the build's files")
    process.exit(1)
}
fs.writeFileSync(workerFile, worker.replace("var BUILD = null;", () => `var BUILD = ${JSON.stringify(precache)};`))
console.log(`browser build assembled in ${outDir}`)
