// What the page's service worker (host/web/sw.js.in) names and tells.

// The cache of one build under one scope (a URL ending in '/').
export function cacheName(scope, build) {
  const s = scope.endsWith('/') ? scope : `${scope}/`;
  return `numberzoo ${s} ${build}`;
}

// The build of the worker that controls the tab, or null.
export async function controllingBuild(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const c = navigator.serviceWorker.controller;
        if (!c) return resolve(null);
        navigator.serviceWorker.addEventListener('message', (e) => resolve(e.data.build), { once: true });
        c.postMessage('build');
        setTimeout(() => resolve(null), 2000);
      }),
  );
}
