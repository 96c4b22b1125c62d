// The browser build and the shared leaderboard: the real robo-orchard-server on 127.0.0.1, the
// site's settings.txt naming it, and the page in headless Chromium. Without settings.txt nothing
// leaves the page; with the server down a kept best run waits in the outbox in localStorage and
// is tried again with growing pauses, also at the next visit, and arrives once the server is up,
// once; a run the server refuses leaves the outbox with one console line; a visit without a
// network keeps the site's settings; the overlay says "online" with the board, "on this
// computer" without.
//
// RO_SITE (the built site), RO_NATIVE_BIN (the desktop robo-orchard), RO_SERVER_BIN
// (robo-orchard-server), RO_WORK (a scratch folder).
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {createHash} from 'node:crypto';
import {mkdirSync, readFileSync, rmSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';
import {serve} from '../../../tools/serve-web.mjs';
import {launch, reachTick} from './browser.mjs';

const site = process.env.RO_SITE;
const native = process.env.RO_NATIVE_BIN;
const serverBin = process.env.RO_SERVER_BIN;
const work = process.env.RO_WORK;
const BOARD = 'orchard-total-score';
const OUTBOX = 'robo-orchard/files/outbox/';
const MENU_TICK = 460;  // the menu, after the loading screen and its fade

// The course checker's clearing run of level 1, with its seed made `seed` so that each test has
// a run of its own (the checker's schedule clears the level whatever the seed draws).
function levelOneRun(seed) {
  const replay = readFileSync(join(work, 'level1.replay'), 'latin1');
  return replay.replace(/\nseed \d+\n/, `\nseed ${seed}\n`);
}
const sha256 = (text) => createHash('sha256').update(Buffer.from(text, 'latin1')).digest('hex');

// Starts the server and waits for the line that names its port; stop() ends it with SIGTERM.
async function startServer(db, origin, port = 0) {
  const child = spawn(serverBin, ['--db', 'sqlite:' + db, '--listen', `127.0.0.1:${port}`,
    '--cors-origin', origin, '--workers', '2'], {stdio: ['ignore', 'pipe', 'inherit']});
  const exited = new Promise((done) => child.once('exit', done));
  const taken = await new Promise((done, fail) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error('the server did not start: ' + out)), 30000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        done(Number(m[1]));
      }
    });
    child.once('exit', () => fail(new Error('the server ended: ' + out)));
  });
  return {port: taken, stop: async () => {
    child.kill('SIGTERM');
    await exited;
  }};
}

// Every fetch() and XMLHttpRequest the page's scripts make, with when it was made.
function watchRequests(page) {
  return page.evaluateOnNewDocument(() => {
    window.roRequests = [];
    const fetch = window.fetch;
    window.fetch = function (input, init) {
      roRequests.push({url: String(input instanceof Request ? input.url : input),
        method: init?.method || 'GET', at: performance.now()});
      return fetch.call(this, input, init);
    };
    const open = XMLHttpRequest.prototype.open;
    XMLHttpRequest.prototype.open = function (method, url, async) {
      roRequests.push({url: String(url), method, xhr: true, synchronous: async === false});
      return open.apply(this, arguments);
    };
  });
}

async function openPage(context, url, lines, blank = null) {
  const page = blank || (await context.newPage());
  await page.setViewport({width: 800, height: 480, deviceScaleFactor: 1});
  page.on('console', (m) => lines.push(m.text()));
  await watchRequests(page);
  await page.goto(url);
  await page.waitForFunction(() => window.roboOrchard?.frames > 0, {timeout: 60000});
  return page;
}


// The menu's RANK button, pressed with the mouse: the overlay's heading and rows once `expected`
// shows, and a screenshot of it in the work folder (`shot`).
async function overlayHeading(page, expected, shot) {
  await reachTick(page, MENU_TICK);
  await page.mouse.move(455, 480 - 115);
  await page.mouse.down();
  await reachTick(page, MENU_TICK + 1);
  await page.mouse.up();
  await page.waitForFunction((words) => !document.getElementById('leaderboard').hidden &&
    document.getElementById('where').textContent === words, {timeout: 15000}, expected)
    .catch(() => {});
  await page.screenshot({path: join(work, shot)});
  return page.evaluate(() => ({where: document.getElementById('where').textContent,
    rows: [...document.querySelectorAll('#scores li')].map((li) => li.textContent)}));
}

