#!/usr/bin/env node
// Lays out the static folder a web server serves: the page, the game's script and wasm, every
// asset at its own path, files.json (what the loader fetches, in which order, with sizes for its
// progress bar), the site's settings.txt and the service worker.
//
// Every file a load fetches but index.html has its content's hash in its URL ("game.js?v=…")
// and is fetched with that hash's integrity, so a page runs the files of one build or none:
// index.html names the build's files, and a file of another build does not pass. The service
// worker keeps one cache a build, named by the build's version (a hash of every file).
//
// The pictures the page fetches are lossless WebP copies (cwebp -lossless -exact), a third
// smaller than the PNGs and the very same pixels; the game's file system gets each PNG's head,
// where it reads the size, before the picture itself has arrived.
//
//   node web/site.mjs --page web/page --assets assets --game DIR --site-files FILE.js --out DIR
//                     [--settings FILE] [--cwebp PATH]
// DIR (--game) holds robo-orchard.js and .wasm; FILE.js is site-files.js, which prints the
// files the page must fetch first (web/app/site_files_main.cpp).
import {execFileSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync}
  from 'node:fs';
import {tmpdir} from 'node:os';
import {join, relative} from 'node:path';
import {parseArgs} from 'node:util';

const {values: opt} = parseArgs({options: {
  page: {type: 'string'}, assets: {type: 'string'}, game: {type: 'string'},
  'site-files': {type: 'string'}, out: {type: 'string'}, settings: {type: 'string'},
  cwebp: {type: 'string', default: 'cwebp'},
}});
for (const name of ['page', 'assets', 'game', 'site-files', 'out']) {
  if (!opt[name]) throw new Error(`--${name} is missing`);
}

const out = opt.out;
rmSync(out, {recursive: true, force: true});
mkdirSync(out, {recursive: true});

const sha256 = (bytes) => createHash('sha256').update(bytes);
// The URL a load fetches a file of the site by, and the integrity it checks.
function versioned(path, bytes) {
  return {url: `${path}?v=${sha256(bytes).digest('hex').slice(0, 12)}`,
    integrity: 'sha256-' + sha256(bytes).digest('base64')};
}
function walk(folder) {
  return readdirSync(folder, {withFileTypes: true}).flatMap((e) =>
    (e.isDirectory() ? walk(join(folder, e.name)) : [join(folder, e.name)]));
}

// The page's own files, and the game.
const pageFiles = readdirSync(opt.page).filter((n) => !['index.html', 'sw.js'].includes(n));
for (const name of pageFiles) cpSync(join(opt.page, name), join(out, name));
for (const name of ['robo-orchard.js', 'robo-orchard.wasm']) cpSync(join(opt.game, name), join(out, name));
cpSync(opt.assets, join(out, 'assets'), {recursive: true});
// The operator's settings, or the build's own, which sets nothing: the page always finds one.
if (opt.settings) {
  cpSync(opt.settings, join(out, 'settings.txt'));
} else {
  writeFileSync(join(out, 'settings.txt'),
    '# The site\'s settings, in the desktop\'s --settings format: for example\n' +
    '#   leaderboard-url = https://scores.example.org\n' +
    '#   player-name = Robo Ace\n' +
    '# This one sets nothing: nothing leaves the page.\n');
}

// Which files come first, from the game's own lists.
const groupOf = new Map();
for (const line of execFileSync(process.execPath, [opt['site-files']], {encoding: 'utf8'})
  .split('\n').filter(Boolean)) {
  const [group, path] = line.split(' ');
  groupOf.set(path, group);
}

