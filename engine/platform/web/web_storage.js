// The store's side in the page's localStorage (an emscripten --js-library):
// keys under a prefix, and how usable the browser leaves it.
//
// On the page's thread the program reads and writes localStorage itself. In
// a worker, where there is none, it keeps a copy of the page's items, taken
// when the page started it (Module.pageStart.store: page.js), and hands each
// write to the page, which makes it. A write that the page's storage refuses
// there (its quota full) leaves the store read-only from then on, as it
// would have been on the page; that write itself lives on in the game's
// copy for this visit only.
// Dependencies: web_page.js (heapString, the link), localStorage.

mergeInto(LibraryManager.library, {
  $nzStore__deps: ['$nzWeb'],
  // The page refused one of the copy's writes: read-only from then on.
  $nzStore__postset: "nzWeb.handlers.store = function(m) { if (m.refused && nzStore.copy && nzStore.copy.mode === 1) nzStore.copy.mode = 2; };",
  $nzStore: {
    copy: null,       // in a worker: {mode, items: Map}
    open: function() {
      if (typeof window !== 'undefined' || nzStore.copy) return;
      var start = (Module['pageStart'] && Module['pageStart'].store) || {mode: 0, items: {}};
      nzStore.copy = {mode: start.mode, items: new Map(Object.entries(start.items || {}))};
    },
    // The keys, in the storage's own order.
    keys: function() {
      nzStore.open();
      if (nzStore.copy) return Array.from(nzStore.copy.items.keys());
      var keys = [];
      for (var i = 0; i < localStorage.length; i++) keys.push(localStorage.key(i));
      return keys;
    },
    get: function(key) {
      nzStore.open();
      if (nzStore.copy) return nzStore.copy.items.has(key) ? nzStore.copy.items.get(key) : null;
      return localStorage.getItem(key);
    },
    // Throws where the storage refuses the write; null removes the key.
    set: function(key, value) {
      nzStore.open();
      if (!nzStore.copy) {
        if (value === null) localStorage.removeItem(key);
        else localStorage.setItem(key, value);
        return;
      }
      if (value !== null && nzStore.copy.mode !== 1) throw new Error('read only');
      if (value === null) nzStore.copy.items.delete(key);
      else nzStore.copy.items.set(key, value);
      nzWeb.toPage({to: 'page', store: [key, value]});
    },
  },

  // 1 when the store can be read and written; 2 when it can only be read
  // (its quota is full, or writing is refused); 0 when the browser refuses
  // it (private mode, a policy). On the page the probe sits under the
  // store's own prefix with a line break in its name, which no listing of
  // the store's keys ever shows; in a worker the page probed (page.js).
  nz_web_storage_usable__deps: ['$nzStore'],
  nz_web_storage_usable: function(prefix) {
    try {
      nzStore.open();
      if (nzStore.copy) return nzStore.copy.mode;
      localStorage.getItem(UTF8ToString(prefix));
    } catch (e) {
      return 0;
    }
    try {
      var probe = UTF8ToString(prefix) + '\nprobe';
      localStorage.setItem(probe, '1');
      localStorage.removeItem(probe);
      return 1;
    } catch (e) {
      return 2;
    }
  },
  nz_web_storage_get__deps: ['$nzStore', '$nzWeb'],
  nz_web_storage_get: function(key) {
    try {
      var v = nzStore.get(UTF8ToString(key));
      return v === null ? 0 : nzWeb.heapString(v);
    } catch (e) {
      return 0;
    }
  },
  // 1 when stored; 0 when refused (the quota is full, storage turned off).
  nz_web_storage_set__deps: ['$nzStore'],
  nz_web_storage_set: function(key, value) {
    try {
      nzStore.set(UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      return 0;
    }
  },
  // The stored keys that start with `prefix`, without it, one a line.
  nz_web_storage_keys__deps: ['$nzStore', '$nzWeb'],
  nz_web_storage_keys: function(prefix) {
    var p = UTF8ToString(prefix), keys = [];
    try {
      nzStore.keys().forEach(function(k) {
        if (k !== null && k.indexOf(p) === 0 && k.indexOf('\n') < 0) keys.push(k.substring(p.length));
      });
    } catch (e) {}
    return nzWeb.heapString(keys.join('\n'));
  },

  // Removes every stored key that starts with `prefix` (a scripted run's
  // store, fresh for each run as on the desktop).
  nz_web_storage_clear__deps: ['$nzStore'],
  nz_web_storage_clear: function(prefix) {
    var p = UTF8ToString(prefix);
    try {
      nzStore.keys().filter(function(k) { return k !== null && k.indexOf(p) === 0; })
            .forEach(function(k) { nzStore.set(k, null); });
    } catch (e) {}
  },
});
