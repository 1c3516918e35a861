// Browser tests of quillo's web page: headless Chromium (puppeteer-core)
// opens a copy of the built page folder from file:// and drives it like a
// user; every output is compared with what the native quillo prints.
//
//   node tests/web/browser_test.mjs --page build/wasm/web --quillo build/default/quillo \
//        --artifacts build/web-artifacts
//
// Prints one line per check, then "N passed, N failed"; exits non-zero on a failure.
import puppeteer from 'puppeteer-core';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { decodePng, pictureContent } from './png.mjs';
import { fillBigText, showBareTextArea, timeKeystrokes } from './keystrokes.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));

function parseArguments(argv) {
  const options = { chromium: '/usr/bin/chromium' };
  for (let i = 0; i < argv.length; i++) {
    const name = argv[i].replace(/^--/, '');
    if (!['page', 'quillo', 'artifacts', 'chromium'].includes(name) || i + 1 >= argv.length) {
      throw new Error(`usage: browser_test.mjs --page DIR --quillo BINARY --artifacts DIR [--chromium PATH]` +
        ` (bad argument ${argv[i]})`);
    }
    options[name] = path.resolve(argv[++i]);
  }
  for (const needed of ['page', 'quillo', 'artifacts']) {
    if (!options[needed]) throw new Error(`--${needed} is missing`);
  }
  return options;
}

const opts = parseArguments(process.argv.slice(2));
fs.mkdirSync(opts.artifacts, { recursive: true });
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quillo-web-'));

/* ---- Reporting. ---- */

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) {
    passed++;
    console.log(`ok   ${name}`);
  } else {
    failed++;
    console.log(`FAIL ${name}${detail ? ': ' + detail : ''}`);
  }
  return ok;
}
function note(text) { console.log(`     ${text}`); }
const shorten = (s, n = 160) => (s.length > n ? s.slice(0, n) + `... (${s.length} chars)` : s);

/* ---- The native program and the bytes of texts. ---- */

function quillo(args, cwd = work) {
  const run = spawnSync(opts.quillo, args, { cwd, maxBuffer: 1 << 30 });
  if (run.error) throw run.error;
  return { code: run.status, out: run.stdout, err: run.stderr };
}
const hexed = (bytes) => Array.from(bytes, (b) => b.toString(16).toUpperCase().padStart(2, '0') + ' ').join('');

// The bytes the page takes for a typed text: a character up to U+00FF is that
// byte, one above it the escape \u{...} of its code point (when `escaping`,
// its UTF-8); with charset=utf8 each character is its UTF-8.
function typedBytes(text, utf8 = false, escaping = false) {
  if (utf8) return Buffer.from(text, 'utf8');
  const parts = [];
  for (const ch of text) {
    const cp = ch.codePointAt(0);
    parts.push(cp <= 0xFF ? Buffer.from([cp]) : escaping ? Buffer.from(ch, 'utf8')
      : Buffer.from(`\\u{${cp.toString(16).toUpperCase()}}`, 'latin1'));
  }
  return Buffer.concat(parts);
}

// The escape of a code point in a form of escape=, written plainly.
function escapeOf(form, cp) {
  const hex = cp.toString(16);
  switch (form) {
    case 'json':
      if (cp > 0xFFFF) return escapeOf(form, 0xD800 + ((cp - 0x10000) >> 10)) + escapeOf(form, 0xDC00 + (cp & 0x3FF));
      return '\\u' + hex.padStart(4, '0');
    case 'braced': return `\\u{${hex}}`;
    case 'html': return `&#x${hex};`;
    case 'decimal': return `&#${cp};`;
    case 'unicode': return cp > 0xFFFF ? `U+{${hex.toUpperCase()}}` : 'U+' + hex.toUpperCase().padStart(4, '0');
  }
  throw new Error(`no form ${form}`);
}

// UTF-8 as quillo writes any code point: up to six bytes, surrogates too.
function utf8Of(cp) {
  if (cp < 0x80) return [cp];
  const lengths = [[0x800, 2], [0x10000, 3], [0x200000, 4], [0x4000000, 5], [0x80000000, 6]];
  const n = lengths.find(([limit]) => cp < limit)[1];
  const bytes = [];
  let v = cp;
  for (let i = n - 1; i > 0; i--) { bytes[i] = 0x80 | (v & 63); v = Math.floor(v / 64); }
  bytes[0] = ((0xFF00 >> n) & 0xFF) | v;
  return bytes;
}

function writeFile(name, bytes) {
  const where = path.join(work, name);
  fs.writeFileSync(where, bytes);
  return where;
}

/* ---- The browser. ---- */

