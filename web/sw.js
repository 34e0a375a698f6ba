// Keeps the game for play with no network: every file of the page is cached when the page is
// installed, and answered from the cache first. scripts/web writes the build's version below, so a
// new build installs a new cache and drops the old one.
const VERSION = 'salvo-@VERSION@';
const FILES = ['./', 'index.html', 'salvo.js', 'salvo.wasm', 'salvo.data', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(VERSION).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n !== VERSION).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The page's address carries the options (?scene=2...): any query opens the same cached page.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(VERSION).then((cache) =>
    cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
