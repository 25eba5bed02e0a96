// The served page's offline copy: every file of the page is kept in a cache
// at the first visit and refreshed whenever the network answers, so the
// page always comes fresh from the server while there is one, and from the
// cache when there is none.
'use strict';

const Cache = 'velmora-trackedit-1';
const Files = ['./', 'index.html', 'velmora-trackedit.js', 'velmora-trackedit.wasm', 'velmora-trackedit.html',
  'velmora-trackedit.svg', 'velmora-trackedit.webmanifest'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(Cache).then(cache => cache.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(n => n !== Cache).map(n => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page gets the same bytes as the cache, read whole here: a clone of
  // the response (its body split in two) has the browser pass every piece
  // of the page's copy through this worker, which made the files arrive
  // several times slower than they come from the server.  (A redirected
  // answer is passed on as it is, so that it keeps its own address.)  An
  // answer that breaks off is as no answer: the kept copy, if any.
  event.respondWith(fetch(request).then(response => {
    if (!response.ok) return response;
    if (response.redirected) {
      const copy = response.clone();
      caches.open(Cache).then(cache => cache.put(request, copy));
      return response;
    }
    return response.arrayBuffer().then(body => {
      // The bytes as they came out of any compression the server applied.
      const headers = new Headers(response.headers);
      headers.delete('Content-Encoding');
      headers.delete('Content-Length');
      const init = { status: response.status, statusText: response.statusText, headers };
      caches.open(Cache).then(cache => cache.put(request, new Response(body, init)));
      return new Response(body, init);
    });
  }).catch(() => caches.match(request, { ignoreSearch: true }).then(hit => hit ||
    new Response('offline, and not kept for offline use\n', { status: 503, headers: { 'Content-Type': 'text/plain' } }))));
});