// Only what the game reads is fetched; the licences are served but not fetched.
const webpFolder = mkdtempSync(join(tmpdir(), 'ro-site-'));
const assets = [];
for (const file of walk(opt.assets).sort()) {
  const path = relative(opt.assets, file).split('\\').join('/');
  if (!/\.(png|wav|ttf|metrics)$/.test(path)) continue;
  const bytes = readFileSync(file);
  const entry = {path, group: groupOf.get(path) || 'rest'};
  let served = bytes, servedPath = 'assets/' + path;
  if (path.endsWith('.png')) {
    entry.width = bytes.readUInt32BE(16);
    entry.height = bytes.readUInt32BE(20);
    const webp = join(webpFolder, path.replaceAll('/', '_') + '.webp');
    execFileSync(opt.cwebp, ['-quiet', '-lossless', '-exact', '-z', '9', file, '-o', webp]);
    const copy = readFileSync(webp);
    // A WebP that is no smaller is not worth the format.
    if (copy.length < bytes.length) {
      served = copy;
      servedPath = 'assets/' + path.replace(/\.png$/, '.webp');
      writeFileSync(join(out, servedPath), copy);
    }
  }
  Object.assign(entry, versioned(servedPath, served), {size: served.length});
  assets.push(entry);
}
rmSync(webpFolder, {recursive: true, force: true});
for (const group of ['first', 'loading']) {
  for (const [path, g] of groupOf) {
    if (g === group && !assets.some((a) => a.path === path)) throw new Error(`${path} is not an asset`);
  }
}

const wasm = readFileSync(join(out, 'robo-orchard.wasm'));
const game = {
  script: versioned('robo-orchard.js', readFileSync(join(out, 'robo-orchard.js'))),
  wasm: {...versioned('robo-orchard.wasm', wasm), size: wasm.length},
};
const order = {first: 0, loading: 1, rest: 2};
assets.sort((a, b) => order[a.group] - order[b.group] || a.path.localeCompare(b.path));

// The version: every file of the site, by its hash.
const digest = sha256('');
for (const file of walk(out).sort()) {
  digest.update(relative(out, file) + ' ' + sha256(readFileSync(file)).digest('hex') + '\n');
}
for (const name of ['index.html', 'sw.js']) digest.update(readFileSync(join(opt.page, name)));
const version = digest.digest('hex').slice(0, 16);

const filesJson = JSON.stringify({version, game, assets}, null, 1) + '\n';
writeFileSync(join(out, 'files.json'), filesJson);
const files = versioned('files.json', filesJson);
const style = versioned('style.css', readFileSync(join(out, 'style.css')));
const loader = versioned('game.js', readFileSync(join(out, 'game.js')));

// index.html names this build's files, and has the browser fetch the first frame's own as soon
// as it has read the page. (A script's preload must carry the script's integrity; Chromium
// ignores a fetch's, with a console warning, and the fetch that takes the bytes checks them.)
const preload = (what, as) => `<link rel="preload" href="${what.url}" as="${as}"` +
  (as === 'fetch' ? ' crossorigin>' : ` integrity="${what.integrity}">`);
const preloads = [preload(files, 'fetch'), preload(game.script, 'script'),
  preload(game.wasm, 'fetch'), ...assets.filter((a) => a.group === 'first').map((a) => preload(a, 'fetch'))];
let index = readFileSync(join(opt.page, 'index.html'), 'utf8');
const replace = (from, to) => {
  if (!index.includes(from)) throw new Error(`index.html has no ${from}`);
  index = index.replace(from, to);
};
replace('<link rel="stylesheet" href="style.css">',
  `<link rel="stylesheet" href="${style.url}" integrity="${style.integrity}">\n${preloads.join('\n')}`);
replace('<script src="game.js"></script>',
  `<script src="${loader.url}" integrity="${loader.integrity}" data-version="${version}" ` +
  `data-files="${files.url}" data-files-integrity="${files.integrity}"></script>`);
writeFileSync(join(out, 'index.html'), index);

// The worker's cache: every file a load fetches, and the manifest and icons of an installed
// game; the settings are the operator's and are kept apart.
const cached = [['./', null], ['index.html', null], [loader.url, loader.integrity],
  [style.url, style.integrity], [files.url, files.integrity],
  [game.script.url, game.script.integrity], [game.wasm.url, game.wasm.integrity],
  ...assets.map((a) => [a.url, a.integrity]),
  ...pageFiles.filter((n) => /\.(png|webmanifest)$/.test(n)).map((n) => [n, null])];
const worker = readFileSync(join(opt.page, 'sw.js'), 'utf8')
  .replace('@VERSION@', version).replace('@FILES@', JSON.stringify(cached, null, 1));
writeFileSync(join(out, 'sw.js'), worker);
console.log(`site ${out}: version ${version}`);
