// Plays the browser build in headless Chromium: the loading screen, real mouse and touch events
// from the menu through the level select into level 1, a clear of level 1 by the course
// checker's schedule stepped against the game's tick counter, the saved keys, the run kept in
// localStorage and proven by the desktop's `--replay FILE --headless`, a reload that keeps them,
// sound after the first gesture, and an offline reload served by the service worker; and a
// storage that refuses the run's replay, which costs one console line a file. Screenshots of the menu, the level select and level 1 are compared with the desktop
// runner's pictures of the same ticks and kept in the work folder.
//
// RO_SITE (the built site), RO_NATIVE_BIN (the desktop robo-orchard), RO_WORK (a scratch folder).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';
import {serve} from '../../../tools/serve-web.mjs';
import {comparePictures, launch, openGame, reachTick, refuseStorage, tapKey, withBrowser}
  from './browser.mjs';

const site = process.env.RO_SITE;
const native = process.env.RO_NATIVE_BIN;
const work = process.env.RO_WORK;
// Mean difference per colour channel (0–255) between the browser's picture and the runner's:
// the browser's own font rasteriser and WebGL's filtering make the differences.
const MEAN_DIFFERENCE_LIMIT = 8;

function scriptFor(schedule) {
  const steps = schedule.split('\n').filter((l) => l.trim() && !l.startsWith('#')).join('\n');
  return `wait 7.5\nscreenshot menu.png\ntap 350 115\nwait 1.5\nscreenshot select.png\n` +
    `tap 140 279\nwait 3.5\nscreenshot level1.png\n${steps}\nwait 3\nstore\n`;
}

// The kept runs of a level, read through the page's hook and straight out of localStorage,
// where its first run is both the last and the best. The run's text, one character a byte.
async function keptRun(page, level) {
  const kept = await page.evaluate((n) => {
    const names = [`replays/level${n}-last.replay`, `replays/level${n}-best.replay`];
    return names.map((name) => ({hook: roboOrchard.keptFile(name),
      stored: localStorage.getItem('robo-orchard/files/' + name)}));
  }, level);
  const [last, best] = kept;
  assert.ok(last.hook?.startsWith('robo-orchard replay 2\nrules '), `level ${level}'s run is kept`);
  assert.equal(last.stored, last.hook);
  assert.deepEqual(best, last);
  return last.hook;
}

// A replay's lines without its seed and with every touch id as 0.
function runLines(replay) {
  return replay.split('\n').filter((line) => !line.startsWith('seed '))
    .map((line) => line.replace(/^(\d+ (?:down|up)) \d+ /, '$1 0 '));
}

