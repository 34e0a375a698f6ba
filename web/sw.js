// Keeps the game for play with no network: every file of the page is cached when the page is
// installed, and answered from the cache first. scripts/web_site.py writes the build's version and
// its files below (the module's under names that carry their content's hash), so a new build
// installs a new cache, which the page opens from at its next load.
const VERSION = 'salvo-@VERSION@';
const FILES = @FILES@;

// The module's files come from the browser's cache where the page just loaded them: their names
// change with their content, so a cached copy is never stale. The page itself is revalidated.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(VERSION).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

// The copy before this one stays until the next build comes: a page that opened from it just
// before this worker took over may still be asking for its files. Older copies go.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => names.filter((n) => n.startsWith('salvo-') && n !== VERSION).slice(0, -1))
      .then((stale) => Promise.all(stale.map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// This build's copy answers first, then the one before it (for a page opened from that), then the
// network. The page's address carries the options (?scene=2...): any query opens the same page.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const look = { ignoreSearch: true };
  event.respondWith(caches.open(VERSION)
    .then((cache) => cache.match(event.request, look))
    .then((hit) => hit || caches.match(event.request, look))
    .then((hit) => hit || fetch(event.request)));
});
