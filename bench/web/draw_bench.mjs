// Frames per second drawing the game's heaviest moment in headless Chromium (WebGL on
// SwiftShader): the shower's peak over level 10's course (bench/level/peak_moment.h), drawn by
// the WebAssembly game through its real renderer (peak.html), beside the plain WebGL program for
// the same quads (plain.html, in both its layouts: a texture an image, and one atlas), measured
// in turn in short rounds in one run; the figures are medians, and the reference is the faster
// plain layout. A frame of ours is a frame of the game: the stage's draw list built and
// presented. The pictures are compared first, and must be the same.
//
// Headless Chromium paces requestAnimationFrame at 60 Hz, so the drawing is timed without it:
// N frames drawn back to back in one task, each finished by reading one pixel back
// (gl.readPixels waits until every draw before it is done). A second measure counts the frames
// that requestAnimationFrame presents in a browser started with --disable-gpu-vsync
// --disable-frame-rate-limit, the compositor's work included.
//
// Goals: ≥ 60 fps, and ≥ 0.9 × the plain program.
//
//   make bench-web, or after make web:
//   node bench/web/draw_bench.mjs [seconds per page and round]
//   RO_BENCH_SITE (default build/web-wasm/bench/web/site); RO_SHOTS=FOLDER: a screenshot of
//   each page; RO_PROFILE=FILE.json: a DevTools trace of a second of each page drawing
//   (chrome://tracing, or DevTools' Performance panel).
import {mkdirSync, writeFileSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {serve} from '../../tools/serve-web.mjs';
import {comparePictures, launch} from '../../tests/web/browser/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.RO_BENCH_SITE || join(root, 'build/web-wasm/bench/web/site');
const slice = Math.max(0.2, Number(process.argv[2] || 0.5));  // seconds of one page's round
const ROUNDS = 9;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Opens the pages in one browser: the game held at the peak, and the plain program set up with
// the quads of the game's frame in each of its layouts (plain.js). Each page gets drawFrame(),
// one frame drawn.
const LAYOUTS = ['batches', 'atlas'];
async function openPages(browser, url) {
  const errors = [];
  const open = async (file) => {
    const page = await browser.newPage();
    await page.setViewport({width: 800, height: 480, deviceScaleFactor: 1});
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(url + file);
    return page;
  };
  const ours = await open('peak.html');
  await ours.waitForFunction(() => window.roboOrchard?.frames > 0, {timeout: 120000});
  const moment = await ours.evaluate(() => {
    const m = roboOrchard.module();
    window.drawFrame = () => m._ro_bench_frame();
    m._ro_bench_frame();
    return {quads: m._ro_bench_quads(), drawCalls: m._ro_bench_draw_calls(),
      flakes: m._ro_bench_flakes(), coursePieces: m._ro_bench_course_pieces(),
      frame: m.ccall('ro_bench_frame_json', 'string', [], [])};
  });
  const frame = JSON.parse(moment.frame);
  if (frame.pictures !== 0) throw new Error('the peak draws a picture of its own: plain.js draws none');
  const pages = {ours}, plain = {};
  for (const layout of LAYOUTS) {
    pages[layout] = await open('plain.html');
    plain[layout] = await pages[layout].evaluate(async (f, l) => {
      const made = await window.plain.setUp(f, l);
      window.drawFrame = () => window.plain.draw();
      return made;
    }, frame, layout);
  }
  if (errors.length) throw new Error(errors.join('\n'));
  return {pages, moment, plain};
}

// A frame of each page, drawn now, compared (comparePictures).
async function comparePlainToOurs(ours, plain) {
  const shot = (page) => page.evaluate(() => {
    window.drawFrame();
    return document.getElementById('game').toDataURL('image/png');
  });
  const [a, b] = [await shot(ours), await shot(plain)];
  return comparePictures(ours, a, b);
}

// Frames a second drawing back to back for about `seconds`, each finished by a pixel read back.
function drawnPerSecond(page, seconds) {
  return page.evaluate((s) => {
    const gl = document.getElementById('game').getContext('webgl');
    const pixel = new Uint8Array(4);
    const frame = () => {
      window.drawFrame();
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    };
    frame();
    const start = performance.now();
    let frames = 0, now = start;
    do {
      frame();
      ++frames;
      now = performance.now();
    } while (now - start < s * 1000);
    return frames / ((now - start) / 1000);
  }, seconds);
}

// Frames a second that requestAnimationFrame runs and the page presents, one frame drawn in each
// and finished by a pixel read back (else the frames the GPU drops would count too).
async function presentedPerSecond(page, seconds) {
  await page.bringToFront();
  return page.evaluate((s) => new Promise((done) => {
    const gl = document.getElementById('game').getContext('webgl');
    const pixel = new Uint8Array(4);
    let frames = 0, start = null;
    const step = (now) => {
      if (start === null) start = now;
      else ++frames;
      if (now - start >= s * 1000) {
        done(frames / ((now - start) / 1000));
        return;
      }
      window.drawFrame();
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }), seconds);
}

// Rounds of every page in turn, each round starting one page further on; the figures are the
// medians. The reference is the faster plain layout.
async function alternate(pages, measure) {
  const names = Object.keys(pages);
  const samples = Object.fromEntries(names.map((n) => [n, []]));
  for (let r = 0; r < ROUNDS; ++r) {
    for (let i = 0; i < names.length; ++i) {
      const name = names[(r + i) % names.length];
      samples[name].push(await measure(pages[name]));
    }
  }
  const fps = Object.fromEntries(names.map((n) => [n, median(samples[n])]));
  const best = LAYOUTS.reduce((a, b) => (fps[a] >= fps[b] ? a : b));
  return {fps, samples, best};
}

function report(what, r) {
  const ours = r.fps.ours, plain = r.fps[r.best], ratio = ours / plain;
  console.log(`${what}: ours ${ours.toFixed(1)} fps; plain WebGL ` +
    LAYOUTS.map((l) => `${l} ${r.fps[l].toFixed(1)}`).join(', ') +
    ` fps; ours ${ratio.toFixed(3)} × plain (${r.best})`);
  for (const [name, xs] of Object.entries(r.samples)) {
    console.log(`  rounds, ${name}: ${xs.map((x) => x.toFixed(0)).join(' ')}`);
  }
  // A row of the README's browser table: measure | figure | goal | met.
  console.log(`figure | drawing the shower peak over level 10's course (${what}) | ` +
    `${ours.toFixed(0)} fps = ${ratio.toFixed(3)} × plain WebGL (${r.best}, ${plain.toFixed(0)} fps) | ` +
    `≥ 60 fps, ≥ 0.9 × plain WebGL | ${ours >= 60 && ratio >= 0.9 ? 'yes' : '**no**'}`);
}

async function profile(pages, file) {
  const events = [];
  for (const [name, page] of Object.entries(pages)) {
    await page.bringToFront();
    await page.tracing.start({categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline',
      'disabled-by-default-v8.cpu_profiler', 'gpu', 'v8.execute', 'blink.user_timing']});
    await drawnPerSecond(page, 1);
    const trace = JSON.parse((await page.tracing.stop()).toString());
    for (const e of trace.traceEvents) events.push({...e, args: {...e.args, page: name}});
  }
  writeFileSync(file, JSON.stringify({traceEvents: events}));
  console.log(`profile: ${file}`);
}

const server = await serve(site);
const url = `http://127.0.0.1:${server.address().port}/`;
try {
  {
    const {browser, close} = await launch();
    try {
      const {pages, moment, plain} = await openPages(browser, url);
      console.log(`the moment: ${moment.quads} quads (${moment.flakes} flakes, ${moment.coursePieces} ` +
        `course pieces) in ${moment.drawCalls} draw calls`);
      for (const layout of LAYOUTS) {
        const p = plain[layout];
        console.log(`plain WebGL, ${layout}: ${p.quads} quads that show, in ${p.drawCalls} draw ` +
          `calls from ${p.textures} textures` + (p.atlas ? ` (atlas ${p.atlas.width} × ${p.atlas.height})` : ''));
        const picture = await comparePlainToOurs(pages.ours, pages[layout]);
        console.log(`  the two pictures: mean difference ${picture.mean.toFixed(3)} of 255, ` +
          `${(100 * picture.differing).toFixed(2)} % of pixels differ, by at most ${picture.largest}`);
        if (picture.mean > 0.5) throw new Error(`the plain ${layout} program does not draw the same picture`);
      }
      if (process.env.RO_SHOTS) {
        mkdirSync(process.env.RO_SHOTS, {recursive: true});
        for (const [name, page] of Object.entries(pages)) {
          await page.bringToFront();
          await page.evaluate(() => window.drawFrame());
          await page.screenshot({path: join(process.env.RO_SHOTS, `${name}.png`)});
        }
        console.log(`screenshots: ${process.env.RO_SHOTS}/{${Object.keys(pages).join(',')}}.png`);
      }
      for (const page of Object.values(pages)) await drawnPerSecond(page, slice);  // warm
      report('drawn back to back, a pixel read after each',
        await alternate(pages, (page) => drawnPerSecond(page, slice)));
      if (process.env.RO_PROFILE) await profile(pages, process.env.RO_PROFILE);
    } finally {
      await close();
    }
  }
  {
    const {browser, close} = await launch(['--disable-gpu-vsync', '--disable-frame-rate-limit']);
    try {
      const {pages} = await openPages(browser, url);
      report('presented by requestAnimationFrame, uncapped',
        await alternate(pages, (page) => presentedPerSecond(page, slice)));
    } finally {
      await close();
    }
  }
} finally {
  server.close();
}