// The page runs from a copy of its folder: it must need nothing else.
const pageCopy = path.join(work, 'web');
fs.cpSync(opts.page, pageCopy, { recursive: true });
const pageUrl = pathToFileURL(path.join(pageCopy, 'index.html')).href;
const folderUrl = pathToFileURL(pageCopy).href + '/';
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads);

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillo-chromium-'));
const browser = await puppeteer.launch({
  executablePath: opts.chromium,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`],
});
const browserSession = await browser.target().createCDPSession();
await browserSession.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads,
  eventsEnabled: true });

const DESKTOP = { width: 1280, height: 800 };
const PHONE = { width: 375, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const pageErrors = [];
const outsideRequests = [];

async function openPage(hash = '', viewport = DESKTOP) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (e) => pageErrors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') pageErrors.push(m.text()); });
  page.on('request', (r) => {
    const url = r.url();
    if (!url.startsWith(folderUrl) && !url.startsWith('data:') && !url.startsWith('blob:')) outsideRequests.push(url);
  });
  await page.goto(pageUrl + hash);
  await page.waitForSelector('#output[data-ready="1"]', { timeout: 60000 });
  await settled(page);
  return page;
}

// Waits until no update is due and no file is being read.
async function settled(page) {
  await page.waitForFunction(() => document.getElementById('output').dataset.busy === '0', { timeout: 120000 });
}

async function setControls(page, { hex, join, lines, utf8, escape }) {
  // The direction first: surrogates=join takes no clicks while escaping.
  if (escape !== undefined) await page.select('#direction', escape);
  for (const [id, want] of [['opt-hex', hex], ['opt-join', join], ['opt-utf8', utf8]]) {
    if (want === undefined) continue;
    if (await page.$eval(`#${id}`, (e) => e.checked) !== want) await page.click(`#${id}`);
  }
  if (lines) {
    const id = lines === 'as-is' ? '#lines-as-is' : '#lines-file';
    if (!(await page.$eval(id, (e) => e.checked))) await page.click(id);
  }
  await settled(page);
}

// Types the text into the emptied text area (or sets it, for texts with
// characters a key cannot type).
async function enterText(page, text) {
  await page.focus('#text');
  await page.$eval('#text', (e) => e.select());
  await page.keyboard.press('Backspace');
  if (/[\x00-\x1F]/.test(text) || text.length > 400) {
    await page.$eval('#text', (e, t) => {
      e.value = t;
      e.dispatchEvent(new Event('input', { bubbles: true }));
    }, text);
  } else {
    await page.keyboard.type(text);
  }
  await settled(page);
  return page.$eval('#text', (e) => e.value);
}

const readHex = (page) => page.$eval('#hex', (e) => e.textContent);
const readUtf8 = (page) => page.$eval('#utf8', (e) => e.textContent);
const readError = (page) => page.$eval('#error', (e) => e.textContent);

// Every mark's escape: its code point and the bytes tied to it in both views.
async function ties(page) {
  return page.$$eval('#marks .mark', (marks) => marks.map((m) => {
    const k = m.dataset.e;
    const hex = document.getElementById(m.getAttribute('aria-describedby') || '');
    return {
      k, cp: Number(m.dataset.cp), hex: hex ? hex.textContent : null, shown: m.textContent,
      inHex: !!document.querySelector(`#hex [data-e="${k}"]`), inText: !!document.querySelector(`#utf8 [data-e="${k}"]`),
    };
  }));
}

// Each mark tied to its bytes in both views: decoding, the UTF-8 of its code
// point; escaping (`form`), the escape of its character, which it shows.
function checkTies(name, list, form = 'none') {
  const bytesOf = (cp) => (form === 'none' ? utf8Of(cp) : Buffer.from(escapeOf(form, cp), 'latin1'));
  const wrong = list.filter((t) => !t.inHex || !t.inText || t.hex !== hexed(bytesOf(t.cp)) ||
    (form !== 'none' && t.shown !== String.fromCodePoint(t.cp)));
  check(`${name}: each of ${list.length} marks is tied to the ${form === 'none' ? 'UTF-8 bytes of its code point' :
    'escape of its character'}`, wrong.length === 0, JSON.stringify(wrong.slice(0, 3)));
}

// Runs `trigger` (a click on Save or a key) and returns the downloaded bytes.
async function download(trigger) {
  const finished = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no download within 60 s')), 60000);
    const listener = (e) => {
      if (e.state === 'completed' || e.state === 'canceled') {
        browserSession.off('Browser.downloadProgress', listener);
        clearTimeout(timer);
        if (e.state === 'completed') resolve(e.guid); else reject(new Error('download canceled'));
      }
    };
    browserSession.on('Browser.downloadProgress', listener);
  });
  await trigger();
  const guid = await finished;
  const file = path.join(downloads, guid);
  const bytes = fs.readFileSync(file);
  fs.unlinkSync(file);
  return bytes;
}
const save = (page) => download(() => page.click('#save'));

async function chooseFile(page, file) {
  const input = await page.$('#file');
  await input.uploadFile(file);
  await page.waitForFunction((name) => {
    const s = document.getElementById('status').textContent;
    return s.indexOf(name) >= 0 || document.getElementById('error').textContent.indexOf(name) >= 0;
  }, { timeout: 120000 }, path.basename(file));
  await settled(page);
}

const sameBytes = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
function bytesDetail(got, want) {
  const g = Buffer.from(got), w = Buffer.from(want);
  let i = 0;
  while (i < g.length && i < w.length && g[i] === w[i]) i++;
  return `${g.length} bytes against ${w.length}, first difference at ${i}: ` +
    `${hexed(g.subarray(i, i + 8))}| ${hexed(w.subarray(i, i + 8))}`;
}

