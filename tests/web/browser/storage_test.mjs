// What the browser keeps, tried as a player's browser treats it: two tabs of the game open in one
// profile, a storage that is full and then has room again.
//
// RO_SITE (the built site), RO_WORK (a scratch folder), and what a second build is made of:
// RO_PAGE (web/page), RO_ASSETS, RO_GAME_DIR (robo-orchard.js and .wasm), RO_SITE_FILES
// (site-files.js), RO_SITE_SCRIPT (web/site.mjs).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {cpSync, mkdirSync, readFileSync, rmSync, symlinkSync, writeFileSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {test} from 'node:test';
import {openGame, reachTick, refuseStorage, tapKey, withBrowser} from './browser.mjs';

const site = process.env.RO_SITE;
const started = (page) => page.waitForFunction(() => window.roboOrchard?.frames > 0,
  {timeout: 60000});

// Tab B, opened while tab A plays, waits and says so; A's progress is there when B takes over
// after A is closed, so B cannot write over it from a stale copy.
test('a second tab waits for the first and takes over with its progress', {timeout: 120000},
  () => withBrowser(site, async ({browser, url}) => {
      const first = await openGame(browser, url);
      const second = await browser.newPage();
      await second.goto(url);
      await second.waitForFunction(() => window.roboOrchard?.waitingForOtherTab, {timeout: 60000});
      await first.bringToFront();  // a tab in the background does not tick
      assert.match(await second.$eval('#status', (e) => e.textContent), /open in another tab/);
      assert.equal(await second.evaluate(() => roboOrchard.tick()), -1, 'B does not play');
      // A opens the level select, which B has never seen.
      await tapKey(first, ' ', 450);
      await reachTick(first, 560);
      assert.equal(await first.evaluate(() => roboOrchard.stored('NEW2')), 1);
      await first.close();
      await started(second);
      assert.equal(await second.evaluate(() => roboOrchard.waitingForOtherTab), false);
      assert.equal(await second.evaluate(() => roboOrchard.stored('NEW2')), 1,
        'B plays on from what A saved');
    }));

// A quota that refuses the progress keeps the values in the page, and they reach the storage
// once it has room: with the next change, or after a pause without one; a reload keeps them.
test('progress the full storage refused is saved once it has room', {timeout: 120000},
  () => withBrowser(site, async ({browser, url}) => {
      const lines = [];
      const page = await openGame(browser, url, {before: (p) => {
        p.on('console', (m) => lines.push(m.text()));
        return refuseStorage(p, 'robo-orchard/progress/');
      }});
      const saved = (key) => page.evaluate((k) => localStorage.getItem('robo-orchard/progress/' + k), key);
      // Full: the level select's first visit is refused, the game goes on with it in memory.
      await tapKey(page, ' ', 450);
      await reachTick(page, 560);
      assert.equal(await page.evaluate(() => roboOrchard.stored('NEW2')), 1);
      assert.equal(await saved('NEW2'), null);
      // Room again, and a later change (level 1 opened) saves the refused key with its own.
      await page.evaluate(() => { window.storageFull = false; });
      await tapKey(page, 'Enter', 560);
      await reachTick(page, 700);
      assert.equal(await saved('NEW2'), '1');
      assert.equal(await saved('GAMELEVEL'), '1');
      assert.equal(await saved('TRY'), '1');
      // Full again: leaving the level for the level select (which sets the try count to 0) is
      // refused. The game is then held still, so nothing changes: with room, the pause alone
      // brings the refused count to the storage.
      await page.evaluate(() => { window.storageFull = true; });
      await tapKey(page, 'Escape', 760);  // once level 1's 3 s fade is over
      await reachTick(page, 860);
      assert.equal(await page.evaluate(() => roboOrchard.stored('TRY')), 0);
      assert.equal(await saved('TRY'), '1');
      await page.evaluate(() => { window.storageFull = false; });
      await page.waitForFunction(() => localStorage.getItem('robo-orchard/progress/TRY') === '0',
        {timeout: 40000});
      await page.reload();
      await started(page);
      assert.equal(await page.evaluate(() => roboOrchard.stored('NEW2')), 1);
      assert.equal(await page.evaluate(() => roboOrchard.stored('GAMELEVEL')), 1);
      assert.equal(lines.filter((l) => l.includes('cannot save progress')).length, 2,
        'one line for each streak of refusals');
    }));

// A new build put up while the game is open: each load runs one build whole and the very next
// load runs the new one (six reloads in a row, each cut short as a quick reloader's), the old
// build's cache goes once nothing loads from it, and the new build plays offline.
test('an update while the game is open: one build a load, the new one at the next', {timeout: 150000},
  async () => {
    const work = process.env.RO_WORK;
    rmSync(work, {recursive: true, force: true});
    mkdirSync(work, {recursive: true});
    // Build B: this build with one more line in its page.
    const pageB = join(work, 'page');
    cpSync(process.env.RO_PAGE, pageB, {recursive: true});
    const index = join(pageB, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace('</body>', '<!-- build B -->\n</body>'));
    execFileSync(process.execPath, [process.env.RO_SITE_SCRIPT, '--page', pageB,
      '--assets', process.env.RO_ASSETS, '--game', process.env.RO_GAME_DIR,
      '--site-files', process.env.RO_SITE_FILES, '--out', join(work, 'siteB')]);
    const versionOf = (dir) => JSON.parse(readFileSync(join(dir, 'files.json'), 'utf8')).version;
    const [a, b] = [versionOf(site), versionOf(join(work, 'siteB'))];
    assert.notEqual(a, b);
    const current = join(work, 'current');
    symlinkSync(resolve(site), current);
    await withBrowser(current, async ({browser, server, url}) => {
      const old = await browser.newPage();
      await old.goto(url);
      await old.waitForFunction(() => window.roboOrchard?.allLoaded &&
        navigator.serviceWorker.controller !== null, {timeout: 60000});
      assert.equal(await old.evaluate(() => roboOrchard.version), a);
      rmSync(current);
      symlinkSync(resolve(work, 'siteB'), current);
      // The build of a load: the one its page names, and the one its files.json is.
      const builds = () => old.evaluate(() => [
        document.querySelector('script[data-version]')?.dataset.version, roboOrchard.version]);
      for (let i = 0; i < 6; ++i) {
        await old.reload({waitUntil: 'domcontentloaded'});
        await old.waitForFunction(() => window.roboOrchard?.version, {timeout: 30000});
        assert.deepEqual(await builds(), [b, b], `reload ${i + 1} runs the new build whole`);
      }
      await old.waitForFunction(() => window.roboOrchard?.allLoaded && roboOrchard.frames > 0,
        {timeout: 60000});
      // The new worker takes over and keeps only the new build.
      await old.waitForFunction(async (v) => {
        const names = await caches.keys();
        return names.includes('robo-orchard-' + v) && names.filter((n) => n.startsWith('robo-orchard-')).length === 1;
      }, {timeout: 60000, polling: 500}, b);
      await old.evaluate(() => navigator.serviceWorker.controller.postMessage('loaded'));
      server.closeAllConnections?.();
      await new Promise((done) => server.close(done));
      await old.setOfflineMode(true);
      await old.reload();
      await old.waitForFunction(() => window.roboOrchard?.frames > 5, {timeout: 60000});
      assert.deepEqual(await builds(), [b, b], 'offline, the new build plays');
    });
  });
