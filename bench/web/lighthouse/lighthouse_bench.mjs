// Lighthouse 12.2.3's mobile audit of the browser build (its default: a mid-range phone on slow
// 4G, simulated, the processor 4x slower) against the machine's headless Chromium, the site
// served by tools/serve-web.mjs on 127.0.0.1. Prints the four scores, the performance metrics
// and every audit that did not pass, the median of RUNS runs for performance (each run a fresh
// browser profile).
//   cd bench/web/lighthouse && npm ci && RO_SITE=../../../build/web node lighthouse_bench.mjs [RUNS]
// Goals: performance ≥ 95, best practices 100, SEO 100. RO_LHR=FILE.json keeps the median
// run's whole report.
import {writeFileSync} from 'node:fs';
import lighthouse from 'lighthouse';
import {serve} from '../../../tools/serve-web.mjs';
import {launch} from '../../../tests/web/browser/browser.mjs';

const runs = Number(process.argv[2] || 3);
const server = await serve(process.env.RO_SITE || '../../../build/web');
const url = `http://127.0.0.1:${server.address().port}/`;
const results = [];
for (let run = 0; run < runs; ++run) {
  // Lighthouse sizes its own window (412 × 823 at 1.75 dpr) and throttles it.
  const {browser, close} = await launch(['--remote-debugging-port=0']);
  const port = Number(new URL(browser.wsEndpoint()).port);
  const {lhr} = await lighthouse(url, {port, output: 'json', logLevel: 'error',
    onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo']});
  results.push(lhr);
  await close();
}
server.close();
const score = (lhr, id) => Math.round(lhr.categories[id].score * 100);
results.sort((a, b) => score(a, 'performance') - score(b, 'performance'));
const lhr = results[Math.floor(results.length / 2)];
console.log(`Lighthouse ${lhr.lighthouseVersion}, ${lhr.configSettings.formFactor}, ` +
  `${lhr.configSettings.throttlingMethod} throttling; performance of the ${runs} runs: ` +
  results.map((r) => score(r, 'performance')).join(', '));
for (const id of ['performance', 'accessibility', 'best-practices', 'seo']) {
  console.log(`${id}: ${score(lhr, id)}`);
}
for (const id of ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
  'cumulative-layout-shift', 'speed-index', 'interactive']) {
  const audit = lhr.audits[id];
  if (audit) console.log(`  ${audit.title}: ${audit.displayValue} (score ${audit.score})`);
}
if (process.env.RO_LHR) writeFileSync(process.env.RO_LHR, JSON.stringify(lhr));
for (const [category, {auditRefs}] of Object.entries(lhr.categories)) {
  for (const ref of auditRefs) {
    const audit = lhr.audits[ref.id];
    if (ref.weight > 0 && audit.score !== null && audit.score < 1) {
      console.log(`  not passed (${category}): ${audit.title} ${audit.displayValue || ''}`);
    }
  }
}
