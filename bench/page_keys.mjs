// Keystroke latency of the page on a 1 MiB text with escapes, in headless
// Chromium: pages from folders given as NAME:DIR (built pages, such as
// build/wasm/web and an older build of it) and a bare text area with the same
// text, in interleaved rounds whose order turns each round. For each, the
// median of 50 keys typed at the end, from keydown to the frame after the
// page's output, and the page's own encoding and rendering.
//   node bench/page_keys.mjs ROUNDS NAME:DIR [NAME:DIR ...]
import puppeteer from '../tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [roundsArg, ...folders] = process.argv.slice(2);
const rounds = Number(roundsArg);
if (!(rounds > 0) || folders.length === 0) {
  console.error('usage: node bench/page_keys.mjs ROUNDS NAME:DIR [NAME:DIR ...]');
  process.exit(2);
}
const pages = Object.fromEntries(folders.map((f) => {
  const colon = f.indexOf(':');
  return [f.slice(0, colon), pathToFileURL(path.resolve(f.slice(colon + 1), 'index.html')).href];
}));
const kinds = [...Object.keys(pages), 'bare'];
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-gpu'] });

// The browser test's text: prose with escapes of every form and a few
// characters from U+0080, lines of about 72 characters.
function fill(page) {
  return page.evaluate(() => {
    const words = ['the', 'quick', 'caf\u00e9', 'escape', 'bytes', 'line', 'of', 'text', 'na\u00efve', 'and', 'a',
      'Unicode', 'quillo', 'writes', 'UTF-8', 'pair', 'code', 'point', 'every', 'other'];
    const escapes = ['\\u263A', '\\u00e9', '&#8364;', '&#x20AC;', '\\u{1F600}', 'U+00FC', '&#21512;', '\\x{5D0}',
      '\\ud83d\\ude00', '&#x5408;'];
    let seed = 12345;
    const next = (n) => { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return seed % n; };
    const parts = [];
    let size = 0, line = 0;
    while (size < 1048576) {
      const piece = next(6) === 0 ? escapes[next(escapes.length)] : words[next(words.length)];
      parts.push(piece);
      size += piece.length + 1;
      line += piece.length + 1;
      if (line > 72) { parts.push('\n'); line = 0; } else parts.push(' ');
    }
    const area = document.getElementById('text');
    area.value = parts.join('').slice(0, 1048576);
    area.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

async function time(kind) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  if (kind === 'bare') {
    await page.setContent('<textarea id="text" rows="8" style="width:100%"></textarea><script>' +
      "document.getElementById('text').addEventListener('input', () => requestAnimationFrame(() => " +
      "document.dispatchEvent(new CustomEvent('quillo-update', { detail: { ms: 0 } }))));</script>");
    await fill(page);
  } else {
    await page.goto(pages[kind]);
    await page.waitForSelector('#output[data-ready="1"]');
    await fill(page);
    await page.waitForFunction(() => document.getElementById('output').dataset.busy === '0', { timeout: 120000 });
  }
  await page.evaluate(() => {
    const area = document.getElementById('text');
    area.focus();
    area.setSelectionRange(area.value.length, area.value.length);
    window.keyTimes = [];
    area.addEventListener('keydown', () => { window.keyDown = performance.now(); }, true);
    document.addEventListener('quillo-update', (e) => {
      const handler = e.detail.ms;
      requestAnimationFrame(() => window.keyTimes.push({ total: performance.now() - window.keyDown, handler }));
    });
  });
  const keys = 'quillo \\u263A &#233; ';
  for (let i = 0; i < 50; i++) {
    await page.keyboard.type(keys[i % keys.length]);
    await page.waitForFunction((n) => window.keyTimes.length >= n, { timeout: 60000 }, i + 1);
  }
  const times = await page.evaluate(() => window.keyTimes);
  await page.close();
  return { total: median(times.map((t) => t.total)), handler: median(times.map((t) => t.handler)) };
}

const results = Object.fromEntries(kinds.map((k) => [k, []]));
for (let r = 0; r < rounds; r++) {
  for (const k of r % 2 ? [...kinds].reverse() : kinds) results[k].push(await time(k));
  console.log(`round ${r + 1}: ` + kinds.map((k) => `${k} ${results[k][r].total.toFixed(1)} ms ` +
    `(${results[k][r].handler.toFixed(1)} ms encoding and rendering)`).join(', ') +
    `; load average ${os.loadavg()[0].toFixed(2)}`);
}
for (const k of kinds) {
  console.log(`${k}: median of the rounds' medians, keydown to frame ${median(results[k].map((x) => x.total)).toFixed(1)} ` +
    `ms, encoding and rendering ${median(results[k].map((x) => x.handler)).toFixed(1)} ms`);
}
const [first, ...others] = Object.keys(pages);
for (const k of others) {
  const ratios = results[k].map((x, i) => x.total / results[first][i].total);
  console.log(`${k} / ${first} per round: ${ratios.map((x) => x.toFixed(2)).join(' ')}; median ${median(ratios).toFixed(2)}`);
}
await browser.close();
