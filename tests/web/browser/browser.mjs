// Shared by the browser test and the browser benchmark: the machine's Chromium, headless, with
// WebGL on SwiftShader, a fresh profile, and the site served on 127.0.0.1.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import puppeteer from 'puppeteer-core';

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
