// Caches every file of this build at install, so the game plays offline after the first visit.
// FILES and VERSION are filled in by the build; a new build has a new version, whose cache
// replaces the old one whole once it is installed.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'robo-orchard-' + VERSION;
// The site's settings.txt is the operator's, not the build's: asked of the network each visit,
// and the last answer kept apart (whatever the build) for visits without a network, so that a
// run played offline still goes to the shared leaderboard's outbox.
const SETTINGS_CACHE = 'site-settings';

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('robo-orchard-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  if (url.pathname === new URL('settings.txt', self.registration.scope).pathname) {
    event.respondWith(siteSettings(event.request));
    return;
  }
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(event.request, {ignoreSearch: true}).then((hit) => hit || fetch(event.request))));
});

async function siteSettings(request) {
  const kept = await caches.open(SETTINGS_CACHE);
  try {
    const response = await fetch(request);
    if (response.ok) {
      await kept.put('settings.txt', response.clone());
    } else if (response.status === 404) {
      await kept.delete('settings.txt');  // the site has none any more
    }
    return response;
  } catch (e) {
    return (await kept.match('settings.txt')) || new Response('', {status: 404});
  }
}