/* ---- 1. The shared end-to-end table. ---- */

async function tableCases() {
  const exported = spawnSync('python3', [path.join(HERE, 'export_cases.py'), '--files-dir', path.join(work, 'cases')],
    { maxBuffer: 1 << 26 });
  if (!check('the end-to-end table exports', exported.status === 0, String(exported.stderr))) return;
  const table = JSON.parse(exported.stdout);
  check('the table holds text cases and file cases for the page', table.texts.length > 0 && table.files.length > 0);
  for (const s of table.skipped) note(`not for the page: "${s.name}" (${s.reason})`);

  const page = await openPage();
  for (const c of table.texts) {
    const native = quillo(['-q', '-h', ...c.args]);
    check(`table "${c.name}": quillo -q -h gives the table's bytes`, native.code === 0 &&
      native.out.toString('latin1') === c.expected_hex, shorten(native.out.toString('latin1')));
    await setControls(page, { hex: c.hex, join: c.join, lines: c.lines, utf8: c.utf8, escape: c.escape });
    const typed = await enterText(page, c.text);
    check(`table "${c.name}": the text is in the text area`, typed === c.text, JSON.stringify(typed));
    for (const hex of [c.hex, !c.hex]) {
      if (hex !== c.hex) await setControls(page, { hex });
      const shown = await readHex(page);
      check(`table "${c.name}" (hex ${hex ? 'on' : 'off'}): the page's hex is quillo's`,
        shown === native.out.toString('latin1'), `page ${shorten(shown)} quillo ${shorten(native.out.toString('latin1'))}`);
    }
    const raw = quillo(['-q', ...c.args.filter((a) => !['-h', '--hex', '/h'].includes(a.toLowerCase()))]).out;
    if (!raw.some((b) => b < 0x20 || b === 0x7F)) {
      const text = await readUtf8(page);
      check(`table "${c.name}": the UTF-8 view is quillo's output as text`, text === raw.toString('utf8'),
        `${JSON.stringify(text)} against ${JSON.stringify(raw.toString('utf8'))}`);
    }
    checkTies(`table "${c.name}"`, await ties(page), c.escape);
  }

  for (const c of table.files) {
    const file = path.join(c.folder, c.file);
    const expected = fs.readFileSync(c.expected_file);
    const native = quillo(['-q', ...c.args], c.folder);
    check(`table "${c.name}": quillo -q gives the table's bytes`, native.code === 0 && sameBytes(native.out, expected),
      bytesDetail(native.out, expected));
    await setControls(page, { hex: c.hex, join: c.join, lines: c.lines, utf8: c.utf8, escape: c.escape });
    await chooseFile(page, file);
    if (fs.statSync(file).size === 0) {
      const error = await readError(page);
      check(`table "${c.name}": the page says the file is empty and encodes nothing`,
        /empty/.test(error) && /nothing was encoded/.test(error) && (await readHex(page)) === '' &&
        (await page.$eval('#save', (e) => e.disabled)) && native.out.length === 0, error);
      continue;
    }
    const saved = await save(page);
    check(`table "${c.name}": the saved file is quillo's output (${saved.length} bytes)`, sameBytes(saved, native.out),
      bytesDetail(saved, native.out));
    if (expected.length <= 4096) {
      const hexNative = quillo(['-q', '-h', ...c.args], c.folder).out.toString('latin1');
      check(`table "${c.name}": the page's hex is quillo -h's`, (await readHex(page)) === hexNative,
        shorten(await readHex(page)));
      checkTies(`table "${c.name}"`, await ties(page), c.escape);
    } else {
      const shownHex = await readHex(page);
      check(`table "${c.name}": only a window of a large output is shown, from its start`,
        shownHex.length < expected.length / 10 && hexed(native.out.subarray(0, 64)).startsWith(shownHex.slice(0, 192)) &&
        !(await page.$eval('#window-note', (e) => e.hidden)), `${shownHex.length} hex characters in the page`);
    }
  }
  await page.close();
}

/* ---- 2. A dropped file, saved. ---- */