test('the browser build plays from the loading screen to a clear of level 1, online and offline',
  {timeout: 240000}, async () => {
    rmSync(work, {recursive: true, force: true});
    mkdirSync(join(work, 'native-data'), {recursive: true});
    execFileSync(native, ['--check-courses', '--out', work, '--level', '1']);
    const script = scriptFor(readFileSync(join(work, 'level1.script'), 'utf8'));
    writeFileSync(join(work, 'browser.script'), script);
    // The desktop runner's pictures of the same ticks.
    execFileSync(native, ['--headless', '--script', 'browser.script', '--clock', '1000',
      '--data-dir', 'native-data'], {cwd: work, env: {...process.env, SDL_AUDIODRIVER: 'dummy'}});

    const server = await serve(site);
    const url = `http://127.0.0.1:${server.address().port}/`;
    const {browser, close} = await launch();
    try {
      const page = await browser.newPage();
      await page.setViewport({width: 800, height: 480, deviceScaleFactor: 1, hasTouch: true});
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.goto(url);
      await page.waitForFunction(() => window.roboOrchard?.firstFrameAt !== null &&
        window.roboOrchard?.frames > 0, {timeout: 60000});
      assert.equal(await page.evaluate(() => roboOrchard.audioState()), 'suspended',
        'no sound before a gesture');

      let target = 0;
      const reach = async (tick) => {
        await reachTick(page, tick);
        assert.equal(await page.evaluate(() => roboOrchard.tick()), tick);
      };
      const at = (x, y) => [x, 480 - y];  // canvas points, y up → page pixels
      let usedMouse = false;
      const press = async (kind, x, y) => {
        const [px, py] = at(x, y);
        if (!usedMouse) {  // the first tap is the mouse's, the rest fingers'
          if (kind === 'down') {
            await page.mouse.move(px, py);
            await page.mouse.down();
          } else {
            await page.mouse.up();
            usedMouse = true;
          }
        } else if (kind === 'down') {
          await page.touchscreen.touchStart(px, py);
        } else {
          await page.touchscreen.touchEnd();
        }
      };
      const shots = {};
      for (const line of script.split('\n')) {
        const [word, a, b] = line.trim().split(/\s+/);
        if (word === 'wait') target += Math.round(Number(a) * 60);
        else if (word === 'tick') target += Number(a || 1);
        else if (word === 'down' || word === 'up') {
          await reach(target);
          await press(word, Number(a), Number(b));
        } else if (word === 'tap') {
          await reach(target);
          await press('down', Number(a), Number(b));
          await reach(++target);
          await press('up', Number(a), Number(b));
        } else if (word === 'screenshot') {
          await reach(target);
          shots[a] = await page.evaluate(() => document.getElementById('game').toDataURL('image/png'));
        }
      }
      await reach(target);
      assert.equal(await page.evaluate(() => roboOrchard.audioState()), 'running',
        'the first gesture resumed the audio context');
      // The loading screen's silent warm-up came before any gesture and started nothing; the
      // first tap, on the menu's start button, sounds as the ones after it do.
      assert.equal((await page.evaluate(() => roboOrchard.played))[0], 'Sounds/sfx_menu_move4.wav',
        'the tap that resumed the audio context plays its own sound');

      for (const [name, dataUrl] of Object.entries(shots)) {
        writeFileSync(join(work, 'browser-' + name), Buffer.from(dataUrl.split(',')[1], 'base64'));
        const reference = 'data:image/png;base64,' + readFileSync(join(work, name)).toString('base64');
        const difference = (await comparePictures(page, dataUrl, reference)).mean;
        console.log(`# ${name}: mean difference ${difference.toFixed(2)} of 255`);
        assert.ok(difference < MEAN_DIFFERENCE_LIMIT, `${name} differs by ${difference}`);
      }

      const saved = await page.evaluate(() => Object.fromEntries(Object.keys(localStorage)
        .filter((k) => k.startsWith('robo-orchard/progress/')).map((k) => [k, localStorage[k]])));
      assert.equal(saved['robo-orchard/progress/LV1CLEAR'], '1');
      assert.equal(saved['robo-orchard/progress/NHIGH_SCORE'], '1');
      assert.equal(saved['robo-orchard/progress/GAMELEVEL'], '1');
      assert.ok((await page.evaluate(() => roboOrchard.bridge)).includes('bridge showBanner'));

      // The run is kept in localStorage as the desktop keeps it, and the desktop proves it.
      const replay = await keptRun(page, 1);
      const replayFile = join(work, 'browser-level1.replay');
      writeFileSync(replayFile, Buffer.from(replay, 'latin1'));
      const proof = execFileSync(native, ['--replay', replayFile, '--headless'],
        {encoding: 'utf8', env: {...process.env, SDL_AUDIODRIVER: 'dummy'}});
      assert.match(proof, / set LV1CLEAR 1\n/);
      // The same run as the desktop runner's of the same script, line for line, but for the
      // seed (the browser's clock) and the touch ids (the browser's fingers).
      assert.deepEqual(runLines(replay),
        runLines(readFileSync(join(work, 'native-data/replays/level1-last.replay'), 'latin1')));

      // A reload keeps the progress.
      await page.reload();
      await page.waitForFunction(() => window.roboOrchard?.frames > 0, {timeout: 60000});
      assert.equal(await page.evaluate(() => roboOrchard.stored('LV1CLEAR')), 1);
      assert.equal(await page.evaluate(() => roboOrchard.stored('NHIGH_SCORE')), 1);
      assert.equal(await keptRun(page, 1), replay, 'a reload keeps the run');

      // Offline: the service worker serves every file.
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => null));
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 30000});
      server.closeAllConnections?.();
      await new Promise((done) => server.close(done));
      await page.setOfflineMode(true);
      await page.reload();
      await page.waitForFunction(() => window.roboOrchard?.frames > 5, {timeout: 60000});
      assert.equal(await page.evaluate(() => roboOrchard.stored('LV1CLEAR')), 1);
      assert.deepEqual(errors, []);
    } finally {
      await close();
      server.close();
    }
  });

