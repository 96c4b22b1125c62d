// The browser build's first visit, in headless Chromium on this machine: the bytes it costs
// (compressed as tools/serve-web.mjs sends them, the service worker's keeping of every file
// included), and the time from navigation to the loading screen's first frame drawn by the game,
// on this machine's own network and over a phone's, throttled through the DevTools protocol
// (Network.emulateNetworkConditions, Emulation.setCPUThrottlingRate):
//
//   fast 4G  10 Mbit/s down, 40 ms round trips, the processor 4× slower  goal ≤ 1.0 s
//   slow 4G  1.6 Mbit/s, 150 ms, the processor 4× slower                 goal ≤ 1.5 s
//
// Beside it the reference, bare.html: a page that fetches the same first picture and draws it on
// a canvas, no game. Each figure is the median of RUNS first visits, each in a fresh browser
// context (no cache, no service worker), pages in turn. Also told: when every file is in (the
// menu may come), and the time Lighthouse would not see, the first picture of the DOM's own
// loading screen.
//   RO_SITE=build/web node bench/web/web_bench.mjs [RUNS]      (make bench-web)
import {copyFileSync, cpSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {serve} from '../../tools/serve-web.mjs';
import {launch} from '../../tests/web/browser/browser.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const runs = Number(process.argv[2] || 7);
// The site as built, and the bare page beside it.
const site = mkdtempSync(join(tmpdir(), 'ro-web-bench-'));
cpSync(process.env.RO_SITE || 'build/web', site, {recursive: true});
copyFileSync(join(here, 'bare.html'), join(site, 'bare.html'));

const profiles = [
  {name: 'this machine', network: null, cpu: 1},
  {name: 'fast 4G: 10 Mbit/s, 40 ms, CPU 4×', goal: 1000,
    network: {latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 5e6 / 8}, cpu: 4},
  {name: 'slow 4G: 1.6 Mbit/s, 150 ms, CPU 4×', goal: 1500,
    network: {latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8}, cpu: 4},
  {name: 'slow 4G: 1.6 Mbit/s, 150 ms, CPU 1×', goal: 1500,
    network: {latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8}, cpu: 1},
];

const server = await serve(site);
const url = `http://127.0.0.1:${server.address().port}/`;
const {browser, close} = await launch();
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// One first visit of `file` under `profile`: the game's first frame, and for the game's page
// when every file was in and the bytes sent, the worker's included.
async function visit(file, profile) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 800, height: 480});
  const cdp = await page.createCDPSession();
  if (profile.network) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {offline: false, ...profile.network});
  }
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: profile.cpu});
  server.bytesSent = 0;
  await page.goto(url + file, {waitUntil: 'domcontentloaded'});
  await page.waitForFunction(() => window.roboOrchard?.firstFrameAt != null,
    {timeout: 120000, polling: 20});
  const result = await page.evaluate(() => ({firstFrame: roboOrchard.firstFrameAt,
    domPicture: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? null}));
  if (file === '') {
    await page.waitForFunction(() => roboOrchard.allLoaded, {timeout: 120000, polling: 50});
    result.allIn = await page.evaluate(() => performance.now());
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => null));
    await new Promise((done) => setTimeout(done, profile.network ? 4000 : 1000));
    result.bytes = server.bytesSent;
  }
  await context.close();
  return result;
}

for (const profile of profiles) {
  const ours = [], bare = [];
  for (let run = 0; run < runs; ++run) {
    ours.push(await visit('', profile));
    bare.push(await visit('bare.html', profile));
  }
  const firstFrame = median(ours.map((r) => r.firstFrame));
  const reference = median(bare.map((r) => r.firstFrame));
  console.log(`${profile.name}: first frame ${firstFrame.toFixed(0)} ms ` +
    `(min ${Math.min(...ours.map((r) => r.firstFrame)).toFixed(0)}, ` +
    `max ${Math.max(...ours.map((r) => r.firstFrame)).toFixed(0)})` +
    (profile.goal ? `, goal ≤ ${profile.goal} ms: ${firstFrame <= profile.goal ? 'met' : 'NOT met'}` : '') +
    `; bare page ${reference.toFixed(0)} ms (${(firstFrame / reference).toFixed(2)} ×); ` +
    `DOM loading screen ${median(ours.map((r) => r.domPicture)).toFixed(0)} ms; ` +
    `every file in ${median(ours.map((r) => r.allIn)).toFixed(0)} ms; ` +
    `bytes ${(median(ours.map((r) => r.bytes)) / 1e6).toFixed(2)} MB`);
}
await close();
server.close();
rmSync(site, {recursive: true, force: true});