const outboxKeys = (page) => page.evaluate((prefix) =>
  Object.keys(localStorage).filter((k) => k.startsWith(prefix)), OUTBOX);
const runPosts = (page) => page.evaluate(() =>
  roRequests.filter((r) => r.method === 'POST' && r.url.endsWith('/v1/runs')));

async function player(port, id) {
  const response = await fetch(`http://127.0.0.1:${port}/v1/players/${id}`);
  return {status: response.status, ...(await response.json())};
}

test.before(() => {
  rmSync(work, {recursive: true, force: true});
  mkdirSync(work, {recursive: true});
  execFileSync(native, ['--check-courses', '--out', work, '--level', '1']);
});

test('without settings.txt no request leaves the page and the board is this browser\'s',
  {timeout: 120000}, async () => {
    const extra = new Map();
    const siteServer = await serve(site, 0, '127.0.0.1', extra);
    const origin = `http://127.0.0.1:${siteServer.address().port}`;
    const {browser, close} = await launch();
    try {
      const context = await browser.createBrowserContext();
      const lines = [];
      const page = await context.newPage();
      await page.setViewport({width: 800, height: 480, deviceScaleFactor: 1});
      const outside = [];
      await page.setRequestInterception(true);
      page.on('request', (r) => {
        if (r.url().startsWith(origin + '/')) {
          r.continue();
        } else {
          outside.push(r.url());
          r.abort();
        }
      });
      page.on('console', (m) => lines.push(m.text()));
      await watchRequests(page);
      // Nothing in the page's address is a setting: a crafted link names no server.
      await page.goto(origin + '/?leaderboard-url=http%3A%2F%2F127.0.0.1%3A9#leaderboard-url=x');
      await page.waitForFunction(() => window.roboOrchard?.frames > 0, {timeout: 60000});
      await page.evaluate((run) => roboOrchard.keepFile('replays/level1-best.replay', run),
        levelOneRun(1700000001));
      const board = await overlayHeading(page, `on this computer: ${BOARD}`, 'board-local.png');
      assert.equal(board.where, `on this computer: ${BOARD}`);
      await new Promise((done) => setTimeout(done, 1500));  // anything sent would have gone by now
      assert.deepEqual(outside, []);
      const made = await page.evaluate(() => roRequests);
      assert.deepEqual(made.filter((r) => !r.url.startsWith(origin + '/') &&
        /^(https?:)?\/\//.test(r.url)), [], 'only the site\'s own files');
      assert.ok(!made.some((r) => r.xhr), 'no XMLHttpRequest');
      assert.deepEqual(await outboxKeys(page), []);
      assert.equal(await page.evaluate(() => localStorage.getItem('robo-orchard/files/player.txt')),
        null, 'nobody is made up for nothing');
    } finally {
      await close();
      siteServer.close();
    }
  });

test('a run kept while the server is down waits in the outbox and arrives once, when it is up',
  {timeout: 180000}, async () => {
    const extra = new Map();
    const siteServer = await serve(site, 0, '127.0.0.1', extra);
    const origin = `http://127.0.0.1:${siteServer.address().port}`;
    const db = join(work, 'board.db');
    // The server's port, taken once and then left with nothing listening: the outage.
    let server = await startServer(db, origin);
    const port = server.port;
    await server.stop();
    server = null;
    extra.set('/settings.txt', `# the site's own\nleaderboard-url = http://127.0.0.1:${port}/\n` +
      'player-name = Web Ace\n');
    const {browser, close} = await launch();
    try {
      const context = await browser.createBrowserContext();
      const lines = [];
      let page = await openPage(context, origin + '/', lines);
      const run = levelOneRun(1700000002);
      const entry = OUTBOX + sha256(run) + '.replay';
      await page.evaluate((r) => roboOrchard.keepFile('replays/level1-best.replay', r), run);
      await page.waitForFunction((key) => localStorage.getItem(key) !== null, {timeout: 10000}, entry);
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), entry), run,
        'the outbox keeps the run byte for byte, named by its SHA-256');
      // No answer: tried again after growing pauses (1 s, then 2 s …).
      await page.waitForFunction(() => roRequests.filter((r) => r.method === 'POST').length >= 3,
        {timeout: 20000});
      const tries = (await runPosts(page)).map((r) => r.at);
      const gaps = tries.slice(1).map((at, i) => at - tries[i]);
      assert.ok(gaps[0] >= 900, `the first pause is a second: ${gaps}`);
      // 1 s, then 2 s: a second longer, give or take what a busy machine adds to either.
      assert.ok(gaps[1] - gaps[0] >= 500, `the pauses grow: ${gaps}`);
      assert.deepEqual(await outboxKeys(page), [entry]);
      const offline = await overlayHeading(page, `offline - on this computer: ${BOARD}`,
        'board-offline.png');
      assert.equal(offline.where, `offline - on this computer: ${BOARD}`);

      // The next visit, with the server back on its port: the run kept from the last one goes.
      await page.close();
      server = await startServer(db, origin, port);
      page = await openPage(context, origin + '/', lines);
      await page.waitForFunction((prefix) => !Object.keys(localStorage).some((k) =>
        k.startsWith(prefix)), {timeout: 30000}, OUTBOX);
      assert.equal((await runPosts(page)).length, 1, 'sent once');
      const record = await page.evaluate(() => localStorage.getItem('robo-orchard/files/player.txt'));
      const [, id] = /^id=([0-9a-f]{32})\nsecret=[0-9a-f]{64}\n$/.exec(record);
      const me = await player(port, id);
      assert.equal(me.status, 200);
      assert.equal(me.name, 'Web Ace');
      assert.deepEqual(me.bests.map((b) => [b.level, b.run, b.cleared]), [[1, sha256(run), true]]);
      const online = await overlayHeading(page, `online: ${BOARD} - 1 player`, 'board-online.png');
      assert.equal(online.where, `online: ${BOARD} - 1 player`);
      assert.deepEqual(online.rows, [`1. > Web Ace  ${me.total}`]);

      // A run the server refuses for good leaves the outbox with one line, and is not sent again.
      await page.evaluate(() => roboOrchard.keepFile('replays/level2-best.replay',
        'robo-orchard replay 1\nlevel 2\nnot a run\n'));
      await page.waitForFunction(() => roRequests.filter((r) => r.method === 'POST').length >= 2,
        {timeout: 15000});
      await page.waitForFunction((prefix) => !Object.keys(localStorage).some((k) =>
        k.startsWith(prefix)), {timeout: 15000}, OUTBOX);
      assert.equal(lines.filter((l) => l.startsWith('robo-orchard: the leaderboard refused a run: '))
        .length, 1, lines.join('\n'));

      // A visit without a network: the service worker has kept the site's settings, so the
      // game is still the shared board's (a run played now would wait in the outbox); and it
      // sends nothing, as the outbox is empty.
      assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null),
        'the second visit was the service worker\'s');
      await page.close();
      siteServer.closeAllConnections?.();
      await new Promise((done) => siteServer.close(done));
      page = await context.newPage();
      await page.setOfflineMode(true);
      page = await openPage(context, origin + '/', lines, page);
      const unreachable = await overlayHeading(page, `offline - on this computer: ${BOARD}`,
        'board-no-network.png');
      assert.equal(unreachable.where, `offline - on this computer: ${BOARD}`);
      assert.deepEqual(await runPosts(page), []);
      assert.deepEqual((await player(port, id)).bests.map((b) => b.run), [sha256(run)]);
      assert.ok(!lines.some((l) => l.includes(record.slice(-64))), 'the secret is never logged');
    } finally {
      await close();
      siteServer.close();
      if (server) await server.stop();
    }
  });

