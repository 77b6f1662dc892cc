// Mutation testing of the engine client (web/engine/engine-client.mjs) and
// the npm package (web/npm/index.mjs) against the Node tests that drive
// them over the WebAssembly engine of build-web. Run from the repository's
// root, one module a run (`make mutate-web-engine` runs both):
//   STRYKER_RUN=web-client WEB_ROOT=$PWD/build-web web/node_modules/.bin/stryker \
//     run web/stryker-engine.config.mjs --mutate web/engine/engine-client.mjs
// The tests start wasm workers, a packed and installed package and a
// headless Chromium: a mutant costs seconds, not milliseconds.
import base from "./stryker.config.mjs"

const run = process.env.STRYKER_RUN || "web-engine"

export default {
    ...base,
    mutate: ["web/engine/engine-client.mjs", "web/npm/index.mjs"],
    tap: {
        ...base.tap,
        testFiles: ["tests/web/engine-client.test.mjs", "tests/web/npm.test.mjs"],
    },
    // The sandbox gets what those tests read: web/ but its packages (linked),
    // the tests, the package's assembler and the licence it packs. The
    // engine's files come from WEB_ROOT, outside the sandbox.
    ignorePatterns: [
        "/*",
        "!/web",
        "/web/node_modules",
        "!/tests",
        "/tests/*",
        "!/tests/web",
        "!/tools",
        "/tools/*",
        "!/tools/assemble-npm.mjs",
        "!/COPYING",
    ],
    tempDirName: `.stryker-tmp-${run}`,
    incrementalFile: `reports/mutation/${run}/incremental.json`,
    htmlReporter: { fileName: `reports/mutation/${run}/index.html` },
    jsonReporter: { fileName: `reports/mutation/${run}/mutation.json` },
    concurrency: 4,
    timeoutMS: 30000,
}
