// The browser build's figures, in headless Chromium on this machine: bytes a first visit costs
// (compressed as tools/serve-web.mjs sends them, the service worker's install included) and
// the time from navigation to the loading screen's first frame (median of 7 first visits, each
// in a fresh browser context).
//   cd tests/web/browser && RO_SITE=../../../build/web node ../../../bench/web/web_bench.mjs
import {serve} from '../../tools/serve-web.mjs';
import {launch} from '../../tests/web/browser/browser.mjs';

const site = process.env.RO_SITE || 'build/web';
const server = await serve(site);
const url = `http://127.0.0.1:${server.address().port}/`;
const {browser, close} = await launch();
const firstFrames = [];
let firstVisitBytes = 0;
for (let run = 0; run < 7; ++run) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 800, height: 480});
  server.bytesSent = 0;
  await page.goto(url);
  await page.waitForFunction(() => window.roboOrchard?.firstFrameAt !== null, {timeout: 60000});
  firstFrames.push(await page.evaluate(() => roboOrchard.firstFrameAt));
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => null));
  await new Promise((done) => setTimeout(done, 1000));  // the worker's install finishes
  if (run === 0) firstVisitBytes = server.bytesSent;
  await context.close();
}
firstFrames.sort((a, b) => a - b);
console.log(`bytes for a first visit (gzip): ${(firstVisitBytes / 1e6).toFixed(2)} MB`);
console.log(`navigation to the first frame: median ${firstFrames[3].toFixed(0)} ms ` +
  `(min ${firstFrames[0].toFixed(0)}, max ${firstFrames[6].toFixed(0)})`);
await close();
server.close();
