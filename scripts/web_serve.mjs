// Serves the built page (build/web/site) as a static host should: HTTP/1.1 with keep-alive, each
// file's precompressed twin (.br, .gz, written by scripts/web_site.py) sent with Content-Encoding
// when the request's Accept-Encoding takes it, a year's cache for the content-hashed names and
// revalidation (an ETag, answered 304) for the rest, the page above all.
//   node scripts/web_serve.mjs SITE [--port N] [--host ADDRESS]
// scripts/web runs it; the browser tests and bench/web_bench.mjs import serveSite.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json', '.txt': 'text/plain; charset=utf-8',
};

// The build names the module's files by their content (salvo.<16 hex digits>.wasm): a name then
// never changes what it holds, and a browser may keep it for good.
export const hashedName = /\.[0-9a-f]{16}\.[a-z]+$/;
export const immutable = 'public, max-age=31536000, immutable';

// The codings the request takes, from its Accept-Encoding ("br;q=1, gzip;q=0.5", "*"); a coding
// with q=0 is refused.
export function acceptedCodings(header) {
  const taken = new Set();
  const refused = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    (q && Number(q.slice(2)) === 0 ? refused : taken).add(name);
  }
  const takes = (coding) => !refused.has(coding) && (taken.has(coding) || (taken.has('*') && !refused.has('*')));
  return ['br', 'gzip'].filter(takes);
}

function fileOf(file) {
  try {
    const s = statSync(file);
    return s.isFile() ? s : null;
  } catch {
    return null;
  }
}

// The file to send for `file`: the smallest of the plain file and the twins the request takes.
function pickVariant(file, plain, codings) {
  let best = { path: file, size: plain.size, coding: null, mtime: plain.mtimeMs };
  for (const [coding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!codings.includes(coding)) continue;
    const twin = fileOf(file + suffix);
    if (twin && twin.size < best.size) best = { path: file + suffix, size: twin.size, coding, mtime: twin.mtimeMs };
  }
  return best;
}

// The request's file under `site`, or null for a path that leaves it or names no file.
function resolveFile(site, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://host').pathname);
  } catch {
    return null;
  }
  if (name.includes('\0')) return null;
  if (name.endsWith('/')) name += 'index.html';
  const file = path.resolve(site, '.' + path.posix.normalize(name));
  return file.startsWith(site + path.sep) ? file : null;
}

// Answers one request from the folder `site`.
export function handle(site, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { allow: 'GET, HEAD', 'content-length': 0 });
    res.end();
    return;
  }
  const file = resolveFile(path.resolve(site), req.url);
  const plain = file && fileOf(file);
  if (!plain) {
    res.writeHead(404, { 'content-type': 'text/plain; charset=utf-8', 'content-length': 10 });
    res.end(req.method === 'HEAD' ? undefined : 'not found\n');
    return;
  }
  const variant = pickVariant(file, plain, acceptedCodings(req.headers['accept-encoding']));
  const headers = {
    'content-type': types[path.extname(file)] || 'application/octet-stream',
    'cache-control': hashedName.test(file) ? immutable : 'no-cache',
    // Each coding is its own representation, with its own tag.
    etag: `"${variant.size.toString(16)}-${Math.floor(variant.mtime).toString(16)}${variant.coding ? '-' + variant.coding : ''}"`,
    vary: 'Accept-Encoding',
    'x-content-type-options': 'nosniff',
  };
  if (variant.coding) headers['content-encoding'] = variant.coding;
  const tags = String(req.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
  if (tags.includes(headers.etag) || tags.includes('*')) {
    res.writeHead(304, headers);
    res.end();
    return;
  }
  headers['content-length'] = variant.size;
  res.writeHead(200, headers);
  if (req.method === 'HEAD') {
    res.end();
    return;
  }
  const stream = createReadStream(variant.path);
  stream.on('error', () => res.destroy());
  stream.pipe(res);
}

// Serves `site` on `host`:`port` (0: a free port). `online.value = false` drops every request
// as a phone with no signal would, `site` may be set to another folder (the next build), and
// `log`, when given, gets each request's method, path and answer (for the browser tests).
// `intercept(req, res, served)`, when given, sees each request first and answers it itself by
// returning true (the browser tests' own pages).
export async function serveSite(site, { port = 0, host = '127.0.0.1', log = null, intercept = null } = {}) {
  const served = { site: path.resolve(site), online: { value: true } };
  const server = createServer((req, res) => {
    if (!served.online.value) {
      req.socket.destroy();
      return;
    }
    if (log) res.on('finish', () => log.push({ method: req.method, url: req.url, status: res.statusCode }));
    if (intercept && intercept(req, res, served)) return;
    handle(served.site, req, res);
  });
  server.keepAliveTimeout = 30000;
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  const shown = host.includes(':') ? `[${host}]` : host;
  return Object.assign(served, {
    url: `http://${shown}:${server.address().port}/`,
    server,
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const at = args.indexOf(name);
    if (at < 0) return fallback;
    const value = args[at + 1];
    args.splice(at, 2);
    return value;
  };
  const portText = option('--port', '8080');
  const port = Number(portText);
  const host = option('--host', '127.0.0.1');
  const site = args[0];
  if (!site || args.length !== 1 || !fileOf(path.join(site, 'index.html'))) {
    console.error('web_serve: give the built site\'s folder (with its index.html), and --port N, --host ADDRESS');
    process.exit(2);
  }
  if (!/^[0-9]+$/.test(portText) || port < 1 || port > 65535) {
    console.error(`web_serve: --port takes a port number from 1 to 65535, not "${portText}"`);
    process.exit(2);
  }
  let served;
  try {
    served = await serveSite(site, { port, host });
  } catch (e) {
    console.error(`web_serve: cannot serve on ${host}:${port}: ${e.code || e.message}`);
    process.exit(1);
  }
  console.log(`web: serving ${path.resolve(site)} on ${served.url} (Ctrl-C stops)`);
}