async function droppedFile() {
  const bytes = Buffer.concat([
    Buffer.from('caf\\u00e9 \\u263A-\\u{1F600} &#x5408;&#21512; U+{41}\\x{5D0} \\ud83d\\ude00\r\n', 'latin1'),
    Buffer.from(Array.from({ length: 128 }, (_, i) => 0x80 + i)),
    Buffer.from('\rafter a lone CR\nafter a lone LF\r\n\r\r\n\n\tU+263A &#233;', 'latin1'),
    Buffer.from([0]),
    Buffer.from('after the NUL \\u263A\n', 'latin1'),
  ]);
  const file = writeFile('dropped.bin', bytes);
  const page = await openPage();
  await page.evaluate((content) => {
    const dropped = new File([new Uint8Array(content)], 'dropped.bin', { type: 'application/octet-stream' });
    const transfer = new DataTransfer();
    transfer.items.add(dropped);
    const target = document.getElementById('marks');
    for (const type of ['dragenter', 'dragover', 'drop']) {
      target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
    }
  }, Array.from(bytes));
  await page.waitForFunction(() => document.getElementById('status').textContent.indexOf('dropped.bin') >= 0);
  await settled(page);
  const runs = [
    [{ lines: 'file', hex: false, join: false }, ['-q', '@dropped.bin']],
    [{ lines: 'as-is', hex: false, join: false }, ['-q', 'input=stream', '@dropped.bin']],
    [{ lines: 'as-is', hex: true, join: true }, ['-q', '-h', 'surrogates=join', 'input=stream', '@dropped.bin']],
    [{ lines: 'file', hex: true, join: true }, ['-q', '-h', 'surrogates=join', '@dropped.bin']],
  ];
  for (const [controls, args] of runs) {
    await setControls(page, controls);
    const saved = await save(page);
    const native = quillo(args);
    check(`dropped file (${args.slice(1).join(' ')}): saved bytes are quillo's, ${saved.length} bytes`,
      native.code === 0 && sameBytes(saved, native.out), bytesDetail(saved, native.out));
    const hexNative = quillo(['-h', ...args]).out.toString('latin1');
    check(`dropped file (${args.slice(1).join(' ')}): the page's hex is quillo -h's`,
      (await readHex(page)) === hexNative, shorten(await readHex(page)));
  }
  checkTies('dropped file', await ties(page));
  await page.close();
}

/* ---- 3. The link. ---- */

