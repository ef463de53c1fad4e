// The store's side in localStorage (an emscripten --js-library): keys under
// a prefix, and how usable the browser leaves it.
// Dependencies: web_page.js (heapString), localStorage.

mergeInto(LibraryManager.library, {
  // 1 when localStorage can be read and written; 2 when it can only be read
  // (its quota is full, or writing is refused); 0 when the browser refuses
  // it (private mode, a policy). The probe sits under the store's own prefix
  // with a line break in its name, which no listing of the store's keys
  // ever shows.
  nz_web_storage_usable: function(prefix) {
    var storage;
    try {
      storage = window.localStorage;
      storage.getItem(UTF8ToString(prefix));
    } catch (e) {
      return 0;
    }
    try {
      var probe = UTF8ToString(prefix) + '\nprobe';
      storage.setItem(probe, '1');
      storage.removeItem(probe);
      return 1;
    } catch (e) {
      return 2;
    }
  },
  nz_web_storage_get__deps: ['$nzWeb'],
  nz_web_storage_get: function(key) {
    try {
      var v = window.localStorage.getItem(UTF8ToString(key));
      return v === null ? 0 : nzWeb.heapString(v);
    } catch (e) {
      return 0;
    }
  },
  // 1 when stored; 0 when refused (the quota is full, storage turned off).
  nz_web_storage_set: function(key, value) {
    try {
      window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      return 0;
    }
  },
  // The stored keys that start with `prefix`, without it, one a line.
  nz_web_storage_keys__deps: ['$nzWeb'],
  nz_web_storage_keys: function(prefix) {
    var p = UTF8ToString(prefix), keys = [];
    try {
      for (var i = 0; i < window.localStorage.length; i++) {
        var k = window.localStorage.key(i);
        if (k !== null && k.indexOf(p) === 0 && k.indexOf('\n') < 0) keys.push(k.substring(p.length));
      }
    } catch (e) {}
    return nzWeb.heapString(keys.join('\n'));
  },

  // Removes every stored key that starts with `prefix` (a scripted run's
  // store, fresh for each run as on the desktop).
  nz_web_storage_clear: function(prefix) {
    var p = UTF8ToString(prefix);
    try {
      var doomed = [];
      for (var i = 0; i < window.localStorage.length; i++) {
        var k = window.localStorage.key(i);
        if (k !== null && k.indexOf(p) === 0) doomed.push(k);
      }
      doomed.forEach(function(k) { window.localStorage.removeItem(k); });
    } catch (e) {}
  },
});
