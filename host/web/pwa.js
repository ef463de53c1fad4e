// The page as an app on a tablet: the service worker that keeps it offline,
// full screen from the first touch, the screen kept awake while a child
// plays, and the picture that asks for the tablet to be turned.
// window.numberZooPwa tells what was asked for and what is held. (Compiled
// lazily, unlike page.js: little of it runs while the game starts, and the
// page's thread then has the game's worker to answer.)
(() => {
  'use strict';
  const state = {
    serviceWorker: 'unsupported',
    fullscreenAsked: false,
    wakeLockHeld: false,
    wakeLockError: '',
    // A new build: '' none seen, 'asked' to take over, 'at-menu' taken by
    // another window and loaded here at the next menu, 'taken'.
    update: '',
  };
  window.numberZooPwa = state;

  if ('serviceWorker' in navigator && window.isSecureContext) {
    state.serviceWorker = 'registering';
    // Registered once the page has loaded and the game has started: on a
    // first visit the worker downloads the whole page for offline use, and
    // those downloads would compete with the game's start.
    const started = new Promise((resolve) => window.addEventListener('load', resolve)).then(() => window.numberZoo?.ready);
    started.then(() => {
      // The worker precaches the picture set this page uses (page.js) and no
      // other. Once one is installed it keeps its set: a window of another
      // density fetches its own pictures as it goes (the worker keeps what is
      // used), instead of installing the worker anew and reloading the page.
      const pictures = window.numberZoo && window.numberZoo.pictureSet;
      const wanted = pictures ? `sw.js?pictures=${pictures}` : 'sw.js';
      navigator.serviceWorker.getRegistration().then((existing) => {
        const installed = existing && (existing.active || existing.waiting || existing.installing);
        return navigator.serviceWorker.register(installed ? installed.scriptURL : wanted);
      }).then(
        (registration) => {
          state.serviceWorker = 'registered';
          keepUpToDate(registration);
        },
        (err) => {
          state.serviceWorker = 'failed';
          console.warn(`service worker: ${err.message}`);
        },
      );
    });
  }

  // An installed game may stay open for days, so a new build is looked for
  // each time the game comes back to the screen or the child comes back to
  // the menu, and taken on the menu, where a reload loses nothing: the page
  // asks the waiting build to take over, then reloads as a whole, so no
  // page ever holds files of two builds. In an activity the new build waits
  // for the next return to the menu. Offline, there is none to find.
  function keepUpToDate(registration) {
    const onMenu = () => document.visibilityState === 'visible' && window.numberZoo?.scene?.() === 'MainScreen';
    // Only a page that had a worker before sees a new one take over (the
    // worker never claims a page it did not load).
    const hadController = !!navigator.serviceWorker.controller;
    let reloading = false;
    // Until the game has started (or a scripted run has begun) a reload
    // loses nothing either.
    let started = false;
    window.numberZoo?.ready?.then(() => {
      started = true;
    });
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (!hadController || reloading) return;
      state.update = 'taken';
      // Another window of the game asked for it: this one reloads too, now if
      // it is on the menu or still starting, else at its next menu.
      if (onMenu() || !started) reload();
      else state.update = 'at-menu';
    });
    function reload() {
      reloading = true;
      location.reload();
    }
    function takeWaiting() {
      if (!onMenu()) return;
      if (state.update === 'at-menu') return reload();
      if (registration.waiting && hadController) {
        state.update = 'asked';
        registration.waiting.postMessage('take-over');
      }
    }
    let checking = null;
    function check() {
      takeWaiting();
      if (checking) return;
      checking = registration
        .update()
        .catch(() => {})
        .finally(() => {
          checking = null;
        });
    }
    registration.addEventListener('updatefound', () => {
      const incoming = registration.installing;
      if (!incoming) return;
      incoming.addEventListener('statechange', () => {
        if (incoming.state === 'installed') takeWaiting();
      });
    });
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') check();
    });
    window.addEventListener('numberzoo-scene', () => {
      if (onMenu()) check();
    });
    takeWaiting();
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
    // Fetched once shown: most screens never are portrait.
    picture.loading = 'lazy';
    picture.src = 'turn-me.svg';
    picture.alt = '';
    picture.width = 400;
    picture.height = 300;
    cover.appendChild(picture);
    document.body.appendChild(cover);
  }
  if (document.body) addTurnPicture();
  else document.addEventListener('DOMContentLoaded', addTurnPicture);
})();