// A browser whose storage lists nothing and refuses the outbox (turned off, or full) keeps the
// run in the page's memory: it still goes to the server while the page is open.
test('a run the storage cannot keep or list is sent from memory', {timeout: 120000}, async () => {
  const extra = new Map();
  const siteServer = await serve(site, 0, '127.0.0.1', extra);
  const origin = `http://127.0.0.1:${siteServer.address().port}`;
  const server = await startServer(join(work, 'memory.db'), origin);
  extra.set('/settings.txt', `leaderboard-url = http://127.0.0.1:${server.port}/\n`);
  const {browser, close} = await launch();
  try {
    const context = await browser.createBrowserContext();
    const lines = [];
    const page = await context.newPage();
    await page.evaluateOnNewDocument((outbox) => {
      Storage.prototype.key = () => {
        throw new DOMException('the storage is turned off', 'SecurityError');
      };
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (String(key).startsWith(outbox)) {
          throw new DOMException('the quota is full', 'QuotaExceededError');
        }
        return setItem.call(this, key, value);
      };
    }, OUTBOX);
    await openPage(context, origin + '/', lines, page);
    const run = levelOneRun(1700000004);
    await page.evaluate((r) => roboOrchard.keepFile('replays/level1-best.replay', r), run);
    await page.waitForFunction(() => roRequests.some((r) => r.method === 'POST'),
      {timeout: 15000}).catch(() => {});
    assert.equal((await runPosts(page)).length, 1, lines.join('\n'));
    const record = await page.evaluate(() => localStorage.getItem('robo-orchard/files/player.txt'));
    const [, id] = /^id=([0-9a-f]{32})\n/.exec(record);
    let me = await player(server.port, id);
    for (let i = 0; i < 100 && !me.bests?.length; ++i) {
      await new Promise((done) => setTimeout(done, 100));
      me = await player(server.port, id);
    }
    assert.deepEqual(me.bests?.map((b) => b.run), [sha256(run)]);
  } finally {
    await close();
    siteServer.close();
    await server.stop();
  }
});