async function link() {
  const text = 'Caf\u00e9 \\u263A & 100% + U+{1F600} \u2603 (\u00e9) \\ud83d\\ude00 &#x5408;\nline 2 #not-a-hash ' +
    "'q' \ud834\udd1e";
  const hash = '#text=' + encodeURIComponent(text) + '&hex=1&join=1&lines=as-is';
  const page = await openPage(hash);
  const state = await page.evaluate(() => ({
    text: document.getElementById('text').value,
    hex: document.getElementById('opt-hex').checked,
    join: document.getElementById('opt-join').checked,
    asIs: document.getElementById('lines-as-is').checked,
  }));
  check('link: the fragment fills the text area', state.text === text, JSON.stringify(state.text));
  check('link: the fragment sets hex, join and the lines choice', state.hex && state.join && state.asIs,
    JSON.stringify(state));
  const native = quillo(['-q', '-h', 'surrogates=join', 'input=stream', '@' + path.basename(writeFile('link.txt',
    typedBytes(text)))]);
  check('link: the result is quillo\'s for the text\'s bytes', (await readHex(page)) === native.out.toString('latin1'),
    shorten(await readHex(page)));

  // A link as a browser writes one, with only what must be percent-encoded.
  const plain = "na\u00efve \\u263A 'quoted' (U+{1F600}) \u2603 \\x{5D0}";
  const written = new URL(pageUrl + '#text=' + plain).hash;
  check('link: the written link holds percent-encoded UTF-8', /%C3%AF/.test(written) && /%E2%98%83/.test(written),
    written);
  const page2 = await openPage(written);
  check('link: a link as a browser writes it fills the text area',
    (await page2.$eval('#text', (e) => e.value)) === plain, await page2.$eval('#text', (e) => e.value));
  const native2 = quillo(['-q', '-h', '@' + path.basename(writeFile('link2.txt', typedBytes(plain)))]);
  check('link: its result is quillo @file\'s (the lines mode by default)',
    (await readHex(page2)) === native2.out.toString('latin1'), shorten(await readHex(page2)));

  // Typing keeps the fragment up to date without new history entries.
  const historyBefore = await page2.evaluate(() => history.length);
  await page2.focus('#text');
  await page2.keyboard.press('End');
  await page2.keyboard.type(' \\u{41}&#9731;\u00e9');
  await settled(page2);
  const after = await page2.evaluate(() => ({ value: document.getElementById('text').value, hash: location.hash,
    length: history.length }));
  const carried = decodeURIComponent((after.hash.match(/[#&]text=([^&]*)/) || [])[1] || '');
  check('link: typing updates the fragment', carried === after.value && after.value.endsWith('&#9731;\u00e9'),
    shorten(after.hash));
  check('link: typing adds no history entry', after.length === historyBefore, `${historyBefore} -> ${after.length}`);
  await setControls(page2, { hex: true });
  const optionsHash = await page2.evaluate(() => location.hash);
  check('link: the fragment carries a changed option', /&hex=1/.test(optionsHash), optionsHash);
  const page3 = await openPage(optionsHash);
  check('link: the updated link opens the same text and options',
    (await page3.$eval('#text', (e) => e.value)) === after.value && (await page3.$eval('#opt-hex', (e) => e.checked)));
  // charset=utf8 in the link, in the command line's words: typed characters
  // go in as their UTF-8, no longer as escapes, and the page says so.
  const utf8Text = 'Zo\u00eb \\u00e9 \u5408 \ud83d\ude00 &#x263A;';
  const page4 = await openPage('#text=' + encodeURIComponent(utf8Text) + '&charset=UTF-8&lines=as-is');
  check('link: charset=UTF-8 checks charset=utf8', await page4.$eval('#opt-utf8', (e) => e.checked));
  const rule = await page4.$eval('#bytes-rule', (e) => e.textContent);
  check('link: the page says that typed characters are their UTF-8', /charset=utf8/.test(rule) && /UTF-8/.test(rule),
    rule);
  const native4 = quillo(['-q', '-h', 'charset=utf8', 'input=stream', '@' + path.basename(writeFile('link4.txt',
    typedBytes(utf8Text, true)))]);
  check('link: with charset=utf8 the result is quillo charset=utf8\'s for the text\'s UTF-8',
    (await readHex(page4)) === native4.out.toString('latin1'), shorten(await readHex(page4)));
  const marks4 = await page4.$$eval('#marks .mark', (m) => m.map((e) => e.textContent));
  check('link: with charset=utf8 only the escapes are marked, not the characters',
    JSON.stringify(marks4) === JSON.stringify(['\\u00e9', '&#x263A;']), JSON.stringify(marks4));
  await setControls(page4, { utf8: false });
  const latin1Hash = await page4.evaluate(() => location.hash);
  check('link: unchecked, the link drops charset=utf8', !/charset=/.test(latin1Hash), latin1Hash);
  const native5 = quillo(['-q', '-h', 'input=stream', '@' + path.basename(writeFile('link5.txt', typedBytes(utf8Text)))]);
  check('link: unchecked, the characters above U+00FF go in as escapes again',
    (await readHex(page4)) === native5.out.toString('latin1') && !/charset=utf8/.test(
      await page4.$eval('#bytes-rule', (e) => e.textContent)), shorten(await readHex(page4)));
  await setControls(page4, { utf8: true });
  check('link: checked, the link carries charset=utf8', /&charset=utf8/.test(await page4.evaluate(() => location.hash)));
  await page.close();
  await page2.close();
  await page3.close();
  await page4.close();
}

/* ---- 4. The other direction: characters written as escapes. ---- */

async function escaping() {
  const text = 'Zo\u00eb \\u0041 \ud83d\ude00 & \u00e9\nCaf\u00e9 \u2603';
  const page = await openPage('#text=' + encodeURIComponent(text) + '&charset=utf8&escape=HTML');
  const state = await page.evaluate(() => ({ form: document.getElementById('direction').value,
    joinOff: document.getElementById('opt-join').disabled, title: document.getElementById('text-title').textContent }));
  check('escaping: escape=HTML in the link chooses the html form; surrogates=join is off, the view says "Escaped text"',
    state.form === 'html' && state.joinOff && state.title === 'Escaped text', JSON.stringify(state));
  const file = path.basename(writeFile('escape.txt', Buffer.from(text, 'utf8')));
  for (const form of ['html', 'json', 'braced', 'decimal', 'unicode']) {
    await setControls(page, { escape: form });
    const native = quillo(['-q', '-h', 'charset=utf8', 'escape=' + form, '@' + file]).out.toString('latin1');
    check(`escaping (${form}): the page's hex is quillo -h charset=utf8 escape=${form}'s`,
      (await readHex(page)) === native, shorten(await readHex(page)));
    checkTies(`escaping (${form})`, await ties(page), form);
  }
  const hash = await page.evaluate(() => location.hash);
  check('escaping: the link carries the form in the command line\'s words', /&escape=unicode/.test(hash), hash);
  const saved = await save(page);
  const native = quillo(['-q', 'charset=utf8', 'escape=unicode', '@' + file]).out;
  check('escaping: Save writes quillo escape=unicode\'s text', sameBytes(saved, native), bytesDetail(saved, native));
  const back = quillo(['-q', 'charset=utf8', '@' + path.basename(writeFile('escaped.txt', saved))]).out;
  const lines = Buffer.from(text.replace(/\n/g, '\r\n') + '\r\n', 'utf8');
  check('escaping: decoding the saved text gives the text back', sameBytes(back, lines), bytesDetail(back, lines));
  // Read as ISO-8859-1, a typed character above U+00FF has no byte: it goes
  // in as its UTF-8 bytes, each escaped on its own, and the page says so.
  await setControls(page, { utf8: false, escape: 'json' });
  const latin1 = quillo(['-q', '-h', 'escape=json', '@' + path.basename(writeFile('escape1.txt',
    typedBytes(text, false, true)))]);
  const rule = await page.$eval('#bytes-rule', (e) => e.textContent);
  check('escaping, ISO-8859-1: the page\'s hex is quillo -h escape=json\'s for the typed bytes, and it says why',
    (await readHex(page)) === latin1.out.toString('latin1') && /UTF-8 bytes/.test(rule),
    `${shorten(await readHex(page))} (${rule})`);
  await setControls(page, { escape: 'none' });
  const decoding = await page.evaluate(() => ({ hash: location.hash, joinOn: !document.getElementById('opt-join').disabled }));
  check('escaping: back to decoding, the link drops escape= and surrogates=join is on again',
    !/escape=/.test(decoding.hash) && decoding.joinOn, JSON.stringify(decoding));
  await page.close();
}

/* ---- 5. What quillo refuses. ---- */

async function refusals() {
  const page = await openPage();
  const empty = writeFile('empty.txt', Buffer.alloc(0));
  const nativeEmpty = quillo(['@empty.txt']);
  check('empty file: quillo @file prints its help text', /Syntax:/.test(nativeEmpty.out.toString('latin1')));
  for (const lines of ['file', 'as-is']) {
    await setControls(page, { lines });
    await chooseFile(page, empty);
    const error = await readError(page);
    check(`empty file (${lines}): the page says it is empty and encoded nothing`,
      /empty\.txt is empty/.test(error) && /nothing was encoded/.test(error) &&
      (await page.$eval('#save', (e) => e.disabled)), error);
  }
  // One byte over the limit, with escapes, bytes 0x80-0xFF and line ends.
  const unit = Buffer.from('Gr\u00fc\u00dfe \\u263A &#x5408; &#233;\r\n\xe9\n', 'latin1');
  const big = Buffer.alloc(8388609);
  for (let at = 0; at < big.length; at += unit.length) unit.copy(big, at, 0, Math.min(unit.length, big.length - at));
  const bigFile = writeFile('big.txt', big);
  const nativeBig = quillo(['@big.txt']);
  check('8388609-byte file: quillo @file refuses it', nativeBig.code === 1 &&
    /Filesize to large\?/.test(nativeBig.out.toString('latin1')), nativeBig.out.toString('latin1'));
  await setControls(page, { lines: 'file', hex: false });
  await chooseFile(page, bigFile);
  const error = await readError(page);
  check('8388609-byte file (lines): the page says it is over the 8 MiB quillo loads whole',
    /big\.txt is 8,388,609 bytes/.test(error) && /over the 8 MiB/.test(error) && /as they are/.test(error) &&
    (await page.$eval('#save', (e) => e.disabled)), error);
  await setControls(page, { lines: 'as-is' });
  check('8388609-byte file (as they are): no error', (await readError(page)) === '', await readError(page));
  const saved = await save(page);
  const native = quillo(['-q', 'input=stream', '@big.txt']);
  check(`8388609-byte file (as they are): saved bytes are quillo input=stream's, ${saved.length} bytes`,
    sameBytes(saved, native.out), bytesDetail(saved, native.out));
  const shown = await readHex(page);
  check('8388609-byte file: only the start of the output is in the page, and it says so',
    shown.length < native.out.length / 100 && hexed(native.out.subarray(0, 200)).startsWith(shown.slice(0, 600)) &&
    /^Shown here/.test(await page.$eval('#window-note', (e) => e.textContent)), `${shown.length} characters`);
  await page.close();
}

/* ---- 6. The keyboard alone. ---- */

async function keyboardOnly() {
  const page = await openPage();
  const focused = () => page.evaluate(() => {
    const e = document.activeElement;
    const style = getComputedStyle(e);
    return { id: e.id || e.tagName.toLowerCase(), mark: e.classList.contains('mark'), k: e.dataset ? e.dataset.e : undefined,
      outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0 };
  });
  const order = [];
  const tabTo = async (wanted, limit = 12) => {
    for (let i = 0; i < limit; i++) {
      await page.keyboard.press('Tab');
      const f = await focused();
      order.push(f.mark ? 'mark' : f.id);
      if (wanted(f)) return f;
    }
    return null;
  };
  // The options' row comes first, then the text.
  const atDirection = await tabTo((f) => f.id === 'direction', 1);
  check('keyboard: the first Tab is the choice of direction, its focus shown', atDirection && atDirection.outline,
    order.join(' '));
  const atHex = await tabTo((f) => f.id === 'opt-hex', 1);
  check('keyboard: the next Tab is the hex option, its focus shown', atHex && atHex.outline, order.join(' '));
  await page.keyboard.press('Space');
  await settled(page);
  check('keyboard: Space turns hex output on, the hex view first',
    await page.evaluate(() => document.getElementById('opt-hex').checked &&
      document.getElementById('views').firstElementChild.id === 'view-hex'));
  const atJoin = await tabTo((f) => f.id === 'opt-join', 1);
  check('keyboard: the next Tab is surrogates=join', !!atJoin, order.join(' '));
  await page.keyboard.press('Space');
  const atText = await tabTo((f) => f.id === 'text');
  check('keyboard: Tab goes on through charset=utf8, the lines choice and the options\' notes to the text area',
    atText && order.join(' ') === 'direction opt-hex opt-join opt-utf8 lines-file summary text', order.join(' '));
  check('keyboard: the text area shows its focus', atText && atText.outline);
  await page.keyboard.type('A\\u263A \\ud83d\\ude00 \u00e9');
  await settled(page);
  const bytes = typedBytes('A\\u263A \\ud83d\\ude00 \u00e9');
  const typedFile = path.basename(writeFile('typed.txt', bytes));
  const native = quillo(['-q', '-h', 'surrogates=join', '@' + typedFile]).out.toString('latin1');
  check('keyboard: the pair is joined: the hex is quillo @file\'s with surrogates=join',
    (await readHex(page)) === native, shorten(await readHex(page)));
  order.length = 0;
  const atMark = await tabTo((f) => f.mark, 8);
  check('keyboard: Tab goes on through the file chooser, the output and Save to the first mark',
    atMark && order.join(' ') === 'file hex utf8 save mark', order.join(' '));
  check('keyboard: the mark shows its focus', atMark && atMark.outline);
  const tie = async () => page.evaluate(() => {
    const m = document.activeElement;
    const bytes = document.getElementById(m.getAttribute('aria-describedby') || '');
    return {
      k: m.dataset.e, cp: Number(m.dataset.cp), markHot: m.classList.contains('hot'),
      bytes: bytes ? bytes.textContent : null, bytesHot: !!bytes && bytes.classList.contains('hot'),
      textHot: document.querySelector(`#utf8 [data-e="${m.dataset.e}"]`).classList.contains('hot'),
      hotCount: document.querySelectorAll('#hex .hot').length,
    };
  });
  const first = await tie();
  check('keyboard: the focused mark is tied to its bytes (aria-describedby), both highlighted',
    first.markHot && first.bytesHot && first.textHot && first.hotCount === 1 && first.bytes === hexed(utf8Of(first.cp)),
    JSON.stringify(first));
  await page.keyboard.press('ArrowRight');
  const second = await tie();
  check('keyboard: ArrowRight moves to the next mark and its bytes alone are highlighted',
    second.k !== first.k && second.markHot && second.bytesHot && second.hotCount === 1 && second.cp === 0x1F600 &&
    second.bytes === 'F0 9F 98 80 ', JSON.stringify(second));
  await page.keyboard.press('Enter');
  const selection = await page.evaluate(() => {
    const t = document.getElementById('text');
    return { active: document.activeElement.id, text: t.value.slice(t.selectionStart, t.selectionEnd) };
  });
  check('keyboard: Enter selects the escape in the text area', selection.active === 'text' &&
    selection.text === '\\ud83d\\ude00', JSON.stringify(selection));
  // On to Save, which saves with the keyboard too.
  const atSave = await tabTo((f) => f.id === 'save', 6);
  check('keyboard: Tab from the text area reaches Save', !!atSave, order.join(' '));
  const saved = (await download(() => page.keyboard.press('Enter'))).toString('latin1');
  check('keyboard: Enter on Save saves the hex text quillo -h prints', saved === native, shorten(saved));
  // The direction, chosen with the arrow keys: the first form is JSON.
  await page.focus('#direction');
  await page.keyboard.press('ArrowDown');
  await settled(page);
  const escaped = quillo(['-q', '-h', 'escape=json', '@' + typedFile]).out.toString('latin1');
  check('keyboard: ArrowDown on the direction escapes the text as JSON, as quillo -h escape=json does',
    (await page.$eval('#direction', (e) => e.value)) === 'json' && (await readHex(page)) === escaped,
    shorten(await readHex(page)));
  await page.close();
}

/* ---- 7. The layout and screenshots. ---- */

function judgePicture(name, file) {
  const content = pictureContent(decodePng(fs.readFileSync(file)));
  const ok = content.foreground > 0.02 && content.colors >= 16;
  return { ok, text: `${name}: ${(content.foreground * 100).toFixed(1)}% of pixels not background, ` +
    `${content.colors} colours` };
}

async function screenshots() {
  const sample = 'Caf\u00e9 \\u263A \\u{1F600} &#x5408;&#21512; U+{41}\\x{5D0}\n\\ud83d\\ude00 joined? ' +
    '\\u263A'.repeat(24) + '\nna\u00efve \u2603';
  const hash = '#text=' + encodeURIComponent(sample) + '&join=1';
  for (const [name, viewport] of [['desktop', DESKTOP], ['phone', PHONE]]) {
    const page = await openPage(hash, viewport);
    // The text and the result are in view together: side by side on a wide
    // screen, the result directly under the text on a phone.
    const box = await page.evaluate(() => {
      const rect = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top,
        bottom: r.bottom }; };
      return { text: rect(document.getElementById('text')),
        result: rect(document.getElementById('views').firstElementChild.querySelector('.view')), height: innerHeight };
    });
    const inView = box.text.bottom <= box.height && box.result.top + 32 <= box.height;
    const placed = viewport === PHONE ? box.result.top >= box.text.bottom && box.result.left < box.text.right
      : box.result.left >= box.text.right && box.result.top < box.text.bottom;
    check(`${name} (${viewport.width}x${viewport.height}): the result ${viewport === PHONE ? 'under' : 'beside'} ` +
      'the text, both in view without scrolling', inView && placed, JSON.stringify(box));
    await page.focus('#marks .mark');
    const file = path.join(opts.artifacts, `${name}.png`);
    await page.screenshot({ path: file, fullPage: true });
    const judged = judgePicture(name, file);
    check(`screenshot ${path.relative(process.cwd(), file)} has content (${judged.text})`, judged.ok);
    const widths = await page.evaluate(() => ({ page: document.documentElement.scrollWidth, view: innerWidth }));
    check(`${name} (${viewport.width} px): no horizontal scrolling`, widths.page <= widths.view, JSON.stringify(widths));
    await page.close();
  }
  // The judge tells a blank page from one with content.
  const blank = await browser.newPage();
  await blank.setViewport(DESKTOP);
  await blank.goto('data:text/html,<body style="background:#fff"></body>');
  const blankFile = path.join(work, 'blank.png');
  await blank.screenshot({ path: blankFile });
  const judged = judgePicture('blank page', blankFile);
  check(`a blank page is judged blank (${judged.text})`, !judged.ok);
  await blank.close();
}

/* ---- 8. Keystrokes on a 1 MiB text. ---- */

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[sorted.length >> 1], max: sorted[sorted.length - 1] };
}

