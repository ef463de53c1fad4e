// The fixture pages (tests/web/fixtures, built by the web preset under
// build/web/fixtures): each drives one part of the web platform from C++ in
// a real browser and leaves what it made in window.fixture.
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { REPO, launchBrowser, openTab } from './browser.js';
import { skipUnless } from './needs.js';
import { startServer } from './server.js';

export const FIXTURES = process.env.NZ_WEB_FIXTURES ?? path.join(REPO, 'build/web/fixtures');

// The test's skip reason while the fixture is not built, else false (see
// needs.js).
export function fixtureSkip(name) {
  return skipUnless(
    fs.existsSync(path.join(FIXTURES, name, `${name}.js`)) ? false : 'build the web preset first (it builds the fixture pages)',
  );
}

// Loads fixtures/<name>/index.html<query> and resolves to its window.fixture
// once it is done, failing on an error it reports, an uncaught exception
// (a wasm trap surfaces as one) or no end within 30 s.
export async function runFixture(name, { query = '', viewport = { width: 1024, height: 256 } } = {}) {
  const server = await startServer({ root: FIXTURES });
  const browser = await launchBrowser({ autoplay: false });
  try {
    const tab = await openTab(browser, { viewport });
    await tab.page.goto(`${server.origin}/${name}/index.html${query}`);
    const end = Date.now() + 30000;
    let got;
    while (!(got = await tab.page.evaluate(() => window.fixture)).done && !tab.errors.length && Date.now() < end) {
      await new Promise((r) => setTimeout(r, 100));
    }
    const why = `${got.error ?? ''}\n${got.log.join('\n')}\n${tab.errors.join('\n')}`;
    assert.ok(got.done, `the fixture never finished\n${why}`);
    assert.equal(got.error, null, why);
    assert.deepEqual(tab.errors, [], why);
    return got;
  } finally {
    await browser.close();
    await server.stop();
  }
}
