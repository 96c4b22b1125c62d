// Shared by the browser test and the browser benchmark: the machine's Chromium, headless, with
// WebGL on SwiftShader, a fresh profile, and the site served on 127.0.0.1.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import puppeteer from 'puppeteer-core';
import {serve} from '../../../tools/serve-web.mjs';

export function findChromium() {
  if (process.env.RO_CHROMIUM) return process.env.RO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (tools/install-deps.sh test, or set RO_CHROMIUM)');
}

// `extraArgs`: more switches for Chromium (the drawing benchmark's uncapped frame rate).
export async function launch(extraArgs = []) {
  const profile = mkdtempSync(join(tmpdir(), 'ro-chromium-'));
  const args = [...extraArgs, '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic', '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader', '--autoplay-policy=document-user-activation-required',
    '--window-size=800,480'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true,
    userDataDir: profile, args, protocolTimeout: 60000});
  const close = async () => {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

// `site` served on 127.0.0.1 and a fresh browser for as long as `body({browser, server, url})`
// runs; both are closed after it, however it ends.
export async function withBrowser(site, body) {
  const server = await serve(site);
  const {browser, close} = await launch();
  try {
    return await body({browser, server, url: `http://127.0.0.1:${server.address().port}/`});
  } finally {
    await close();
    server.close();
  }
}

// A new tab of `browser` at `url`, 800 × 480, once the game has drawn its first frame; its
// uncaught errors are collected in `errors`. `before(page)` runs before the page is opened.
export async function openGame(browser, url, {before = async () => {}, errors = []} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 480, deviceScaleFactor: 1});
  page.on('pageerror', (e) => errors.push(e.message));
  await before(page);
  await page.goto(url);
  await page.waitForFunction(() => window.roboOrchard?.frames > 0, {timeout: 60000});
  return page;
}

// From its next document on, `page`'s localStorage refuses every key that starts with `prefix`
// as a full quota does, while the page's `window.storageFull` is true (it starts so).
export function refuseStorage(page, prefix) {
  return page.evaluateOnNewDocument((refused) => {
    window.storageFull = true;
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (window.storageFull && String(key).startsWith(refused)) {
        throw new DOMException('the quota is full', 'QuotaExceededError');
      }
      return setItem.call(this, key, value);
    };
  }, prefix);
}

// Steps the page's game one tick a frame up to `tick` and holds it there (the page's `holdAt`
// hook), so that what a test does next lands in that very tick.
export async function reachTick(page, tick) {
  await page.evaluate((t) => roboOrchard.holdAt(t), tick);
  await page.waitForFunction((t) => roboOrchard.tick() >= t, {timeout: 60000}, tick);
}

// A key pressed in tick `tick` and let go in the next; the game is then held at `tick` + 2.
export async function tapKey(page, name, tick) {
  await reachTick(page, tick);
  await page.keyboard.down(name);
  await reachTick(page, tick + 1);
  await page.keyboard.up(name);
  await reachTick(page, tick + 2);
}

// How far two pictures (image URLs, drawn at the canvas's 800 × 480) differ, decoded in `page`:
// the mean difference of a colour channel in 255ths, the share of pixels that differ at all, and
// the largest difference of one channel.
export function comparePictures(page, one, two) {
  return page.evaluate(async (first, second) => {
    const pixels = async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      const c = document.createElement('canvas');
      c.width = 800;
      c.height = 480;
      const g = c.getContext('2d');
      g.drawImage(image, 0, 0, 800, 480);
      return g.getImageData(0, 0, 800, 480).data;
    };
    const [p, q] = [await pixels(first), await pixels(second)];
    let sum = 0, differing = 0, largest = 0;
    for (let i = 0; i < p.length; i += 4) {
      let d = 0;
      for (let c = 0; c < 3; ++c) {
        const channel = Math.abs(p[i + c] - q[i + c]);
        d += channel;
        largest = Math.max(largest, channel);
      }
      sum += d;
      if (d) ++differing;
    }
    return {mean: sum / (800 * 480 * 3), differing: differing / (800 * 480), largest};
  }, one, two);
}
