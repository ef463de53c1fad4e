// A static web server for the page under test: 127.0.0.1 only, a port of the
// system's choosing, the MIME types a browser insists on (WebAssembly
// streaming compilation and the manifest check both refuse a wrong one), and
// a log of every request it answered. It stops when told, when the test
// process ends (nothing keeps the process alive), or after a time limit, so
// a hung test never leaves it listening.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

export const MIME_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.mp3': 'audio/mpeg',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.woff2': 'font/woff2',
  '.plist': 'application/xml',
  '.txt': 'text/plain; charset=utf-8',
  '.data': 'application/octet-stream',
};

export function mimeType(file) {
  return MIME_TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

// root: the folder served. extra: {'/url/path': string or Buffer} served
// beside it (test scripts for ?script=), or a function giving one (or a
// promise of one; null: not found) when asked, to answer late or not at all. Returns {origin, port, log, stop,
// start, setRoot}; `start` listens again on the same port after `stop`, as
// a web host does when it comes back.
export async function startServer({ root, extra = {}, types = {}, timeLimitMs = 15 * 60 * 1000 } = {}) {
  const state = { root: path.resolve(root), extra: { ...extra } };
  // `types`: a path's Content-Type where a host says another than the usual.
  const typeOf = (pathname, file) => types[pathname] ?? mimeType(file);
  const log = [];
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    // dest: what the browser said it wants the file for (Sec-Fetch-Dest):
    // "image" for the tab's icon, which the browser fetches on its own.
    const entry = { method: req.method, path: url.pathname, search: url.search, status: 0, bytes: 0, at: Date.now(), dest: req.headers['sec-fetch-dest'] ?? '' };
    log.push(entry);
    const send = (status, type, body) => {
      entry.status = status;
      entry.bytes = body.length;
      res.writeHead(status, {
        'Content-Type': type,
        'Content-Length': body.length,
        // Every response is checked again, as a plain static host does;
        // only the service worker may keep files for good.
        'Cache-Control': 'no-cache',
      });
      res.end(req.method === 'HEAD' ? undefined : body);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return send(405, 'text/plain', Buffer.from('method not allowed\n'));
    let pathname;
    try {
      pathname = decodeURIComponent(url.pathname);
    } catch {
      return send(400, 'text/plain', Buffer.from('bad path\n'));
    }
    if (Object.hasOwn(state.extra, pathname)) {
      const answer = (body) =>
        body === null
          ? send(404, 'text/plain', Buffer.from('not found\n'))
          : send(200, typeOf(pathname, pathname), Buffer.isBuffer(body) ? body : Buffer.from(body));
      const extra = state.extra[pathname];
      if (typeof extra !== 'function') return answer(extra);
      return Promise.resolve(extra()).then(answer, () => send(500, 'text/plain', Buffer.from('failed\n')));
    }
    if (pathname.endsWith('/')) pathname += 'index.html';
    const file = path.join(state.root, pathname);
    if (file !== state.root && !file.startsWith(state.root + path.sep)) {
      return send(403, 'text/plain', Buffer.from('outside the site\n'));
    }
    fs.readFile(file, (err, body) => {
      if (err) return send(404, 'text/plain', Buffer.from('not found\n'));
      send(200, typeOf(pathname, file), body);
    });
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  const listen = (port) =>
    new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(port, '127.0.0.1', () => {
        server.off('error', reject);
        resolve(server.address().port);
      });
    });
  const port = await listen(0);
  server.unref();
  const stop = () =>
    new Promise((resolve) => {
      if (!server.listening) return resolve();
      server.close(() => resolve());
      for (const s of sockets) s.destroy();
    });
  const limit = setTimeout(stop, timeLimitMs);
  limit.unref();
  return {
    origin: `http://127.0.0.1:${port}`,
    port,
    log,
    stop,
    start: async () => {
      await listen(port);
      server.unref();
    },
    setRoot: (dir) => {
      state.root = path.resolve(dir);
    },
    setExtra: (p, body) => {
      state.extra[p] = body;
    },
  };
}
