// Mutation testing of the page's chess core (web/chess: no DOM, no browser)
// against the Node tests that import it. Run from the repository's root:
//   web/node_modules/.bin/stryker run web/stryker.config.mjs
// (or `make mutate-web`, `make mutate-web MUTATE=web/chess/pgn.mjs`).
// Mutants are made in a sandbox copy of the few folders the tests need, never
// in the work tree, so tests run on the tree meanwhile see the real code.
// STRYKER_RUN names one run's sandbox, reports and incremental file, so two
// runs side by side (say one per module) don't write over each other.
const run = process.env.STRYKER_RUN || "web"

export default {
    testRunner: "tap",
    plugins: ["@stryker-mutator/tap-runner"],
    mutate: ["web/chess/*.mjs", "web/page/links.mjs", "web/page/speech.mjs"],
    tap: {
        // The test files that load web/chess in Node alone; the page's,
        // the server's and the engine's tests need a browser or a build.
        testFiles: [
            "tests/web/tree.test.mjs",
            "tests/web/pgn.test.mjs",
            "tests/web/fen.test.mjs",
            "tests/web/games.test.mjs",
            "tests/web/rules.test.mjs",
            "tests/web/review.test.mjs",
            "tests/web/clocks.test.mjs",
            "tests/web/uci.test.mjs",
            "tests/web/display.test.mjs",
            "tests/web/openings.test.mjs",
            "tests/web/move-text.test.mjs",
            "tests/web/links.test.mjs",
            "tests/web/editor.test.mjs",
            "tests/web/speech.test.mjs",
            "tests/web/practice.test.mjs",
            "tests/web/review-pool.test.mjs",
        ],
        nodeArgs: ["--test-reporter=tap", "-r", "{{hookFile}}", "{{testFile}}"],
    },
    // Each test file counts as one test: a mutant runs only the files
    // that reached it.
    coverageAnalysis: "perTest",
    // The sandbox gets web/chess, web/page, web/engine, web/data, tests/web and
    // web/package.json; web/node_modules is linked, not copied.
    ignorePatterns: [
        "/*",
        "!/web",
        "/web/*",
        "!/web/package.json",
        "!/web/chess",
        "!/web/page",
        "!/web/engine",
        "!/web/data",
        "!/tests",
        "/tests/*",
        "!/tests/web",
    ],
    symlinkNodeModules: true,
    tempDirName: `.stryker-tmp-${run}`,
    incrementalFile: `reports/mutation/${run}/incremental.json`,
    reporters: ["clear-text", "progress", "html", "json"],
    htmlReporter: { fileName: `reports/mutation/${run}/index.html` },
    jsonReporter: { fileName: `reports/mutation/${run}/mutation.json` },
    clearTextReporter: { allowColor: false, logTests: false, maxTestsToLog: 0 },
    thresholds: { high: 90, low: 80, break: null },
    concurrency: 6,
    timeoutMS: 5000,
}
