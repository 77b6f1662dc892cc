// What the browser tests share: the folder under test, the page's static
// server on a free port, and Debian's headless Chromium.
import { spawn } from "node:child_process"
import path from "node:path"
import { fileURLToPath } from "node:url"
import { createRequire } from "node:module"

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..")
export const webRoot = path.resolve(process.env.WEB_ROOT || path.join(repo, "build-web"))
// The page's packages (playwright-core, chess.js) live in web/node_modules.
export const requireFromWeb = createRequire(path.join(repo, "web", "package.json"))

// How many times slower than usual this run may be (TEST_SLOW_FACTOR, as
// for the native tests): waits and bounds on the engine scale with it.
export const slowFactor = Math.max(1, Number.parseInt(process.env.TEST_SLOW_FACTOR ?? "", 10) || 1)

// Starts web/server/serve.mjs on `root` and resolves with { server, baseUrl }
// (args: more of its arguments, ["--plain"] for a plain static host).
export function startServer(root = webRoot, args = []) {
    const server = spawn(process.execPath, [path.join(repo, "web", "server", "serve.mjs"), "--root", root, "--port", "0", ...args], {
        stdio: ["ignore", "pipe", "inherit"],
    })
    return new Promise((resolve, reject) => {
        let out = ""
        server.stdout.on("data", (d) => {
            out += d
            const m = out.match(/http:\/\/127\.0\.0\.1:\d+\//)
            if (m) resolve({ server, baseUrl: m[0] })
        })
        server.on("exit", (code) => reject(new Error(`server exited with ${code}`)))
    })
}

// Debian's Chromium (CHROMIUM for another), headless, with nothing that
// reaches for the network on its own.
// extraArgs: more of Chromium's switches.
export function launchChromium(extraArgs = []) {
    const { chromium } = requireFromWeb("playwright-core")
    return chromium.launch({
        executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
        args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync", ...extraArgs],
    })
}

// The browser the page tests run in: PAGE_BROWSER=firefox for Debian's
// Firefox ESR (firefox-adapter.mjs), else Chromium.
export const pageBrowser = process.env.PAGE_BROWSER === "firefox" ? "firefox" : "chromium"

export async function launchBrowser() {
    if (pageBrowser === "firefox") {
        const { launchFirefoxForTests } = await import("./firefox-adapter.mjs")
        return launchFirefoxForTests()
    }
    return launchChromium()
}
