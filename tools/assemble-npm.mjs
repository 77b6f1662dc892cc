// Assembles the npm package's folder, the only place that lists what goes
// in it (tools/make-dist.sh packs it; tests/web/npm.test.mjs installs it):
//   node tools/assemble-npm.mjs <outDir> <wasmDir> <version>
// web/npm's own files; the engine's bridge and client (web/engine/, as the
// page has them); the chess core (web/chess/: rules, FEN, the game tree,
// PGN, the review), as the page has it, and the page's service worker for
// cross-origin isolation (web/page/isolate.js); engine.js and engine.wasm
// from <wasmDir> (the emscripten build, or a page build's engine/ folder);
// the licence; package.json with
// the version; and the rules library, chessops with the one module it
// needs, from web/node_modules, bundled in the package so that it installs
// with no registry to ask.
import fs from "node:fs"
import path from "node:path"
import { fileURLToPath } from "node:url"

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..")
const [outDir, wasmDir, version] = process.argv.slice(2)
if (!outDir || !wasmDir || !version) {
    console.error("usage: node tools/assemble-npm.mjs <outDir> <wasmDir> <version>")
    process.exit(2)
}

// [source, name in the package, executable]. The modules keep the folders
// they have in web/ (npm/, engine/, chess/), so that their relative imports
// are the same in the source tree, in the page's build and here.
const folder = (name, skip = []) =>
    fs.readdirSync(path.join(repo, "web", name)).filter((f) => !skip.includes(f)).map((f) => [`web/${name}/${f}`, `${name}/${f}`, f === "engine-cli.mjs"])
const FILES = [
    ["web/npm/index.mjs", "npm/index.mjs"],
    ["web/npm/README.md", "README.md"],
    ...folder("engine", ["engine-library.js"]),
    ...folder("chess"),
    ["web/page/isolate.js", "isolate.js"],
    ["COPYING", "LICENSE"], // npm packs a LICENSE file whatever "files" lists
    [path.join(path.resolve(wasmDir), "engine.js"), "engine/engine.js"],
    [path.join(path.resolve(wasmDir), "engine.wasm"), "engine/engine.wasm"],
]
// The package's entry points at its top, where a page's import map names
// them ("/node_modules/vorel/index.mjs"), each the module of its folder.
const ENTRIES = [
    ["index.mjs", "./npm/index.mjs"],
    ["engine-host.mjs", "./engine/engine-host.mjs"],
    ["uci.mjs", "./engine/uci.mjs"],
]
// The bundled packages; chessops's version is the one package.json names.
const BUNDLED = ["chessops", "@badrap/result"]

const manifest = JSON.parse(fs.readFileSync(path.join(repo, "web/npm/package.json"), "utf8"))
const fail = (message) => {
    console.error(`assemble-npm: ${message}`)
    process.exit(1)
}
fs.rmSync(outDir, { recursive: true, force: true })
fs.mkdirSync(outDir, { recursive: true })
for (const [from, to, executable] of FILES) {
    const target = path.join(outDir, to)
    fs.mkdirSync(path.dirname(target), { recursive: true })
    fs.copyFileSync(path.resolve(repo, from), target)
    fs.chmodSync(target, executable ? 0o755 : 0o644)
}
for (const [entry, module] of ENTRIES) {
    fs.writeFileSync(path.join(outDir, entry), `// The package's entry point: the module of its folder.\nexport * from "${module}"\n`)
}
for (const name of BUNDLED) {
    const from = path.join(repo, "web/node_modules", name)
    if (!fs.existsSync(path.join(from, "package.json"))) fail(`missing ${name}: run npm ci --prefix web`)
    const wanted = manifest.dependencies[name]
    const found = JSON.parse(fs.readFileSync(path.join(from, "package.json"), "utf8")).version
    if (wanted && wanted !== found) fail(`web/node_modules has ${name} ${found}, the package wants ${wanted}`)
    fs.cpSync(from, path.join(outDir, "node_modules", name), { recursive: true })
}
const { name, ...rest } = manifest
fs.writeFileSync(path.join(outDir, "package.json"), JSON.stringify({ name, version, ...rest }, null, 2) + "\n")
console.log(`npm package assembled in ${outDir}`)
