// The 1 MiB text that the browser test types into, and the timing of its
// keystrokes: shared by tests/web/browser_test.mjs and bench/page_keys.mjs, so
// that the benchmark times what the test runs. Each takes a puppeteer page
// whose text area has the id "text" and which sends a 'quillo-update' event
// (detail.ms: its own time) once its output is up to date.

// 1 MiB of prose with escapes of every form and a few bytes 0x80-0xFF, put
// into the text area; returns its length.
export function fillBigText(page) {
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
      size += piece.length;
      line += piece.length + 1;
      if (line > 72) { parts.push('\n'); line = 0; } else parts.push(' ');
      size++;
    }
    const text = parts.join('').slice(0, 1048576);
    const area = document.getElementById('text');
    area.value = text;
    area.dispatchEvent(new Event('input', { bubbles: true }));
    return text.length;
  });
}

// Types 50 keys at the end of the text area and returns, for each, the time
// from its keydown to the frame after the page's 'quillo-update' event, and
// the time the page took to encode and render.
export async function timeKeystrokes(page) {
  await page.evaluate(() => {
    const area = document.getElementById('text');
    area.focus();
    area.setSelectionRange(area.value.length, area.value.length);
    window.keyTimes = [];
    if (window.timing) return;
    window.timing = true;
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
  return page.evaluate(() => window.keyTimes);
}


// A bare text area with no script of its own but the 'quillo-update' event
// after each input: the browser's own share of a keystroke.
export function showBareTextArea(page) {
  return page.setContent('<textarea id="text" rows="8" style="width:100%"></textarea><script>' +
    "document.getElementById('text').addEventListener('input', () => requestAnimationFrame(() => " +
    "document.dispatchEvent(new CustomEvent('quillo-update', { detail: { ms: 0 } }))));</script>");
}
