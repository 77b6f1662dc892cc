// The npm package in a page, in headless Chromium, run by tools/check-dist.sh:
//   node npm-page.mjs ROOT
// ROOT is the scratch project that installed the package, holding
// npm-page.html; it is served with the cross-origin isolation headers.
import assert from 'node:assert/strict';
import { launchChromium, startServer } from '../web/harness.mjs';

const { server, baseUrl } = await startServer(process.argv[2]);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.goto(`${baseUrl}npm-page.html`);
  const result = await (await page.waitForFunction(() => window.result, null, { timeout: 120000 })).jsonValue();
  console.log(`in a page through an import map: ${JSON.stringify(result)}`);
  assert.deepEqual({ ...result, bestmove: undefined }, { isolated: true, bestmove: undefined, lines: 2, status: 1 });
  assert.match(result.bestmove, /^[a-h][1-8][a-h][1-8]$/);
} finally {
  await browser.close();
  server.kill();
}
