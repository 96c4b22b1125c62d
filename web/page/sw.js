// Keeps every file of this build, so the game plays offline after the first visit. VERSION and
// FILES (each URL a load fetches, with the integrity of those that carry their hash) are filled
// in by the build (web/site.mjs).
//
// One cache a build. A load asks for the files of one build by their URLs, which carry their
// hashes, and is answered from whichever cache holds them, so a page that started on the build
// before keeps getting that build's files while a new one is installed beside it. A build's
// cache is deleted only once no open page is still loading from it. The page itself is asked of
// the network first, so that a new build arrives at the very next visit, and comes from the
// cache without a network.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const PREFIX = 'robo-orchard-';
const CACHE = PREFIX + VERSION;
// The site's settings.txt is the operator's, not the build's: asked of the network each visit,
// and the last answer kept apart (whatever the build) for visits without a network, so that a
// run played offline still goes to the shared leaderboard's outbox.
const SETTINGS_CACHE = 'site-settings';
// How long a visit waits for the network's page before playing the kept one.
const PAGE_WAIT_MS = 4000;

const isPage = (url) => url.pathname === new URL('./', self.registration.scope).pathname ||
  url.pathname === new URL('index.html', self.registration.scope).pathname;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(FILES.map(([url, integrity]) =>
      new Request(url, integrity ? {integrity} : {cache: 'no-cache'})));
    // A page fetched while another build was being put up is not this build's: no install,
    // and the next visit tries again.
    const page = await (await cache.match('index.html')).text();
    if (!page.includes(`data-version="${VERSION}"`)) {
      await caches.delete(CACHE);
      throw new Error('the site changed while this build was being kept');
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim().then(cleanUp));
});

// A page that has everything it needs (game.js) says so: the caches it was loading from may go.
self.addEventListener('message', (event) => {
  if (event.data === 'loaded') event.waitUntil(cleanUp());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  if (url.pathname === new URL('settings.txt', self.registration.scope).pathname) {
    event.respondWith(siteSettings(event.request));
  } else if (isPage(url)) {
    event.respondWith(thePage(event.request));
  } else {
    event.respondWith(caches.match(event.request).then((hit) => hit || fetch(event.request)));
  }
});

async function thePage(request) {
  const kept = () => caches.open(CACHE).then((c) => c.match('index.html'))
    .then((hit) => hit || caches.match('index.html'));
  try {
    const response = await Promise.race([fetch(request, {cache: 'no-cache'}),
      new Promise((_, late) => setTimeout(() => late(new Error('no answer')), PAGE_WAIT_MS))]);
    if (response.ok) return response;
    return (await kept()) || response;
  } catch (e) {
    const hit = await kept();
    if (hit) return hit;
    throw e;
  }
}

// Every build's cache but this one's and those of builds an open page is still loading.
async function cleanUp() {
  const keep = new Set([CACHE]);
  for (const client of await self.clients.matchAll({type: 'window'})) {
    const state = await ask(client);
    if (state === null) return;  // a page that cannot tell: nothing goes this time
    if (state.loading) keep.add(PREFIX + state.version);
  }
  const names = await caches.keys();
  await Promise.all(names.filter((n) => n.startsWith(PREFIX) && !keep.has(n))
    .map((n) => caches.delete(n)));
}

// Which build a page runs and whether it is still loading its files; null when it does not
// answer within a second.
function ask(client) {
  return new Promise((answer) => {
    const channel = new MessageChannel();
    const late = setTimeout(() => answer(null), 1000);
    channel.port1.onmessage = (e) => {
      clearTimeout(late);
      answer(e.data);
    };
    client.postMessage('which build?', [channel.port2]);
  });
}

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
