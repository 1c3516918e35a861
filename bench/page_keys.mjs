// Keystroke latency of the page on the browser test's 1 MiB text with
// escapes (tests/web/keystrokes.mjs), in headless Chromium: pages from
// folders given as NAME:DIR (built pages, such as build/wasm/web and an older
// build of it) and a bare text area with the same text, in interleaved rounds
// whose order turns each round. For each, the median of 50 keys typed at the
// end, from keydown to the frame after the page's output, and the page's own
// encoding and rendering.
//   node bench/page_keys.mjs ROUNDS NAME:DIR [NAME:DIR ...]
import puppeteer from '../tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { fillBigText, showBareTextArea, timeKeystrokes } from '../tests/web/keystrokes.mjs';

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

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

async function time(kind) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  if (kind === 'bare') {
    await showBareTextArea(page);
    await fillBigText(page);
  } else {
    await page.goto(pages[kind]);
    await page.waitForSelector('#output[data-ready="1"]');
    await fillBigText(page);
    await page.waitForFunction(() => document.getElementById('output').dataset.busy === '0', { timeout: 120000 });
  }
  const times = await timeKeystrokes(page);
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