function describeTimes(what, times, withHandler = true) {
  const total = stats(times.map((t) => t.total));
  const handler = stats(times.map((t) => t.handler));
  const load = os.loadavg().map((v) => v.toFixed(2)).join(' ');
  note(`${what}, ${times.length} keystrokes: keydown to the frame after the output: median ` +
    `${total.median.toFixed(1)} ms, max ${total.max.toFixed(1)} ms (first key ${times[0].total.toFixed(1)} ms)` +
    (withHandler ? `; encoding and rendering: median ${handler.median.toFixed(1)} ms, max ${handler.max.toFixed(1)} ms`
      : '') + ` (load average ${load}, ${os.cpus().length} cores)`);
}

async function bigText() {
  const page = await openPage();
  const length = await fillBigText(page);
  await settled(page);
  note(`1 MiB text: ${length} characters, ${await page.$eval('#status', (e) => e.textContent)}`);
  for (const [mode, controls] of [['lines mode, raw', { hex: false }], ['lines mode, hex', { hex: true }]]) {
    await setControls(page, controls);
    describeTimes(`1 MiB text, ${mode}`, await timeKeystrokes(page));
  }
  await settled(page);
  // The same keys in a bare text area with the same text: the browser's own share.
  const bare = await browser.newPage();
  await bare.setViewport(DESKTOP);
  await showBareTextArea(bare);
  await fillBigText(bare);
  describeTimes('the same keys in a bare text area with the same text and no page script (for comparison)',
    await timeKeystrokes(bare), false);
  await bare.close();
  // The whole output is saved; the page shows a window around the caret.
  const value = await page.$eval('#text', (e) => e.value);
  const native = quillo(['-q', '-h', '@' + path.basename(writeFile('big-typed.txt', typedBytes(value)))]);
  const saved = await save(page);
  check(`1 MiB text: saved hex is quillo @file -h's (${saved.length} bytes)`, sameBytes(saved, native.out),
    bytesDetail(saved, native.out));
  const shown = await readHex(page);
  const tail = native.out.toString('latin1').slice(-120);
  check('1 MiB text: the page shows a window around the caret at the end', shown.length < native.out.length / 20 &&
    shown.endsWith(tail) && /around the caret/.test(await page.$eval('#window-note', (e) => e.textContent)),
    `${shown.length} characters, ending ${JSON.stringify(shown.slice(-60))}`);
  checkTies('1 MiB text, the window shown', await ties(page));
  // The caret moved to the middle: the window follows it.
  await page.$eval('#text', (e) => { e.focus(); e.setSelectionRange(e.value.length >> 1, e.value.length >> 1); });
  await page.keyboard.type('\\u{41}');
  await settled(page);
  const middle = await page.evaluate(() => {
    const t = document.getElementById('text');
    return { marks: document.getElementById('marks').textContent, near: t.value.slice(t.selectionEnd - 40, t.selectionEnd) };
  });
  check('1 MiB text: with the caret in the middle, the marked input shown holds the text before the caret',
    middle.marks.includes(middle.near), JSON.stringify(middle.near));
  checkTies('1 MiB text, the window in the middle', await ties(page));
  // Escaped, the window around the caret ties each character to its escape.
  await setControls(page, { escape: 'html', hex: false });
  const escapedValue = await page.$eval('#text', (e) => e.value);
  const nativeEscaped = quillo(['-q', 'escape=html', '@' + path.basename(writeFile('big-escaped.txt',
    typedBytes(escapedValue, false, true)))]);
  const savedEscaped = await save(page);
  check(`1 MiB text, escape=html: saved text is quillo @file escape=html's (${savedEscaped.length} bytes)`,
    sameBytes(savedEscaped, nativeEscaped.out), bytesDetail(savedEscaped, nativeEscaped.out));
  const escapedMarks = await ties(page);
  check('1 MiB text, escape=html: the window in the middle shows its marks', escapedMarks.length > 0 &&
    /around the caret/.test(await page.$eval('#window-note', (e) => e.textContent)), `${escapedMarks.length} marks`);
  checkTies('1 MiB text, escape=html, the window in the middle', escapedMarks, 'html');
  await page.close();
}

/* ---- Run. ---- */

const sections = [['table', tableCases], ['drop', droppedFile], ['link', link], ['escaping', escaping],
  ['refusals', refusals],
  ['keyboard', keyboardOnly], ['screenshots', screenshots], ['big text', bigText]];
for (const [name, run] of sections) {
  console.log(`== ${name}`);
  try {
    await run();
  } catch (e) {
    check(`${name} ran to its end`, false, e && e.stack ? e.stack.split('\n').slice(0, 3).join(' | ') : String(e));
  }
}
check('no page error or console error', pageErrors.length === 0, pageErrors.slice(0, 5).join(' | '));
check('no request left the page\'s folder', outsideRequests.length === 0, outsideRequests.slice(0, 5).join(' '));
await browser.close();
fs.rmSync(work, { recursive: true, force: true });
fs.rmSync(profile, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
