// The page as an app on a tablet: the service worker that keeps it offline,
// full screen from the first touch, the screen kept awake while a child
// plays, and the picture that asks for the tablet to be turned.
// window.numberZooPwa tells what was asked for and what is held.
(() => {
  'use strict';
  const state = {
    serviceWorker: 'unsupported',
    fullscreenAsked: false,
    wakeLockHeld: false,
    wakeLockError: '',
  };
  window.numberZooPwa = state;

  if ('serviceWorker' in navigator && window.isSecureContext) {
    state.serviceWorker = 'registering';
    window.addEventListener('load', () => {
      // The worker precaches the picture set this page uses (page.js) and no other.
      const pictures = window.numberZoo && window.numberZoo.pictureSet;
      navigator.serviceWorker.register(pictures ? `sw.js?pictures=${pictures}` : 'sw.js').then(
        (registration) => {
          state.serviceWorker = 'registered';
          // An installed game may stay open for days: each time it comes
          // back to the screen it looks for a new build, which then waits
          // until the game is next started. Offline, there is none to find.
          document.addEventListener('visibilitychange', () => {
            if (document.visibilityState === 'visible') registration.update().catch(() => {});
          });
        },
        (err) => {
          state.serviceWorker = 'failed';
          console.warn(`service worker: ${err.message}`);
        },
      );
    });
  }

  // Awake only after the first touch (a page opened and left alone may
  // sleep), and never while hidden: the browser drops the lock then anyway,
  // and it is asked for again when the page comes back.
  let playing = false;
  let lock = null;
  async function keepAwake() {
    if (!playing || lock || document.visibilityState !== 'visible' || !('wakeLock' in navigator)) return;
    try {
      const held = await navigator.wakeLock.request('screen');
      lock = held;
      state.wakeLockHeld = true;
      held.addEventListener('release', () => {
        if (lock === held) lock = null;
        state.wakeLockHeld = lock !== null;
      });
    } catch (err) {
      state.wakeLockError = err.message;
    }
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      if (lock) lock.release();
      lock = null;
      state.wakeLockHeld = false;
    } else {
      keepAwake();
    }
  });

  // A finger's press only counts as the user's own gesture once it is
  // lifted, so full screen is asked for on the first release.
  function firstTouch() {
    window.removeEventListener('pointerup', firstTouch, true);
    playing = true;
    keepAwake();
    const installedFullscreen = window.matchMedia('(display-mode: fullscreen)').matches;
    if (document.fullscreenEnabled && !document.fullscreenElement && !installedFullscreen) {
      state.fullscreenAsked = true;
      document.documentElement
        .requestFullscreen({ navigationUI: 'hide' })
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
        .catch(() => {});
    }
  }
  window.addEventListener('pointerup', firstTouch, true);

  function addTurnPicture() {
    const sheet = document.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.href = 'pwa.css';
    document.head.appendChild(sheet);
    const cover = document.createElement('div');
    cover.id = 'nz-turn-me';
    cover.setAttribute('role', 'img');
    cover.setAttribute('aria-label', 'Turn the screen on its side to play');
    const picture = document.createElement('img');
    picture.src = 'turn-me.svg';
    picture.alt = '';
    cover.appendChild(picture);
    document.body.appendChild(cover);
  }
  if (document.body) addTurnPicture();
  else document.addEventListener('DOMContentLoaded', addTurnPicture);
})();