// The keyboard plays in the browser as in the window (but for the menu's back, which has nothing
// to quit to): Space presses the menu's focused start
// button, the arrows move the focus in the level select, Enter opens the level it is on, and
// Space held in the level is the held touch that starts the course.
test('the keyboard plays in the browser', {timeout: 120000}, () => withBrowser(site,
  async ({browser, url}) => {
    const errors = [];
    const page = await openGame(browser, url, {errors});
    const reach = (tick) => reachTick(page, tick);
    const key = (name, tick) => tapKey(page, name, tick);
    // The menu, after the loading screen and its fade. A page has nothing to quit to: the back
    // keys there do nothing, and the game goes on.
    let tick = 440;
    await key('Escape', tick);
    await key('Backspace', tick += 3);
    await key(' ', tick = 450);
    await reach(tick += 100);
    assert.equal(await page.evaluate(() => roboOrchard.stored('NEW2')), 1, 'Space opened the level select');
    await key('ArrowRight', tick);
    await key('ArrowLeft', tick += 3);
    await key('Enter', tick += 3);
    await reach(tick += 200);
    assert.equal(await page.evaluate(() => roboOrchard.stored('GAMELEVEL')), 1, 'Enter opened level 1');
    assert.equal(await page.evaluate(() => roboOrchard.stored('TRY')), 1);
    assert.deepEqual(errors, []);
  }));

// A storage that refuses the replays (a full quota) costs one console line for each file, and
// the game goes on: the run's panel comes, its progress is saved, and the page keeps the run in
// memory until the storage has room for it again.
test('a run the storage refuses is one console line a file, play goes on, and it is saved later',
  {timeout: 120000}, () => withBrowser(site, async ({browser, url}) => {
      const errors = [];
      const lines = [];
      const page = await openGame(browser, url, {errors, before: (p) => {
        p.on('console', (m) => lines.push(m.text()));
        return refuseStorage(p, 'robo-orchard/files/');
      }});
      const reach = (tick) => reachTick(page, tick);
      const key = (name, tick) => tapKey(page, name, tick);
      // The menu's start, level 1 from the select, and a shot at the prompt; the robot then
      // falls, and the run is lost about 410 ticks later.
      await key(' ', 450);
      await key('Enter', 550);
      await key(' ', 750);
      await reach(1250);
      assert.equal(await page.evaluate(() => roboOrchard.stored('GAMELEVEL')), 1);
      assert.equal(await page.evaluate(() => localStorage.getItem('robo-orchard/progress/TRY')),
        '1', 'the progress is saved beside the refused replays');
      const refused = lines.filter((l) => l.includes('could not be saved'));
      assert.deepEqual(refused, ['last', 'best'].map((which) => `robo-orchard: replays/level1-` +
        `${which}.replay could not be saved in this browser's storage: QuotaExceededError; ` +
        'play goes on'));
      const kept = await page.evaluate(() => ({
        memory: roboOrchard.keptFile('replays/level1-last.replay'),
        stored: Object.keys(localStorage).filter((k) => k.startsWith('robo-orchard/files/')),
      }));
      assert.match(kept.memory, /^robo-orchard replay 2\nrules \d+\nlevel 1\n[^]*\noutcome lost 0\n/);
      assert.deepEqual(kept.stored, []);
      // Room again: the refused files are tried again after a pause, with no line more.
      await page.evaluate(() => { window.storageFull = false; });
      await page.waitForFunction(() => ['last', 'best'].every((which) =>
        localStorage.getItem(`robo-orchard/files/replays/level1-${which}.replay`) !== null),
      {timeout: 40000});
      assert.equal(await page.evaluate(() =>
        localStorage.getItem('robo-orchard/files/replays/level1-last.replay')), kept.memory);
      assert.equal(lines.filter((l) => l.includes('could not be saved')).length, 2);
      assert.deepEqual(errors, []);
    }));

