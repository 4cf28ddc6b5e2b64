// SPDX-License-Identifier: MIT
// make bench's browser figures: the game's page against a bare page with a 640x480 canvas
// (bench/web/bare.html), side by side in the same run, each in a fresh headless Chromium:
// navigation to the start screen, start key to the first picture, script and processor time
// while the program waits, how late delays end, and what a player's first visit loads.
// Figures are min / median / max; nothing passes or fails on an absolute time.
//   node web_bench.mjs --site DIR --replay BINARY [--runs N] [--seconds S]
// (the replay gives the key presses that type a key script)
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, serve } from '../../tests/web/driver.mjs';

const options = { runs: '5', seconds: '5' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].slice(2)] = process.argv[i + 1];
const runs = Number(options.runs), seconds = Number(options.seconds);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const spread = (v, unit = ' ms', digits = 1) => v.length
  ? `min ${Math.min(...v).toFixed(digits)}${unit}  median ${median(v).toFixed(digits)}${unit}  max ${Math.max(...v).toFixed(digits)}${unit}  (${v.length} samples)`
  : 'no samples';

// The site and the bare page, served together.
const work = mkdtempSync(join(tmpdir(), 'boltramixen-web-bench-'));
for (const f of readdirSync(options.site)) copyFileSync(join(options.site, f), join(work, f));
copyFileSync(new URL('bare.html', import.meta.url), join(work, 'bare.html'));
const site = await serve(work);

// Processor time of the browser's whole process group (browser, renderer, GPU, audio), in ms.
function groupCpuMs(browser) {
  const tick = 100;  // USER_HZ on Linux
  let total = 0;
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[2]) !== browser.process.pid) continue;  // process group
      total += (Number(fields[11]) + Number(fields[12])) * 1000 / tick;
    } catch (e) { /* gone */ }
  }
  return total;
}
const scriptMs = (browser) => browser.scriptTime();
async function waiting(browser) {
  const script0 = await scriptMs(browser), cpu0 = groupCpuMs(browser), t0 = Date.now();
  await sleep(seconds * 1000);
  const wall = Date.now() - t0;
  return { script: (await scriptMs(browser)) - script0, cpu: (groupCpuMs(browser) - cpu0) / wall * 100 };
}

async function visit(page, object) {
  const browser = await launch('chromium', { width: 800, height: 640 });
  try {
    await browser.scriptTime();  // the count from here
    await browser.navigate(site.url + page);
    await browser.until(`window.${object} !== undefined`, page);
    await sleep(500);  // the fresh browser's own start-up out of the way, for both pages
    const paint = await browser.evaluate("(performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime || null");
    await browser.type(options.replay, ' ');
    await browser.until(`${object}.marks.firstPicture !== undefined`, `${page}: the first picture`);
    const marks = await browser.evaluate(`${object}.marks`);
    const r = { paint, first: marks.firstPicture - marks.start, audio: marks.audio - marks.start };
    await sleep(2500);  // start-up work done, the audio context at rest after its first wait
    if (object === 'boltramixen') {
      await browser.until("boltramixen.waiting === 'key'", 'the menu');
      r.read = await waiting(browser);
      await browser.type(options.replay, '2');
      await browser.until("boltramixen.waiting === 'key'", 'the card game');
      await browser.type(options.replay, '1');
      await browser.until("boltramixen.waiting === 'poll'", 'the key tests');
      await sleep(2500);  // past the first seconds, after which the sound rests
      r.tests = await waiting(browser);
      r.overshoots = await browser.evaluate('boltramixen.overshoots');
    } else {
      r.read = await waiting(browser);
    }
    return r;
  } finally {
    await browser.close();
  }
}

// A player's first visit, as the page is played: from its start to the service worker's cache.
async function firstVisitRequests() {
  const own = await serve(options.site);
  const browser = await launch('chromium', { width: 800, height: 640 });
  try {
    await browser.navigate(own.url);
    await browser.until("document.getElementById('start').textContent.startsWith('Press')", 'the start screen');
    await browser.type(options.replay, ' ');
    await browser.until('navigator.serviceWorker.controller !== null', 'the service worker');
    await sleep(1000);
    return own.requests;
  } finally {
    await browser.close();
    own.close();
  }
}
const firstVisit = await firstVisitRequests();

const game = [], bare = [];
for (let i = 0; i < runs; ++i) {
  bare.push(await visit('bare.html', 'floor'));
  game.push(await visit('index.html?test=1', 'boltramixen'));  // the page's figures are its test hooks
}
const pick = (list, f) => list.map(f).filter((v) => v !== null && v !== undefined);
console.log('browser: headless Chromium, each visit in a fresh browser');
console.log(`  navigation to the start screen (first paint): game ${spread(pick(game, (r) => r.paint))}`);
console.log(`                                                bare ${spread(pick(bare, (r) => r.paint))}`);
const gameFirst = pick(game, (r) => r.first), bareFirst = pick(bare, (r) => r.first);
console.log(`  start key to the first picture shown:         game ${spread(gameFirst)}`);
console.log(`                                                bare ${spread(bareFirst)}`);
console.log(`    of which starting the sound: game ${spread(pick(game, (r) => r.audio))}`);
console.log(`                                 bare ${spread(pick(bare, (r) => r.audio))}`);
console.log(`    then to the picture: game ${spread(pick(game, (r) => r.first - r.audio))}`);
console.log(`                         bare ${spread(pick(bare, (r) => r.first - r.audio))}`);
console.log(`    ratio of medians ${(median(gameFirst) / median(bareFirst)).toFixed(2)} (target at most 1.15)`);
console.log(`  waiting ${seconds} s in a key read: script ${spread(pick(game, (r) => r.read.script))}`);
console.log(`                          processor ${spread(pick(game, (r) => r.read.cpu), ' % of a core', 2)}`);
console.log(`    bare page idle:       processor ${spread(pick(bare, (r) => r.read.cpu), ' % of a core', 2)}`);
console.log(`  the card game's key tests (from 2.5 s on): script ${spread(pick(game, (r) => r.tests.script))}`);
console.log(`                          processor ${spread(pick(game, (r) => r.tests.cpu), ' % of a core', 2)} (target under 2 %)`);
console.log(`  delays ending late: ${spread(game.flatMap((r) => r.overshoots), ' ms', 2)}`);
// What a player's first visit loads: every file the page, the browser and the service worker
// asked the server for (each once), but the install icons of the manifest.
const install = ['/icon-192.png', '/icon-512.png'];
const loaded = [...new Set(firstVisit.map(({ path }) => (path === '/' ? '/index.html' : path)))]
  .filter((p) => !install.includes(p));
let raw = 0, gz = 0;
for (const p of loaded) {
  const data = readFileSync(join(options.site, p));
  raw += statSync(join(options.site, p)).size;
  gz += gzipSync(data, { level: 9 }).length;
}
console.log(`  the first visit's files (${loaded.map((p) => p.slice(1)).join(', ')}): ${(raw / 1000).toFixed(1)} KB, ${(gz / 1000).toFixed(1)} KB gzip-compressed (target at most 60 KB gzip)`);
site.close();
rmSync(work, { recursive: true, force: true });
process.exit(0);
