// What a test file needs built before it can run. While something is
// missing its tests report skipped, with the reason; under CI (CI=true,
// as tools/test runs them), whose steps build all of it first, a missing
// part is a failure of its own, so that a suite never turns quietly to
// skipped there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { siteIsBuilt } from './browser.js';
import { nativeIsBuilt } from './native.js';

// `reason` (a string) when something is missing, else false: the value for
// a test's `skip` option.
export function skipUnless(reason) {
  if (reason && process.env.CI === 'true') {
    test(`everything these tests need is built (${reason})`, () => {
      assert.fail(`${reason}: CI builds it before the browser tests`);
    });
  }
  return reason;
}

// The page and the desktop program, which most files hold against each other.
export function gameSkip() {
  return skipUnless(siteIsBuilt() && nativeIsBuilt() ? false : 'build the page (preset web) and the desktop program first');
}
