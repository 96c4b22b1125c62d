// The page around the WebAssembly game: downloads the wasm and every asset with a progress
// bar, decodes images, sounds and the font once, letterboxes the canvas, turns pointer, key and
// visibility events into the engine's, and keeps the bridge's banner and leaderboard. The site's
// settings.txt beside this page, when there is one, goes to the game as it stands: the game reads
// it with the desktop's settings parser. The game itself is robo-orchard.js / .wasm;
// engine/web/js/ro_web.js is its side of this page.
(function () {
  'use strict';
  // The game's script and wasm, GAME.js and GAME.wasm: robo-orchard, unless the page names
  // another build of it (the drawing benchmark's page does, with data-game).
  const GAME = document.currentScript.dataset.game || 'robo-orchard';
  const canvas = document.getElementById('game');
  const loading = document.getElementById('loading');
  const bar = document.getElementById('loaded');
  const status = document.getElementById('status');
  const turn = document.getElementById('turn');
  const banner = document.getElementById('banner');
  const board = document.getElementById('leaderboard');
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
    module: () => module,  // the game's Emscripten module, once it runs (benchmarks call it)
  };
  let module = null;

  const audio = new (window.AudioContext || window.webkitAudioContext)();
  const master = audio.createGain();
  master.connect(audio.destination);
  const sounds = {};  // path → AudioBuffer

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
      // machine with no audio device.
      if (!buffer || audio.state !== 'running') return;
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
  // pixel density; held in portrait it stays letterboxed and asks to be turned.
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
    turn.hidden = vh <= vw;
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
  function resumeAudio() {
    if (audio.state !== 'running') audio.resume();
  }
  document.addEventListener('pointerdown', (e) => {
    resumeAudio();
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

  // Downloads with progress: the files' sizes come from files.json, written by the build.
  async function download(list, onBytes) {
    return Promise.all(list.map(async (path) => {
      const response = await fetch(path);
      if (!response.ok) throw new Error(path + ': ' + response.status);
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
    }));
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
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
    // The site's own settings file, if it has one (the service worker keeps the last one seen
    // for offline visits). No file, or none reachable, is no setting: nothing leaves the page.
    const settings = fetch('settings.txt', {cache: 'no-cache'})
      .then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null);
    const manifest = await (await fetch('files.json')).json();
    const assets = manifest.assets.map((a) => a.path);
    const total = manifest.assets.reduce((n, a) => n + a.size, manifest.wasmSize);
    let loaded = 0;
    const progress = (n) => {
      loaded += n;
      bar.style.width = Math.min(100, 100 * loaded / total) + '%';
    };
    const [files, [wasm]] = await Promise.all([
      download(assets.map((p) => 'assets/' + p), progress),
      download([GAME + '.wasm'], progress),
    ]);
    const decoding = [];
    assets.forEach((path, i) => {
      const bytes = files[i];
      if (path.endsWith('.png')) {
        decoding.push(createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                        {premultiplyAlpha: 'none', colorSpaceConversion: 'none'})
          .then((image) => { page.images[path] = image; }));
      } else if (path.endsWith('.wav')) {
        decoding.push(audio.decodeAudioData(bytes.slice().buffer)
          .then((buffer) => { sounds[path] = buffer; }, () => console.log('cannot decode ' + path)));
      } else if (path.endsWith('.ttf')) {
        const face = new FontFace('Ponderosa', bytes.slice().buffer);
        decoding.push(face.load().then((f) => document.fonts.add(f)));
      }
    });
    await Promise.all(decoding);
    const settingsBytes = await settings;
    await takeTheGame();
    status.textContent = 'Starting…';
    module = await window.createRoboOrchard({
      roPage: page,
      wasmBinary: wasm.buffer,
      preRun: [(m) => {
        // The engine reads image sizes and the font's metrics from its files, as on the desktop.
        assets.forEach((path, i) => {
          const full = '/assets/' + path;
          m.FS.mkdirTree(full.substring(0, full.lastIndexOf('/')));
          m.FS.writeFile(full, files[i]);
        });
        if (settingsBytes) m.FS.writeFile('/settings.txt', new Uint8Array(settingsBytes));
      }],
      print: (line) => console.log(line),
      printErr: (line) => console.log(line),
    });
    page.canvasSize = [module._ro_web_design_width(), module._ro_web_design_height()];
    layout();
  }

  const script = document.createElement('script');
  script.src = GAME + '.js';
  script.onload = () => (hooks.started = start()).catch((e) => {
    status.textContent = 'The game could not start: ' + e.message;
    console.log('robo-orchard: ' + e);
  });
  document.head.appendChild(script);
}());
