// scripts/web_serve.mjs, the page's server, on a small site of its own: which coding each
// Accept-Encoding gets, cache lifetimes and revalidation, paths that leave the site, and one
// connection for many requests.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { Agent, request } from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { serveSite } from '../../scripts/web_serve.mjs';

const page = Buffer.from('<!doctype html><title>page</title>' + '<p>the same line again</p>'.repeat(200));
const wasm = Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 7) % 13));
const wasmName = 'salvo.0123456789abcdef.wasm';
let top;
let served;

before(async () => {
  top = mkdtempSync(path.join(os.tmpdir(), 'salvo-serve-'));
  const site = path.join(top, 'site');
  mkdirSync(path.join(site, 'nested'), { recursive: true });
  const put = (name, data, twins = true) => {
    writeFileSync(path.join(site, name), data);
    if (!twins) return;
    writeFileSync(path.join(site, name + '.br'), brotliCompressSync(data));
    writeFileSync(path.join(site, name + '.gz'), gzipSync(data));
  };
  put('index.html', page);
  put(wasmName, wasm);
  // A file its twins do not shrink goes as it is.
  put('tiny.png', Buffer.from('x'));
  put('nested/plain.txt', Buffer.from('no twins'), false);
  // A folder beside the site whose name starts with the site's.
  mkdirSync(path.join(top, 'site-other'));
  writeFileSync(path.join(top, 'site-other', 'secret.txt'), 'secret');
  served = await serveSite(site);
}, { timeout: 10000 });
after(async () => {
  await served?.close();
  if (top) rmSync(top, { recursive: true, force: true });
});

// One raw request: status, headers and the body as sent (not decoded).
function get(pathname, headers = {}, { method = 'GET', agent } = {}) {
  return new Promise((resolve, reject) => {
    const req = request(new URL(pathname, served.url), { method, headers, agent }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks), version: res.httpVersion, reused: req.reusedSocket }));
    });
    req.on('error', reject);
    req.end();
  });
}

const decode = (res) => (res.headers['content-encoding'] === 'br' ? brotliDecompressSync(res.body)
  : res.headers['content-encoding'] === 'gzip' ? gunzipSync(res.body) : res.body);

test('each Accept-Encoding gets the smallest coding it takes, and the same bytes once decoded', async () => {
  const cases = [
    ['gzip, deflate, br, zstd', 'br'],
    ['gzip, deflate', 'gzip'],
    ['br;q=0, gzip;q=0.8', 'gzip'],
    ['BR', 'br'],
    ['*', 'br'],
    ['*, br;q=0', 'gzip'],
    ['gzip;q=0, *', 'br'],
    ['identity', undefined],
    ['', undefined],
    ['br;q=0, gzip;q=0', undefined],
  ];
  for (const [accept, coding] of cases) {
    for (const name of ['/', '/' + wasmName]) {
      const res = await get(name, { 'accept-encoding': accept });
      assert.equal(res.status, 200, `${name} with "${accept}"`);
      assert.equal(res.headers['content-encoding'], coding, `${name} with "${accept}"`);
      assert.equal(res.headers.vary, 'Accept-Encoding');
      assert.equal(Number(res.headers['content-length']), res.body.length);
      assert.deepEqual(decode(res), name === '/' ? page : wasm, `${name} with "${accept}"`);
    }
  }
  const tiny = await get('/tiny.png', { 'accept-encoding': 'br, gzip' });
  assert.equal(tiny.headers['content-encoding'], undefined, 'a twin larger than its file is not sent');
  assert.equal(tiny.headers['content-type'], 'image/png');
  const plain = await get('/nested/plain.txt', { 'accept-encoding': 'br, gzip' });
  assert.equal(plain.body.toString(), 'no twins');
  assert.equal((await get('/' + wasmName)).headers['content-type'], 'application/wasm');
});

test('hashed names are kept for a year, the rest revalidated; a tag answers 304 for its own coding only', async () => {
  const module = await get('/' + wasmName, { 'accept-encoding': 'br' });
  assert.equal(module.headers['cache-control'], 'public, max-age=31536000, immutable');
  const index = await get('/index.html', { 'accept-encoding': 'br' });
  assert.equal(index.headers['cache-control'], 'no-cache');
  assert.equal((await get('/', { 'accept-encoding': 'br' })).headers.etag, index.headers.etag);

  const again = await get('/', { 'accept-encoding': 'br', 'if-none-match': index.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  assert.equal(again.headers.etag, index.headers.etag);
  assert.equal((await get('/', { 'accept-encoding': 'br', 'if-none-match': `W/${index.headers.etag}` })).status, 304);
  // A gzip copy's tag does not stand for the brotli one, nor the plain file's.
  const gz = await get('/', { 'accept-encoding': 'gzip' });
  assert.notEqual(gz.headers.etag, index.headers.etag);
  assert.equal((await get('/', { 'accept-encoding': 'br', 'if-none-match': gz.headers.etag })).status, 200);
  assert.equal((await get('/', { 'if-none-match': index.headers.etag })).status, 200);
});

test('paths that leave the site, name no file or do not parse are 404; HEAD sends no body; POST is refused', async () => {
  for (const name of ['/../site-other/secret.txt', '/%2e%2e/site-other/secret.txt', '/..%2fsite-other%2fsecret.txt',
    '/%2e%2e%2f%2e%2e%2fetc%2fpasswd', '/missing.js', '/nested', '/nested/', '/%E0%A4%A', '/index.html%00.png']) {
    const res = await get(name);
    assert.equal(res.status, 404, name);
    assert.doesNotMatch(res.body.toString(), /secret/, name);
  }
  const head = await get('/', { 'accept-encoding': 'br' }, { method: 'HEAD' });
  assert.equal(head.status, 200);
  assert.equal(head.body.length, 0);
  assert.equal(head.headers['content-encoding'], 'br');
  const post = await get('/', {}, { method: 'POST' });
  assert.equal(post.status, 405);
  assert.equal(post.headers.allow, 'GET, HEAD');
});

test('answers are HTTP/1.1 and one connection carries the next request', async () => {
  const agent = new Agent({ keepAlive: true, maxSockets: 1 });
  try {
    const first = await get('/', { 'accept-encoding': 'br' }, { agent });
    const second = await get('/' + wasmName, { 'accept-encoding': 'br' }, { agent });
    assert.equal(first.version, '1.1');
    assert.equal(first.reused, false);
    assert.equal(second.reused, true);
    assert.equal(second.status, 200);
  } finally {
    agent.destroy();
  }
});