test('a settings.txt the game cannot use is one console line, and nothing leaves the page',
  {timeout: 120000}, async () => {
    const extra = new Map();
    const siteServer = await serve(site, 0, '127.0.0.1', extra);
    const origin = `http://127.0.0.1:${siteServer.address().port}`;
    const cases = [
      {settings: 'leaderboard-url = http://scores.example.org\n',
        line: 'robo-orchard: leaderboard-url: plain http:// would send the player\'s secret ' +
          'unencrypted; give an https:// address. The leaderboard stays in this browser'},
      {settings: 'leaderboard-url = http://localhost.example.org\n',
        line: 'robo-orchard: leaderboard-url: plain http:// would send the player\'s secret ' +
          'unencrypted; give an https:// address. The leaderboard stays in this browser'},
      {settings: 'leaderboard-url = ftp://scores.example.org\n',
        line: 'robo-orchard: leaderboard-url: not an http:// or https:// address; the ' +
          'leaderboard stays in this browser'},
      {settings: 'player-name = Robo\nleaderboard-adress = https://scores.example.org\n',
        line: 'robo-orchard: settings.txt:2: unknown key \'leaderboard-adress\' (known: ' +
          'leaderboard-id, leaderboard-url, player-name); the site\'s settings are not used'},
    ];
    const {browser, close} = await launch();
    try {
      for (const c of cases) {
        extra.set('/settings.txt', c.settings);
        const context = await browser.createBrowserContext();
        const lines = [];
        const page = await openPage(context, origin + '/', lines);
        await page.evaluate((run) => roboOrchard.keepFile('replays/level1-best.replay', run),
          levelOneRun(1700000003));
        await new Promise((done) => setTimeout(done, 1000));
        const made = await page.evaluate(() => roRequests);
        assert.deepEqual(made.filter((r) => !r.url.startsWith(origin + '/') &&
          /^(https?:)?\/\//.test(r.url)), [], c.settings);
        assert.deepEqual(lines.filter((l) => l.includes('leaderboard-url') ||
          l.includes('settings.txt')), [c.line], c.settings);
        assert.deepEqual(await outboxKeys(page), [], c.settings);
        await context.close();
      }
    } finally {
      await close();
      siteServer.close();
    }
  });
