// The site kept in the browser: every file of one build in one cache named by the build's
// digest, so a second visit plays offline and starts at once, and a new build (a new digest,
// written here by the build) replaces the old cache as a whole.
'use strict';

const kVersion = '@HUX_SITE_VERSION@';
const kCache = 'huxlerama-' + kVersion;
const kFiles = [@HUX_SITE_FILES@];

// Past the browser's own cache, so that what is kept is this build's and no older file.
self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(kCache)
    .then((c) => c.addAll(kFiles.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((n) => n.startsWith('huxlerama-') && n !== kCache)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache (the page whatever its query); anything else, such as a
// demo named by ?demo=, from the network as usual.
self.addEventListener('fetch', (e) => {
  const req = e.request;
  if (req.method !== 'GET') return;
  const url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length);
  const file = name === '' ? 'index.html' : name;
  if (!kFiles.includes(file)) return;
  e.respondWith(caches.open(kCache)
    .then((c) => c.match(file))
    .then((hit) => hit || fetch(req)));
});
