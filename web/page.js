/* quillo's page: the text area (or a file) encoded by the WebAssembly module
 * as the user types, in either direction: escapes decoded, or characters
 * written as escapes. The input is mirrored with each decoded escape (or
 * each escaped character) marked, and the output shown as text and as hex
 * pairs, each mark tied to its bytes. This script runs after the module's
 * glue, which defines createQuilloModule(). */
(function () {
  'use strict';

  const OPT_HEX = 1;
  const OPT_JOIN = 2;
  const OPT_LINES = 4;
  const OPT_UTF8 = 8;
  // The other direction's forms, in the order of the module's option values
  // (QUILLO_ESCAPE_JSON is 1 << 4); the select's values are these names.
  const FORMS = ['json', 'braced', 'html', 'decimal', 'unicode'];
  const FORM_SHIFT = 4;
  const FORM_BITS = 0x70;
  // The largest file the program loads whole in its default (lines) mode.
  const MAX_FILE_SIZE = 8388608;
  // How many input bytes, and at most how many output bytes, go into the DOM.
  const WINDOW_IN = 4096;
  const WINDOW_OUT = 8192;
  // A text longer than this is written to the fragment after typing pauses.
  const LINK_NOW_LIMIT = 65536;
  // Browsers refuse URLs much longer than 2 MB; past this the link drops the text.
  const LINK_MAX = 1900000;
  // The smallest output buffer the encoder takes.
  const QUILLO_MIN_BUFFER = 256;

  const $ = (id) => document.getElementById(id);
  const textArea = $('text');
  const hexBox = $('opt-hex');
  const joinBox = $('opt-join');
  const utf8Box = $('opt-utf8');
  const directionChoice = $('direction');
  const joinLabel = $('join-label');
  const textTitle = $('text-title');
  const marksNote = $('marks-note');
  const outHeading = $('h-out');
  const bytesRule = $('bytes-rule');
  const linesFile = $('lines-file');
  const linesAsIs = $('lines-as-is');
  const fileInput = $('file');
  const useTextButton = $('use-text');
  const marksView = $('marks');
  const outSection = $('output');
  const statusLine = $('status');
  const liveLine = $('live');
  const errorBox = $('error');
  const saveButton = $('save');
  const saveNote = $('save-note');
  const windowNote = $('window-note');
  const linkNoteLine = $('link-note');
  const views = $('views');
  const viewText = $('view-text');
  const viewHex = $('view-hex');
  const utf8View = $('utf8');
  const hexView = $('hex');

  let mod = null;
  const HEXPAIR = [];
  for (let b = 0; b < 256; b++) HEXPAIR.push((b < 16 ? '0' : '') + b.toString(16).toUpperCase() + ' ');
  const HEXDIGITS = '0123456789ABCDEF';
  const utf8Decoder = new TextDecoder('utf-8');

  /* ---- Memory in the module: buffers kept between calls, grown as needed. ---- */

  function HeapBuffer() { this.ptr = 0; this.cap = 0; }
  HeapBuffer.prototype.ensure = function (size) {
    if (size <= this.cap && this.ptr) return this.ptr;
    if (this.ptr) mod._free(this.ptr);
    const cap = Math.max(size, Math.ceil(this.cap * 1.5), 4096);
    const ptr = mod._malloc(cap);
    if (!ptr) {
      this.ptr = 0; this.cap = 0;
      throw new RangeError('out of memory');
    }
    this.ptr = ptr; this.cap = cap;
    return ptr;
  };
  const inBuf = new HeapBuffer();
  const outBuf = new HeapBuffer();
  const escBuf = new HeapBuffer();
  const scratchBuf = new HeapBuffer(); // output of the prefix encodes, never read

  /* ---- Typed text to input bytes. ---- */

  // A character up to U+00FF is one byte of that value; one above is written as
  // the escape \u{...} of its code point (a surrogate pair as its one code
  // point), or with `wideAsUtf8` as its UTF-8 bytes. With `utf8`
  // (charset=utf8) every character is its UTF-8 bytes instead. A lone
  // surrogate, which UTF-8 cannot hold, is always written as its escape.
  // starts[i] is the offset of UTF-16 unit i's bytes; both units of a pair
  // start at the pair's first byte, and starts[length] is the byte count.
  let scratch = new Uint8Array(0);
  let starts = new Int32Array(0);
  function textToBytes(text, utf8, wideAsUtf8) {
    const n = text.length;
    if (scratch.length < n * 8 + 16) scratch = new Uint8Array(n * 8 + 1024);
    if (starts.length < n + 1) starts = new Int32Array(n + 1024);
    const b = scratch;
    let p = 0;
    let wide = 0;
    for (let i = 0; i < n; i++) {
      let c = text.charCodeAt(i);
      starts[i] = p;
      if (c <= 0x7F || (c <= 0xFF && !utf8)) { b[p++] = c; continue; }
      let paired = false;
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) {
        const d = text.charCodeAt(i + 1);
        if (d >= 0xDC00 && d < 0xE000) {
          c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
          starts[++i] = p;
          paired = true;
        }
      }
      wide++;
      if ((utf8 || wideAsUtf8) && (paired || c < 0xD800 || c > 0xDFFF)) {
        if (c < 0x800) {
          b[p++] = 0xC0 | (c >> 6);
        } else if (c < 0x10000) {
          b[p++] = 0xE0 | (c >> 12);
          b[p++] = 0x80 | ((c >> 6) & 0x3F);
        } else {
          b[p++] = 0xF0 | (c >> 18);
          b[p++] = 0x80 | ((c >> 12) & 0x3F);
          b[p++] = 0x80 | ((c >> 6) & 0x3F);
        }
        b[p++] = 0x80 | (c & 0x3F);
        continue;
      }
      b[p++] = 0x5C; b[p++] = 0x75; b[p++] = 0x7B; // \u{
      let shift = 20;
      while (shift > 0 && (c >>> shift) === 0) shift -= 4;
      for (; shift >= 0; shift -= 4) b[p++] = HEXDIGITS.charCodeAt((c >>> shift) & 15);
      b[p++] = 0x7D; // }
    }
    starts[n] = p;
    return { bytes: b.subarray(0, p), starts: wide ? starts : null };
  }

  // The first string index whose bytes start at or after byte `x`.
  function indexAt(starts, length, x) {
    if (!starts) return Math.min(x, length);
    let lo = 0, hi = length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (starts[mid] < x) lo = mid + 1; else hi = mid;
    }
    return lo;
  }

  /* ---- Encoding. ---- */

  // Encodes bytes[0, n) already in inBuf; returns the output's length and
  // where it lies in the module's memory.
  function encodeInHeap(n, options) {
    // An escape takes at most 12 bytes for the one to four bytes it writes.
    const widest = (options & FORM_BITS) ? 12 : 2;
    let cap = (options & OPT_HEX) ? n * widest * 3 + 64 : n * widest + 64;
    let outPtr = outBuf.ensure(cap);
    let length = mod._quillo_encode(inBuf.ptr, n, options, outPtr, outBuf.cap) >>> 0;
    if (length > outBuf.cap) {
      outPtr = outBuf.ensure(length);
      length = mod._quillo_encode(inBuf.ptr, n, options, outPtr, outBuf.cap) >>> 0;
    }
    return { ptr: outPtr, length };
  }

  // The escapes of bytes[0, n) in inBuf: a copy, 5 numbers each.
  function escapesInHeap(n, options) {
    let cap = Math.max(64, (n >>> 4));
    let ptr = escBuf.ensure(cap * 20);
    let count = mod._quillo_escapes(inBuf.ptr, n, options, ptr, escBuf.cap / 20 | 0) >>> 0;
    if (count > (escBuf.cap / 20 | 0)) {
      ptr = escBuf.ensure(count * 20);
      count = mod._quillo_escapes(inBuf.ptr, n, options, ptr, escBuf.cap / 20 | 0) >>> 0;
    }
    return mod.HEAPU32.slice(ptr >>> 2, (ptr >>> 2) + count * 5);
  }

  // Where the raw output of the input's first `at` bytes ends: an edge of the
  // output window. In the lines mode a text cut inside a line gets a CR LF of
  // its own, which the whole text does not have there.
  function rawOutputBefore(at, options, bytes) {
    if (at <= 0) return 0;
    const ptr = scratchBuf.ensure(QUILLO_MIN_BUFFER);
    let length = mod._quillo_encode(inBuf.ptr, at, options & ~OPT_HEX, ptr, 0) >>> 0;
    if (options & OPT_LINES) {
      const last = bytes[at - 1];
      if (last !== 0x0A && last !== 0x0D && length >= 2) length -= 2;
    }
    return length;
  }

  /* ---- State. ---- */

  const state = {
    source: 'text',      // 'text' or 'file'
    file: null,          // { name, size, bytes (Uint8Array or null), fileObject }
    result: null,        // the last encoding, see update()
    hot: -1,             // the escape highlighted
    hotElements: [],
    focusMark: 0,        // the escape whose mark is the marks' tab stop
    scheduled: false,
    seq: 0,
  };

  // The escape form chosen (1 to 5), or 0 for decoding.
  function form() { return FORMS.indexOf(directionChoice.value) + 1; }

  function options() {
    return (hexBox.checked ? OPT_HEX : 0) | (joinBox.checked ? OPT_JOIN : 0) | (linesFile.checked ? OPT_LINES : 0) |
      (utf8Box.checked ? OPT_UTF8 : 0) | (form() << FORM_SHIFT);
  }

  // What the page says of the direction and of the rule for bytes from 0x80.
  function showRules() {
    const escaping = form() > 0;
    joinBox.disabled = escaping;
    joinLabel.classList.toggle('off', escaping);
    joinLabel.title = escaping ? 'Escaping writes each character as one escape: pairs are not joined.' : '';
    textTitle.textContent = escaping ? 'Escaped text' : 'UTF-8 text';
    outHeading.textContent = escaping ? 'Escaped' : 'Output';
    marksNote.textContent = (escaping ? 'Each character written as an escape is marked' : 'Each decoded escape is marked') +
      ' and tied to its bytes in the output. Tab reaches the marks, the arrow keys move between them, Enter selects ' +
      'one in the text.';
    if (utf8Box.checked) {
      bytesRule.textContent = 'charset=utf8: a typed character is its UTF-8 bytes (\u00e9 is C3 A9); in a file, ' +
        'any other byte from 0x80 is ISO-8859-1.';
    } else if (escaping) {
      bytesRule.textContent = 'A typed character up to U+00FF is one byte (\u00e9 is E9); one above goes in as ' +
        'its UTF-8 bytes, each escaped alone (charset=utf8 escapes it whole).';
    } else {
      bytesRule.textContent = 'A typed character up to U+00FF is one byte (\u00e9 is E9); one above goes in as ' +
        'its escape \\u{\u2026}.';
    }
  }

  // data-busy on the output is "1" while an update is due or a file is read.
  function showBusy() {
    outSection.dataset.busy = state.scheduled || (state.file && state.file.reading) ? '1' : '0';
  }

  function schedule() {
    if (state.scheduled) return;
    state.scheduled = true;
    showBusy();
    requestAnimationFrame(() => {
      state.scheduled = false;
      update();
    });
  }

  function formatCount(n) { return n.toLocaleString('en-US'); }
  function sizeWords(n) {
    if (n < 1024) return formatCount(n) + (n === 1 ? ' byte' : ' bytes');
    const units = n < 1048576 ? [1024, 'KiB'] : [1048576, 'MiB'];
    return formatCount(n) + ' bytes (' + (n / units[0]).toFixed(1).replace(/\.0$/, '') + ' ' + units[1] + ')';
  }

  function setError(text) { errorBox.textContent = text || ''; }

  let liveTimer = 0;
  function setStatus(text) {
    statusLine.textContent = text;
    // Screen readers hear the summary once typing pauses, not at every key.
    clearTimeout(liveTimer);
    liveTimer = setTimeout(() => { liveLine.textContent = text; }, 400);
  }

  function clearOutput() {
    state.result = null;
    marksView.textContent = '';
    utf8View.textContent = '';
    hexView.textContent = '';
    windowNote.hidden = true;
    saveButton.disabled = true;
    state.hot = -1;
    state.hotElements = [];
  }

  // Encodes the current source and renders the result.
  function update() {
    if (!mod) return;
    const started = performance.now();
    const opts = options();
    setError('');
    let input;
    if (state.source === 'file') {
      const f = state.file;
      if (f.size === 0) {
        clearOutput();
        setStatus('Nothing was encoded: ' + f.name + ' is empty.');
        setError('The file ' + f.name + ' is empty, so nothing was encoded.' +
          ((opts & OPT_LINES) ? ' (quillo @file would print its help text instead.)' : ''));
        return finish(started, 0);
      }
      if ((opts & OPT_LINES) && f.size > MAX_FILE_SIZE) {
        clearOutput();
        setStatus('Nothing was encoded: ' + f.name + ' is too large for the lines mode.');
        setError('The file ' + f.name + ' is ' + sizeWords(f.size) + ', over the 8 MiB (8,388,608 bytes) that ' +
          'quillo loads whole for @file ("Filesize to large?"). Choose lines "as they are" to ' +
          'encode it: that takes a file of any size.');
        return finish(started, 0);
      }
      if (!f.bytes) {
        readFileBytes(f);
        clearOutput();
        setStatus('Reading ' + f.name + '\u2026');
        return finish(started, 0);
      }
      input = { bytes: f.bytes, starts: null, text: null };
    } else {
      const text = textArea.value;
      const t = textToBytes(text, (opts & OPT_UTF8) !== 0, (opts & FORM_BITS) !== 0);
      input = { bytes: t.bytes, starts: t.starts, text };
      if ((opts & OPT_LINES) && t.bytes.length > MAX_FILE_SIZE) {
        clearOutput();
        setStatus('Nothing was encoded: the text is too large for the lines mode.');
        setError('The text is ' + sizeWords(t.bytes.length) + ' as bytes, over the 8 MiB (8,388,608 bytes) that ' +
          'quillo loads whole from a file. Choose lines "as they are" to encode it.');
        updateLink();
        return finish(started, 0);
      }
    }
    const n = input.bytes.length;
    let out, escapes;
    try {
      const inPtr = inBuf.ensure(n + 1);
      mod.HEAPU8.set(input.bytes, inPtr);
      out = encodeInHeap(n, opts);
      escapes = escapesInHeap(n, opts);
    } catch (e) {
      clearOutput();
      setStatus('Nothing was encoded.');
      setError(e instanceof RangeError || /memory/i.test(String(e))
        ? 'There is not enough memory in this page to encode ' + sizeWords(n) + '.'
        : 'The encoder failed: ' + e);
      return finish(started, n);
    }
    const rawLength = (opts & OPT_HEX) ? out.length / 3 : out.length;
    state.result = { opts, input, n, out, rawLength, escapes, count: escapes.length / 5 };
    render();
    if (state.source === 'text') updateLink();
    finish(started, n);
  }

  function finish(started, n) {
    state.seq++;
    outSection.dataset.seq = String(state.seq);
    showBusy();
    document.dispatchEvent(new CustomEvent('quillo-update', {
      detail: { ms: performance.now() - started, bytes: n, seq: state.seq },
    }));
  }

  /* ---- Rendering. ---- */

  function escapeHtml(s) {
    return s.replace(/[&<>"]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : c === '>' ? '&gt;' : '&quot;'));
  }
  // Control characters shown as their pictures, line ends as line breaks.
  function showControls(s, keepLineEnds) {
    if (keepLineEnds) s = s.replace(/\r\n?/g, '\n');
    return escapeHtml(s).replace(keepLineEnds ? /[\x00-\x08\x0B\x0C\x0E-\x1F\x7F]/g : /[\x00-\x1F\x7F]/g,
      (c) => '<span class="ctl">' + String.fromCharCode(c === '\x7F' ? 0x2421 : 0x2400 + c.charCodeAt(0)) + '</span>');
  }
  // A file's bytes as characters by the rule in force: with charset=utf8 a
  // well-formed sequence is its character and any other byte from 0x80 the
  // ISO-8859-1 one, as the encoder reads them.
  function charactersOf(bytes, from, to, utf8) {
    if (!utf8) return latin1(bytes, from, to);
    let s = '';
    let run = from;  // the start of a stretch of well-formed UTF-8
    const flush = (end) => { if (end > run) s += utf8Decoder.decode(bytes.subarray(run, end)); };
    for (let i = from; i < to;) {
      const n = wellFormedLength(bytes, i, to);
      if (n > 0) { i += n; continue; }
      flush(i);
      s += String.fromCharCode(bytes[i]);
      run = ++i;
    }
    flush(to);
    return s;
  }
  // 1 for a byte below 0x80; the length of the well-formed UTF-8 sequence
  // that begins at bytes[i] and ends before `end`; 0 for neither.
  function wellFormedLength(bytes, i, end) {
    const b = bytes[i];
    if (b < 0x80) return 1;
    const n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n === 0 || i + n > end) return 0;
    const lo = b === 0xE0 ? 0xA0 : b === 0xF0 ? 0x90 : 0x80, hi = b === 0xED ? 0x9F : b === 0xF4 ? 0x8F : 0xBF;
    if (bytes[i + 1] < lo || bytes[i + 1] > hi) return 0;
    for (let k = 2; k < n; k++) if ((bytes[i + k] & 0xC0) !== 0x80) return 0;
    return n;
  }
  function latin1(bytes, from, to) {
    let s = '';
    for (let i = from; i < to; i += 8192) {
      s += String.fromCharCode.apply(null, bytes.subarray(i, Math.min(to, i + 8192)));
    }
    return s;
  }
  function hexOf(raw, from, to) {
    let s = '';
    for (let i = from; i < to; i++) s += HEXPAIR[raw[i]];
    return s;
  }
  function codePointName(cp) {
    const h = cp.toString(16).toUpperCase();
    return 'U+' + (h.length < 4 ? '0000'.slice(h.length) + h : h);
  }

  // The first escape k with value(k, field) > x (escapes sorted by both texts).
  function firstEscapeEndingAfter(esc, count, field, x) {
    let lo = 0, hi = count;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (esc[mid * 5 + field] <= x) lo = mid + 1; else hi = mid;
    }
    return lo;
  }

  // An edge of the window near input byte x, as [input offset, raw output
  // offset]. The edges of a nearby escape are exact: its text starts where
  // its bytes start, and ends where they end. Far from any escape, the output
  // offset is the length of the output of the text before x.
  const SNAP = 1024;
  function windowEdge(r, x) {
    // Read as UTF-8, an edge inside a character would cut it short: the
    // edge moves back to its first byte.
    if (r.opts & OPT_UTF8) {
      for (let back = 0; back < 3 && x > 0 && (r.input.bytes[x] & 0xC0) === 0x80; back++) x--;
    }
    if (x <= 0) return [0, 0];
    const esc = r.escapes, count = r.count;
    const k = firstEscapeEndingAfter(esc, count, 1, x);
    if (k < count && esc[k * 5] - x <= SNAP) return [esc[k * 5], esc[k * 5 + 2]];
    if (k > 0 && x - esc[(k - 1) * 5 + 1] <= SNAP) return [esc[(k - 1) * 5 + 1], esc[(k - 1) * 5 + 3]];
    return [x, rawOutputBefore(x, r.opts, r.input.bytes)];
  }

  function render() {
    const r = state.result;
    const { opts, input, n, escapes: esc, count } = r;
    const heap = mod.HEAPU8;
    // The input window: all of it, or the bytes around the caret, and the
    // output window that goes with it.
    let i0 = 0, i1 = n, o0 = 0, o1 = r.rawLength;
    if (n > WINDOW_IN) {
      let caretByte = 0;
      if (state.source === 'text') {
        const caret = Math.min(textArea.selectionEnd, input.text.length);
        caretByte = input.starts ? input.starts[caret] : caret;
      }
      const from = Math.max(0, Math.min(caretByte - (WINDOW_IN >> 1), n - WINDOW_IN));
      [i0, o0] = windowEdge(r, from);
      if (i0 + WINDOW_IN < n) [i1, o1] = windowEdge(r, i0 + WINDOW_IN);
    }
    o0 = Math.min(o0, r.rawLength);
    o1 = Math.max(o0, Math.min(o1, r.rawLength, o0 + WINDOW_OUT));
    // The raw bytes of the output window (parsed back from the hex text in hex mode).
    let raw;
    const hex = (opts & OPT_HEX) !== 0;
    const escaping = (opts & FORM_BITS) !== 0;
    if (hex) {
      raw = new Uint8Array(o1 - o0);
      const base = r.out.ptr + o0 * 3;
      for (let i = 0; i < raw.length; i++) {
        const a = heap[base + i * 3], b = heap[base + i * 3 + 1];
        raw[i] = ((a > 0x39 ? a - 55 : a - 48) << 4) | (b > 0x39 ? b - 55 : b - 48);
      }
    } else {
      raw = heap.slice(r.out.ptr + o0, r.out.ptr + o1);
    }
    const hexText = (from, to) => (hex ? latin1(heap, r.out.ptr + (o0 + from) * 3, r.out.ptr + (o0 + to) * 3)
      : hexOf(raw, from, to));

    // The input with its marks.
    const marks = [];
    let k = firstEscapeEndingAfter(esc, count, 1, i0);
    const firstInWindow = k;
    let at = i0;
    const plainIn = (from, to) => {
      if (to <= from) return;
      if (input.text !== null) {
        const a = indexAt(input.starts, input.text.length, from);
        const b = indexAt(input.starts, input.text.length, to);
        marks.push(showControls(input.text.slice(a, b), true));
      } else {
        marks.push(showControls(charactersOf(input.bytes, from, to, (opts & OPT_UTF8) !== 0), true));
      }
    };
    // One mark is the marks' tab stop: the one focused last, if shown.
    const lastInWindow = firstEscapeEndingAfter(esc, count, 0, i1 - 1);
    const tabStop = state.focusMark >= firstInWindow && state.focusMark < lastInWindow
      ? state.focusMark : firstInWindow;
    for (; k < count && esc[k * 5] < i1; k++) {
      const tb = esc[k * 5], te = esc[k * 5 + 1], ob = esc[k * 5 + 2], oe = esc[k * 5 + 3], cp = esc[k * 5 + 4];
      plainIn(at, tb);
      let shown;
      if (input.text !== null) {
        const a = indexAt(input.starts, input.text.length, tb);
        const b = indexAt(input.starts, input.text.length, te);
        shown = input.text.slice(a, b);
      } else {
        shown = charactersOf(input.bytes, tb, te, (opts & OPT_UTF8) !== 0);
      }
      const inOut = ob >= o0 && oe <= o1;
      let label = shown + ' is ' + codePointName(cp);
      if (inOut && escaping) label += ', written ' + utf8Decoder.decode(raw.subarray(ob - o0, oe - o0));
      else if (inOut) label += ', bytes ' + hexOf(raw, ob - o0, oe - o0).trim();
      marks.push('<button type="button" class="mark' + (k & 1 ? ' alt' : '') + '" data-e="' + k +
        '" data-cp="' + cp + '" tabindex="' + (k === tabStop ? 0 : -1) + '" aria-label="' + escapeHtml(label) +
        '"' + (inOut ? ' aria-describedby="hx-' + k + '"' : '') + '>' + showControls(shown, false) + '</button>');
      at = te;
    }
    plainIn(at, i1);
    marksView.innerHTML = marks.join('');

    // The output: UTF-8 text and hex pairs, escapes' bytes tied to their marks.
    const textParts = [], hexParts = [];
    let o = o0;
    let j = firstEscapeEndingAfter(esc, count, 3, o0);
    for (; j < count && esc[j * 5 + 2] < o1; j++) {
      const ob = Math.max(o0, esc[j * 5 + 2]), oe = Math.min(o1, esc[j * 5 + 3]);
      if (ob > o) {
        textParts.push(showControls(utf8Decoder.decode(raw.subarray(o - o0, ob - o0)), true));
        hexParts.push(hexText(o - o0, ob - o0));
      }
      const label = ' data-e="' + j + '"';
      const kind = j & 1 ? 'out-e alt' : 'out-e';
      textParts.push('<span class="' + kind + '" id="tx-' + j + '"' + label + '>' +
        showControls(utf8Decoder.decode(raw.subarray(ob - o0, oe - o0)), false) + '</span>');
      hexParts.push('<span class="' + kind + '" id="hx-' + j + '"' + label + '>' + hexText(ob - o0, oe - o0) +
        '</span>');
      o = oe;
    }
    if (o1 > o) {
      textParts.push(showControls(utf8Decoder.decode(raw.subarray(o - o0, o1 - o0)), true));
      hexParts.push(hexText(o - o0, o1 - o0));
    }
    utf8View.innerHTML = textParts.join('');
    hexView.innerHTML = hexParts.join('');

    // The main view first: the one Save writes.
    const first = hex ? viewHex : viewText;
    if (views.firstElementChild !== first) views.insertBefore(first, views.firstElementChild);
    for (const tag of document.querySelectorAll('.primary-tag')) {
      tag.textContent = (tag.dataset.tag === 'hex') === hex ? '(main view, saved)' : '';
    }

    const windowed = i0 > 0 || i1 < n || o0 > 0 || o1 < r.rawLength;
    windowNote.hidden = !windowed;
    if (windowed) {
      windowNote.textContent = 'Shown here, to keep the page quick: input bytes ' + formatCount(i0) + '\u2013' +
        formatCount(i1) + ' of ' + formatCount(n) + ' and output bytes ' + formatCount(o0) + '\u2013' +
        formatCount(o1) + ' of ' + formatCount(r.rawLength) +
        (state.source === 'text' ? ', around the caret' : ', from the start') + '. Save writes the whole output.';
    }
    const what = state.source === 'file' ? state.file.name + ': ' : '';
    setStatus(what + sizeWords(n) + ' in, ' + sizeWords(r.out.length) + ' out' + (hex ? ' as hex text' : '') +
      ', ' + formatCount(count) + (escaping ? (count === 1 ? ' character' : ' characters') + ' escaped.'
        : (count === 1 ? ' escape' : ' escapes') + ' decoded.'));
    saveButton.disabled = false;
    saveNote.textContent = hex ? 'Saves the hex text, as quillo -h prints it.'
      : escaping ? 'Saves the escaped text, as quillo -q escape=' + FORMS[((opts & FORM_BITS) >> FORM_SHIFT) - 1] +
          ' writes it.'
        : 'Saves the raw bytes, as quillo -q writes them.';
    // Keep the highlight of the escape under the caret or the focus.
    state.hotElements = [];
    const keep = state.hot;
    state.hot = -1;
    if (keep >= 0 && keep < count) setHot(keep);
    else highlightAtCaret();
  }

  /* ---- Ties between marks and bytes. ---- */

  function setHot(k) {
    if (k === state.hot) return;
    for (const el of state.hotElements) {
      el.classList.remove('hot');
      el.removeAttribute('aria-current');
    }
    state.hotElements = [];
    state.hot = k;
    if (k < 0) return;
    const sel = '[data-e="' + k + '"]';
    for (const root of [marksView, utf8View, hexView]) {
      for (const el of root.querySelectorAll(sel)) {
        el.classList.add('hot');
        el.setAttribute('aria-current', 'true');
        state.hotElements.push(el);
      }
    }
  }

  function escapeOf(el) {
    const owner = el && el.closest ? el.closest('[data-e]') : null;
    return owner ? Number(owner.dataset.e) : -1;
  }

  // The escape that holds the caret of the text area, if any.
  function highlightAtCaret() {
    const r = state.result;
    if (!r || state.source !== 'text' || document.activeElement !== textArea) return;
    const caret = textArea.selectionStart;
    const byte = r.input.starts ? r.input.starts[Math.min(caret, r.input.text.length)] : caret;
    const esc = r.escapes;
    const k = firstEscapeEndingAfter(esc, r.count, 1, byte);
    // The caret just after an escape counts too.
    if (k < r.count && esc[k * 5] <= byte) return setHot(k);
    if (k > 0 && esc[(k - 1) * 5 + 1] === byte) return setHot(k - 1);
    setHot(-1);
  }

  for (const root of [marksView, utf8View, hexView]) {
    root.addEventListener('mouseover', (e) => { const k = escapeOf(e.target); if (k >= 0) setHot(k); });
    root.addEventListener('mouseleave', () => {
      // Back to the escape of the focused mark or of the caret, if any.
      const k = escapeOf(document.activeElement);
      setHot(k);
      if (k < 0) highlightAtCaret();
    });
  }
  marksView.addEventListener('focusin', (e) => {
    const k = escapeOf(e.target);
    if (k < 0) return;
    // The focused mark becomes the marks' one tab stop.
    for (const m of marksView.querySelectorAll('.mark[tabindex="0"]')) m.tabIndex = -1;
    e.target.tabIndex = 0;
    state.focusMark = k;
    setHot(k);
  });
  marksView.addEventListener('focusout', (e) => {
    if (!marksView.contains(e.relatedTarget)) setHot(-1);
  });
  marksView.addEventListener('keydown', (e) => {
    const current = e.target.closest('.mark');
    if (!current) return;
    const all = Array.from(marksView.querySelectorAll('.mark'));
    const i = all.indexOf(current);
    let next = -1;
    if (e.key === 'ArrowRight' || e.key === 'ArrowDown') next = Math.min(all.length - 1, i + 1);
    else if (e.key === 'ArrowLeft' || e.key === 'ArrowUp') next = Math.max(0, i - 1);
    else if (e.key === 'Home') next = 0;
    else if (e.key === 'End') next = all.length - 1;
    if (next < 0) return;
    e.preventDefault();
    all[next].focus();
  });
  marksView.addEventListener('click', (e) => {
    const mark = e.target.closest('.mark');
    const r = state.result;
    if (!mark || !r || state.source !== 'text') return;
    const k = Number(mark.dataset.e);
    const len = r.input.text.length;
    const a = indexAt(r.input.starts, len, r.escapes[k * 5]);
    const b = indexAt(r.input.starts, len, r.escapes[k * 5 + 1]);
    textArea.focus();
    textArea.setSelectionRange(a, b);
    setHot(k);
  });
  for (const type of ['keyup', 'click', 'select', 'focus']) {
    textArea.addEventListener(type, highlightAtCaret);
  }
  document.addEventListener('selectionchange', () => {
    if (document.activeElement === textArea) highlightAtCaret();
  });

  /* ---- The link: #text=...&hex=1&join=1&lines=as-is&charset=utf8&escape=html ---- */

  // decodeURIComponent that leaves a malformed percent sequence as it is.
  function decodeField(s) {
    try {
      return decodeURIComponent(s);
    } catch (e) {
      return s.replace(/(?:%[0-9A-Fa-f]{2})+/g, (run) => {
        try { return decodeURIComponent(run); } catch (e2) { return run; }
      });
    }
  }

  let lastHash = null;
  function readLink() {
    const hash = location.hash.replace(/^#/, '');
    lastHash = location.hash;
    if (!hash) return false;
    const params = {};
    for (const field of hash.split('&')) {
      const eq = field.indexOf('=');
      if (eq < 0) continue;
      params[field.slice(0, eq)] = decodeField(field.slice(eq + 1));
    }
    if ('hex' in params) hexBox.checked = params.hex === '1';
    if ('join' in params) joinBox.checked = params.join === '1';
    if ('charset' in params) {
      // In the command line's words and spellings, A-Z in either case.
      const charset = params.charset.toLowerCase();
      if (charset === 'utf8' || charset === 'utf-8') utf8Box.checked = true;
      if (charset === 'latin1' || charset === 'iso-8859-1') utf8Box.checked = false;
    }
    if ('escape' in params) {
      // The command line's words, A-Z in either case; "none" is decoding.
      const wanted = params.escape.toLowerCase();
      if (wanted === 'none' || FORMS.indexOf(wanted) >= 0) directionChoice.value = wanted;
    }
    if ('lines' in params) {
      const asIs = params.lines === 'as-is';
      linesAsIs.checked = asIs;
      linesFile.checked = !asIs;
    }
    if ('text' in params) {
      textArea.value = params.text;
      state.source = 'text';
      showSource();
    }
    return true;
  }

  function linkFor(withText) {
    let h = '#text=' + (withText ? encodeURIComponent(textArea.value) : '');
    if (hexBox.checked) h += '&hex=1';
    if (joinBox.checked) h += '&join=1';
    if (linesAsIs.checked) h += '&lines=as-is';
    if (utf8Box.checked) h += '&charset=utf8';
    if (form() > 0) h += '&escape=' + directionChoice.value;
    return h;
  }

  let linkTimer = 0;
  function writeLink() {
    linkTimer = 0;
    let hash = linkFor(true);
    const tooLong = location.href.length - location.hash.length + hash.length > LINK_MAX;
    if (tooLong) hash = linkFor(false);
    linkNoteLine.hidden = !tooLong;
    linkNoteLine.textContent = tooLong
      ? 'The text is too long to be carried in the page\'s link; the link holds the options only.' : '';
    if (hash === location.hash) { lastHash = hash; return; }
    try {
      history.replaceState(history.state, '', hash);
    } catch (e) {
      location.replace(hash);
    }
    lastHash = location.hash;
  }
  function updateLink() {
    clearTimeout(linkTimer);
    if (textArea.value.length > LINK_NOW_LIMIT) linkTimer = setTimeout(writeLink, 500);
    else writeLink();
  }
  window.addEventListener('hashchange', () => {
    if (location.hash === lastHash) return;
    if (readLink()) {
      showRules();
      schedule();
    }
  });

  /* ---- Files. ---- */

  function showSource() {
    useTextButton.hidden = state.source !== 'file';
  }

  function takeFile(file) {
    if (!file) return;
    state.file = { name: file.name || 'file', size: file.size, bytes: null, fileObject: file, reading: false };
    state.source = 'file';
    state.focusMark = 0;
    showSource();
    schedule();
  }

  function readFileBytes(f) {
    if (f.reading) return;
    f.reading = true;
    f.fileObject.arrayBuffer().then((buffer) => {
      f.reading = false;
      showBusy();
      if (state.file !== f) return;
      f.bytes = new Uint8Array(buffer);
      schedule();
    }, (e) => {
      f.reading = false;
      showBusy();
      if (state.file !== f) return;
      setError('The file ' + f.name + ' could not be read: ' + (e && e.message ? e.message : e));
    });
  }

  fileInput.addEventListener('change', () => {
    takeFile(fileInput.files && fileInput.files[0]);
  });
  useTextButton.addEventListener('click', () => {
    state.source = 'text';
    state.file = null;
    fileInput.value = '';
    showSource();
    schedule();
    textArea.focus();
  });

  let dragDepth = 0;
  const isFileDrag = (e) => e.dataTransfer && Array.from(e.dataTransfer.types || []).indexOf('Files') >= 0;
  document.addEventListener('dragenter', (e) => {
    if (!isFileDrag(e)) return;
    dragDepth++;
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (!dragDepth) document.body.classList.remove('dragging');
  });
  document.addEventListener('dragover', (e) => {
    if (!isFileDrag(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (e) => {
    dragDepth = 0;
    document.body.classList.remove('dragging');
    const files = e.dataTransfer && e.dataTransfer.files;
    if (!files || !files.length) return;
    e.preventDefault();
    takeFile(files[0]);
  });

  /* ---- Save. ---- */

  saveButton.addEventListener('click', () => {
    const r = state.result;
    if (!r) return;
    const bytes = mod.HEAPU8.slice(r.out.ptr, r.out.ptr + r.out.length);
    const hex = (r.opts & OPT_HEX) !== 0;
    let stem = 'quillo';
    if (state.source === 'file') stem = state.file.name.replace(/\.[^.]*$/, '') || state.file.name;
    const escaping = (r.opts & FORM_BITS) !== 0;
    const name = stem + (hex ? '.hex.txt' : escaping ? '.escaped.txt' : '.utf8.txt');
    const url = URL.createObjectURL(new Blob([bytes], { type: hex ? 'text/plain' : 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    saveNote.textContent = 'Saved ' + name + ' (' + sizeWords(bytes.length) + ').';
  });

  /* ---- Wiring. ---- */

  textArea.addEventListener('input', () => {
    if (state.source !== 'text') {
      state.source = 'text';
      state.file = null;
      fileInput.value = '';
      showSource();
    }
    schedule();
  });
  for (const box of [hexBox, joinBox, linesFile, linesAsIs, utf8Box, directionChoice]) {
    box.addEventListener('change', () => {
      if (state.source === 'text') updateLink();
      showRules();
      schedule();
    });
  }

  readLink();
  showRules();
  createQuilloModule().then((m) => {
    mod = m;
    outSection.dataset.ready = '1';
    update();
  }, (e) => {
    statusLine.textContent = 'The encoder could not be loaded.';
    setError('The encoder could not be loaded: ' + e);
  });
})();
