// Opens the browser's graphics while the game's program downloads: a tab's
// first WebGL context waits for the browser to connect it to its graphics
// process (about 100 ms here, however fast the page's thread), and the
// game's own context, made on the page's thread for its first frame, would
// wait there. A context made here first, off that thread, makes that
// connection; page.js starts this worker with the page and ends it once the
// menu has been drawn. Where there is no WebGL in workers, it does nothing.
'use strict';

try {
  self.context = new OffscreenCanvas(1, 1).getContext('webgl', { alpha: false, antialias: false, depth: false, stencil: false });
} catch (err) {
  self.context = null;
}