// A gamepad in the standard mapping, as the desktop maps SDL's game controllers: plugged in while
// the game runs, A presses the menu's start, the stick and the d-pad move the focus in the level
// select, Start opens the level, B leaves it; a pad pulled out with B held presses no back.
// Chromium's own pads are stood in for by the page's navigator.getGamepads().
test('a gamepad plays in the browser', {timeout: 120000}, () => withBrowser(site,
  async ({browser, url}) => {
    const errors = [];
    const page = await openGame(browser, url, {errors, before: (p) => p.evaluateOnNewDocument(() => {
      window.testPads = [];
      navigator.getGamepads = () => window.testPads;
      window.plugPad = () => {
        window.testPads = [{id: 'test pad', index: 0, connected: true, mapping: 'standard',
          timestamp: 0, axes: [0, 0, 0, 0],
          buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))}];
      };
      window.padButton = (i, down) => {
        Object.assign(window.testPads[0].buttons[i], {pressed: down, value: down ? 1 : 0});
      };
      window.padStick = (x) => { window.testPads[0].axes[0] = x; };
    })});
    const on = (call, tick) => reachTick(page, tick).then(() => page.evaluate(call));
    const button = async (i, tick) => {
      await on(`padButton(${i}, true)`, tick);
      await on(`padButton(${i}, false)`, tick + 1);
    };
    const stored = (key) => page.evaluate((k) => roboOrchard.stored(k), key);
    await on('plugPad()', 440);
    await button(0, 450);  // A
    await reachTick(page, 550);
    assert.equal(await stored('NEW2'), 1, 'A pressed the menu\'s start');
    await on('padStick(0.9)', 550);  // past the dead zone: level 2, which is locked…
    await on('padStick(0)', 553);
    await button(14, 556);  // …and the d-pad's left, back to level 1
    await button(9, 560);  // Start
    await reachTick(page, 760);
    assert.equal(await stored('GAMELEVEL'), 1, 'Start opened level 1');
    assert.equal(await stored('TRY'), 1);
    await button(1, 770);  // B
    await reachTick(page, 850);
    assert.equal(await stored('TRY'), 0, 'B went back to the level select');
    await on('padButton(1, true)', 850);
    await on('window.testPads = []', 852);
    await reachTick(page, 950);
    const before = await page.evaluate(() => roboOrchard.bridge.length);
    await reachTick(page, 1050);
    assert.equal(await page.evaluate(() => roboOrchard.bridge.length), before,
      'a pad pulled out with B held went nowhere');
    assert.deepEqual(errors, []);
  }));

// Inside a game portal's cross-origin frame (the portal on localhost, the game on 127.0.0.1), a
// press on the game gives it the keyboard: Space then presses the menu's start instead of
// scrolling the portal. A first visit asks for no file the site does not have.
test('a press gives the game the keyboard inside a cross-origin frame', {timeout: 120000},
  async () => {
    const game = await serve(site);
    const gameUrl = `http://127.0.0.1:${game.address().port}/`;
    const portalPage = '<!doctype html><title>portal</title><body style="margin:0">' +
      `<iframe src="${gameUrl}" width="800" height="480" style="border:0"></iframe>` +
      '<div style="height:3000px">the portal\'s page</div></body>';
    const portal = await serve(site, 0, '127.0.0.1', new Map([['/portal.html', portalPage]]));
    const {browser, close} = await launch();
    try {
      const page = await browser.newPage();
      await page.setViewport({width: 800, height: 600, deviceScaleFactor: 1});
      const missing = [];
      page.on('response', (r) => {
        if (r.status() >= 400 && r.url().startsWith(gameUrl)) missing.push(r.url());
      });
      const consoleErrors = [];
      page.on('console', (m) => {
        if (m.type() === 'error' && m.location()?.url?.startsWith(gameUrl)) consoleErrors.push(m.text());
      });
      await page.goto(`http://localhost:${portal.address().port}/portal.html`);
      const frame = await (await page.waitForSelector('iframe')).contentFrame();
      await frame.waitForFunction(() => window.roboOrchard?.frames > 0, {timeout: 60000});
      await reachTick(frame, 420);
      await page.mouse.click(700, 50);  // on the game, away from its buttons
      await tapKey({evaluate: frame.evaluate.bind(frame), waitForFunction: frame.waitForFunction.bind(frame),
        keyboard: page.keyboard}, ' ', 450);
      await reachTick(frame, 550);
      assert.equal(await frame.evaluate(() => roboOrchard.stored('NEW2')), 1,
        'Space reached the game and pressed start');
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the portal did not scroll');
      assert.deepEqual(missing, []);
      assert.deepEqual(consoleErrors, []);
    } finally {
      await close();
      game.close();
      portal.close();
    }
  });
