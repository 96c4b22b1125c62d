// The page around the WebAssembly game: fetches the wasm and the first picture's files with a
// progress bar, starts the game on them and fetches the rest while the loading screen plays
// (files.json says which come first), decodes images, sounds and the font once, letterboxes the
// canvas, turns pointer, key and visibility events into the engine's, and keeps the bridge's
// banner and leaderboard. The site's settings.txt beside this page goes to the game as it
// stands: the game reads it with the desktop's settings parser. The game itself is
// robo-orchard.js / .wasm; engine/web/js/ro_web.js is its side of this page.
(function () {
  'use strict';
  // The game's script and wasm, GAME.js and GAME.wasm: robo-orchard, unless the page names
  // another build of it (the drawing benchmark's page does, with data-game).
  const GAME = document.currentScript.dataset.game;
  // This build's files.json and version, named by index.html (web/site.mjs writes them in).
  const BUILD = document.currentScript.dataset;
  const canvas = document.getElementById('game');
  const loading = document.getElementById('loading');
  const bar = document.getElementById('loaded');
  const status = document.getElementById('status');
  const banner = document.getElementById('banner');
  const board = document.getElementById('leaderboard');
  const more = document.getElementById('more');
  const LEADERBOARD_KEY = 'robo-orchard/leaderboard';
  const BANNER_SIZE = [320, 50];  // canvas points, as the desktop's banner

  // What the tests read (see README, "Play in a browser").
  const hooks = window.roboOrchard = {
    tick: () => (module ? module._ro_web_tick_index() : -1),
    drawCalls: () => (module ? module._ro_web_draw_calls() : 0),
    frames: 0,
    firstFrameAt: null,
    bridge: [],
    audioState: () => audio.state,
    holdAt: (tick) => module._ro_web_hold_at(tick),
    stored: (key) => module.ccall('ro_web_stored', 'number', ['string'], [key]),
    // A file the game keeps ("replays/level1-best.replay"), one character a byte, or null.
    keptFile: (name) => {
      const at = module.ccall('ro_web_kept_file', 'number', ['string'], [name]);
      if (!at) return null;
      const bytes = module.HEAPU8.subarray(at, at + module._ro_web_kept_file_size());
      let text = '';
      for (let i = 0; i < bytes.length; i += 8192) {
        text += String.fromCharCode(...bytes.subarray(i, i + 8192));
      }
      return text;
    },
    // Keeps a file as the game does, through its shelf (a best run goes to the shared
    // leaderboard then): `text` one character a byte.
    keepFile: (name, text) => {
      const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0));
      module.ccall('ro_web_keep_file', null, ['string', 'array', 'number'], [name, bytes, bytes.length]);
    },
    started: null,
    waitingForOtherTab: false,  // the game is open in another tab of this browser
    version: BUILD.version || null,  // the build this page runs
    allLoaded: false,  // every file the game reads is in
    played: [],  // the sounds started, by path
    module: () => module,  // the game's Emscripten module, once it runs (benchmarks call it)
  };
  let module = null;

  const audio = new (window.AudioContext || window.webkitAudioContext)();
  const master = audio.createGain();
  master.connect(audio.destination);
  const sounds = {};  // path → AudioBuffer
  // A sound asked for this soon after a gesture is that gesture's own (the game hears a touch at
  // its next tick).
  const GESTURE_SOUND_MS = 1000;
  let lastGesture = -Infinity;

  const page = {
    gl: canvas.getContext('webgl', {alpha: false, antialias: false, preserveDrawingBuffer: true}),
    images: {},
    canvasSize: [800, 480],
    pixelScale: 1,
    fontFamily: () => 'Ponderosa',
    preloadSound: () => {},  // every effect is decoded once while loading
    playSound(path, loop, pitch, pan, gain) {
      const buffer = sounds[path];
      // Before the first gesture the browser holds the context suspended: silent, as on a
      // machine with no audio device. A sound that a gesture itself brings (the tap that resumes
      // the context) is started all the same: the context plays it as it resumes.
      if (!buffer) return;
      if (audio.state !== 'running' && performance.now() - lastGesture > GESTURE_SOUND_MS) return;
      hooks.played.push(path);
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.loop = loop;
      source.playbackRate.value = pitch;
      const panner = audio.createStereoPanner();
      panner.pan.value = pan;
      const level = audio.createGain();
      level.gain.value = gain;
      source.connect(panner).connect(level).connect(master);
      source.start();
    },
    setVolume(volume) { master.gain.value = volume; },
    showBanner(shown) { banner.hidden = !shown; },
    submitScore(id, score) {
      const boards = readBoards();
      const list = boards[id] || [];
      // A total already on the board adds nothing; only the best ten are kept.
      if (list.some((e) => e.score === score)) return;
      list.push({score, date: new Date().toISOString().slice(0, 10)});
      list.sort((a, b) => b.score - a.score);
      boards[id] = list.slice(0, 10);
      try {
        localStorage.setItem(LEADERBOARD_KEY, JSON.stringify(boards));
      } catch (e) {
        console.log('robo-orchard: cannot save the leaderboard: ' + e);
      }
    },
    // `heading` says whose list it is (the desktop overlay's words); `rows` the shared board's
    // rows (null: the gap), or null for the list kept in this browser. Refreshed only while open
    // unless `open`.
    showLeaderboard(id, heading, rows, open) {
      if (!open && board.hidden) return;
      document.getElementById('where').textContent = heading;
      const scores = document.getElementById('scores');
      scores.classList.toggle('online', rows !== null);
      // Each row's text and whether it is this player's.
      const lines = rows !== null
        ? rows.map((row) => [row === null ? '...'
          : `${row.rank}. ${row.you ? '> ' : ''}${row.name}  ${row.total}`, row?.you])
        : (readBoards()[id] || []).map((e) => [e.score + '  (' + e.date + ')', false]);
      // The names are the server's: shown as text, never as markup.
      scores.replaceChildren(...lines.map(([text, you]) => {
        const li = document.createElement('li');
        li.textContent = text;
        if (you) li.className = 'you';
        return li;
      }));
      if (!lines.length) scores.textContent = 'No scores yet';
      board.hidden = false;
    },
    bridgeTrace(words) {
      hooks.bridge.push(words);
      console.log(words);
    },
    frameDrawn() {
      if (hooks.firstFrameAt === null) {
        hooks.firstFrameAt = performance.now();
        loading.hidden = true;
        canvas.style.visibility = 'visible';
      }
      hooks.frames++;
    },
  };

  function readBoards() {
    try {
      return JSON.parse(localStorage.getItem(LEADERBOARD_KEY) || '{}') || {};
    } catch (e) {
      return {};
    }
  }

  // The show-all fit: the canvas as large as the viewport allows, centred, at the device's
  // pixel density; held in portrait it stays letterboxed, and the page's style asks for it to
  // be turned.
  function layout() {
    const [w, h] = page.canvasSize;
    const vw = window.innerWidth, vh = window.innerHeight;
    const scale = Math.min(vw / w, vh / h);
    const cw = w * scale, ch = h * scale, left = (vw - cw) / 2, top = (vh - ch) / 2;
    Object.assign(canvas.style, {width: cw + 'px', height: ch + 'px', left: left + 'px', top: top + 'px'});
    const dpr = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(cw * dpr));
    canvas.height = Math.max(1, Math.round(ch * dpr));
    page.pixelScale = canvas.width / w;
    Object.assign(banner.style, {
      width: BANNER_SIZE[0] * scale + 'px', height: BANNER_SIZE[1] * scale + 'px',
      left: left + cw / 2 + 'px', top: top + ch - BANNER_SIZE[1] * scale + 'px'});
  }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  layout();

  // Canvas points through the letterbox, y up; a touch on a bar lands outside 0…w × 0…h, where
  // the game's hit tests reject it, as in the window.
  function canvasPoint(e) {
    const r = canvas.getBoundingClientRect();
    const [w, h] = page.canvasSize;
    return [(e.clientX - r.left) / r.width * w, h - (e.clientY - r.top) / r.height * h];
  }
  // The mouse is touch 0; each finger or pen has an id of its own, so several can be held.
  const touchId = (e) => (e.pointerType === 'mouse' ? 0 : 1 + (e.pointerId & 0x3fffffff));
  const held = new Set();
  // Browsers let a page sound only after a gesture: a key, a click, or the end of a tap (a
  // finger's press alone does not count), so each of them resumes the context.
  function resumeAudio() {
    lastGesture = performance.now();
    if (audio.state !== 'running') audio.resume().catch(() => {});
  }
  document.addEventListener('pointerdown', (e) => {
    resumeAudio();
    // The press takes the keyboard's focus: inside a game portal's cross-origin frame the page
    // does not get it on its own (the press's default is prevented below), and Space would
    // scroll the portal instead of flying.
    window.focus();
    if (!module) return;
    if (!board.hidden) {  // the leaderboard takes the touch that closes it
      board.hidden = true;
      return;
    }
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    e.preventDefault();
    held.add(e.pointerId);
    const [x, y] = canvasPoint(e);
    module._ro_web_touch(1, touchId(e), x, y);
  }, {passive: false});
  function release(e) {
    if (e.type === 'pointerup') resumeAudio();
    if (!held.delete(e.pointerId) || !module) return;
    const [x, y] = canvasPoint(e);
    module._ro_web_touch(0, touchId(e), x, y);
  }
  document.addEventListener('pointerup', release);
  document.addEventListener('pointercancel', release);  // a cancelled touch ends
  for (const kind of ['contextmenu', 'dblclick', 'gesturestart', 'selectstart']) {
    document.addEventListener(kind, (e) => e.preventDefault(), {passive: false});
  }
  document.addEventListener('touchstart', (e) => e.preventDefault(), {passive: false});
  document.addEventListener('touchmove', (e) => e.preventDefault(), {passive: false});
  document.addEventListener('click', resumeAudio);
  // The engine's key codes (browser_main.cpp): as on the desktop, Space and Up held are a held
  // touch, the arrows and Tab move the buttons' focus, Enter and Space press the focused one.
  const KEYS = {Escape: 0, GoBack: 0, BrowserBack: 0, Backspace: 1, Enter: 2, ' ': 3,
    ArrowUp: 5, ArrowDown: 6, ArrowLeft: 7, ArrowRight: 8, Tab: 9};
  const keyCode = (e) => (e.key === 'Tab' && e.shiftKey ? 10 : e.key in KEYS ? KEYS[e.key] : 4);
  document.addEventListener('keydown', (e) => {
    resumeAudio();
    // No leaving the page, no scrolling it, no moving the browser's own focus.
    if (e.key in KEYS && e.key !== 'Escape') e.preventDefault();
    if (!module || !board.hidden) return;
    module._ro_web_key_down(keyCode(e), e.repeat ? 1 : 0);
  }, {passive: false});
  document.addEventListener('keyup', (e) => {
    if (!module) return;
    if (!board.hidden && KEYS[e.key] <= 1) {
      board.hidden = true;
      return;
    }
    module._ro_web_key(keyCode(e));
  });
  // A hidden page is the background: no ticks, no sound, input dropped, a held touch ends.
  function visibility(visible) {
    if (!visible) held.clear();
    if (module) module._ro_web_visibility(visible ? 1 : 0, performance.now());
  }
  document.addEventListener('visibilitychange', () => visibility(document.visibilityState === 'visible'));
  window.addEventListener('pagehide', () => visibility(false));
  window.addEventListener('pageshow', () => visibility(document.visibilityState === 'visible'));

  // A file of the site as its bytes, counted as they arrive. The integrity, when files.json
  // gives one, refuses the bytes of any other build.
  async function fetchBytes(what, onBytes) {
    const response = await fetch(what.url, what.integrity ? {integrity: what.integrity} : {});
    if (!response.ok) throw new Error(what.url + ': ' + response.status);
    const reader = response.body.getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      parts.push(value);
      length += value.length;
      onBytes(value.length);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }

  // The game reads a picture's size from its PNG head (the signature and the IHDR chunk's start),
  // which is all of it the page's file system needs: the pixels go to WebGL from the decoded
  // image, which may still be on its way.
  function pngHead(width, height) {
    const head = new Uint8Array(24);
    head.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
    new DataView(head.buffer).setUint32(16, width);
    new DataView(head.buffer).setUint32(20, height);
    return head;
  }
  const isPicture = (path) => path.endsWith('.png');
  const fileOf = (path) => '/assets/' + path;
  function writeFile(m, path, bytes) {
    m.FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
    m.FS.writeFile(path, bytes);
  }

  // Fetches and decodes a group of assets; the files the game reads itself (the font's metrics)
  // go to its file system, now or, before it starts, at its start.
  const forTheGame = [];
  async function fetchAssets(list, onBytes) {
    await Promise.all(list.map(async (asset) => {
      const bytes = await fetchBytes(asset, onBytes);
      const {path} = asset;
      if (isPicture(path)) {
        const type = asset.url.split('?')[0].endsWith('.webp') ? 'image/webp' : 'image/png';
        page.images[path] = await createImageBitmap(new Blob([bytes], {type}),
          {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
      } else if (path.endsWith('.wav')) {
        await audio.decodeAudioData(bytes.slice().buffer)
          .then((buffer) => { sounds[path] = buffer; }, () => console.log('cannot decode ' + path));
      } else if (path.endsWith('.ttf')) {
        document.fonts.add(await new FontFace('Ponderosa', bytes.slice().buffer).load());
      } else if (module) {
        writeFile(module, fileOf(path), bytes);
      } else {
        forTheGame.push([fileOf(path), bytes]);
      }
    }));
  }

  // Which build a page runs, for its service worker, which keeps that build's cache while the
  // page still loads from it.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.addEventListener('message', (e) => {
      if (e.data === 'which build?' && e.ports[0]) {
        e.ports[0].postMessage({version: hooks.version, loading: !hooks.allLoaded});
      }
    });
  }

  // One game per browser profile: two tabs playing on one storage would each write from what it
  // read when it opened, and the second would undo the first's clear. The page holds the lock
  // for as long as it is open; a page that finds it taken says so and waits, and takes over
  // with the storage as the other tab left it once that tab is closed.
  const GAME_LOCK = 'robo-orchard/game';
  function takeTheGame() {
    if (!navigator.locks) return Promise.resolve();  // no Web Locks: as before, each tab plays
    return new Promise((granted) => {
      const hold = () => {
        granted();
        return new Promise(() => {});  // never settles: released when the page goes
      };
      navigator.locks.request(GAME_LOCK, {ifAvailable: true}, (lock) => {
        if (lock) return hold();
        bar.parentElement.hidden = true;
        status.textContent = 'Robo Orchard is open in another tab. It goes on here once that ' +
          'tab is closed.';
        hooks.waitingForOtherTab = true;
        navigator.locks.request(GAME_LOCK, (next) => {
          hooks.waitingForOtherTab = false;
          return hold(next);
        });
        return undefined;
      });
    });
  }

  async function start() {
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    // The site's own settings file (the build writes one that sets nothing; the service worker
    // keeps the last one seen for offline visits). None reachable is no setting: nothing leaves
    // the page.
    const settings = fetch('settings.txt', {cache: 'no-cache'})
      .then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null);
    const manifest = await (await fetch(BUILD.files || 'files.json',
      BUILD.filesIntegrity ? {integrity: BUILD.filesIntegrity} : {})).json();
    hooks.version = manifest.version;
    // Another build of the game (a benchmark's) gets every file before it starts.
    const groups = {first: [], loading: [], rest: []};
    for (const asset of manifest.assets) groups[GAME ? 'first' : asset.group].push(asset);
    const game = GAME ? {script: {url: GAME + '.js'}, wasm: {url: GAME + '.wasm'}} : manifest.game;

    const firstBytes = groups.first.reduce((n, a) => n + a.size, manifest.game.wasm.size);
    let loaded = 0;
    const progress = (n) => {
      loaded += n;
      bar.style.width = Math.min(100, 100 * loaded / firstBytes) + '%';
    };
    const [wasm] = await Promise.all([fetchBytes(game.wasm, progress),
      fetchAssets(groups.first, progress), loadScript(game.script)]);
    const settingsBytes = await settings;
    await takeTheGame();
    status.textContent = 'Starting…';
    module = await window.createRoboOrchard({
      roPage: page,
      wasmBinary: wasm.buffer,
      preRun: [(m) => {
        for (const asset of manifest.assets) {
          if (isPicture(asset.path)) writeFile(m, fileOf(asset.path), pngHead(asset.width, asset.height));
        }
        for (const [path, bytes] of forTheGame) writeFile(m, path, bytes);
        if (settingsBytes) m.FS.writeFile('/settings.txt', new Uint8Array(settingsBytes));
      }],
      print: (line) => console.log(line),
      printErr: (line) => console.log(line),
    });
    page.canvasSize = [module._ro_web_design_width(), module._ro_web_design_height()];
    layout();

    // The rest while the loading screen plays: its own pictures first, then what comes after
    // it. The game waits at each step's end for what that step needs.
    const filesIn = (step) => module._ro_web_files_in?.(step);
    const restBytes = [...groups.loading, ...groups.rest].reduce((n, a) => n + a.size, 0);
    let restLoaded = 0;
    // (A benchmark's page has no bar.)
    if (more) more.hidden = GAME !== undefined || restBytes === 0;
    const moreProgress = (n) => {
      restLoaded += n;
      if (more) more.firstElementChild.style.width = 100 * restLoaded / restBytes + '%';
    };
    filesIn(0);
    await fetchAssets(groups.loading, moreProgress);
    filesIn(1);
    await fetchAssets(groups.rest, moreProgress);
    filesIn(2);
    if (more) more.hidden = true;
    hooks.allLoaded = true;
    if (GAME) return;  // a benchmark's page: not the game to install or keep
    // The manifest (the game installed to a home screen) only now: the browser fetches its icon
    // as soon as it reads it, and the first frame on a slow network waits for every byte.
    const manifestLink = document.createElement('link');
    manifestLink.rel = 'manifest';
    manifestLink.href = 'manifest.webmanifest';
    document.head.appendChild(manifestLink);
    // The worker keeps every file once the game has them all, so that keeping them does not
    // slow the first visit's own loading.
    if ('serviceWorker' in navigator) {
      navigator.serviceWorker.register('sw.js').catch(() => {});
      navigator.serviceWorker.controller?.postMessage('loaded');
    }
  }

  function loadScript(what) {
    return new Promise((done, failed) => {
      const script = document.createElement('script');
      script.src = what.url;
      if (what.integrity) script.integrity = what.integrity;
      script.onload = done;
      script.onerror = () => failed(new Error(what.url + ' did not load'));
      document.head.appendChild(script);
    });
  }

  // A load that finds files of another build (the site was changed while it loaded) starts
  // again, once, to get the new build whole.
  const RELOADED = 'robo-orchard/reloaded';
  const session = (call) => {
    try {
      return call(sessionStorage);
    } catch (e) {
      return null;  // storage turned off: no second try
    }
  };
  hooks.started = start().then(() => session((s) => s.removeItem(RELOADED)), (e) => {
    if (session((s) => s.getItem(RELOADED)) === null && session((s) => s.setItem(RELOADED, '1')) !== null) {
      location.reload();
      return;
    }
    status.textContent = 'The game could not start: ' + e.message;
    console.log('robo-orchard: ' + e);
  });
}());
