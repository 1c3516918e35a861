// The WebAssembly module against the same module built without SIMD (the
// portable path alone) and against the native program: every file of the
// fuzz corpora and texts with an escape of each form at every offset of a
// vector block, encoded by the modules' quillo_encode, raw and hex, pairs
// each alone and joined, a file's lines joined (as @file takes them) and as
// they are (input=stream), read as UTF-8, and escaped (escape=FORM); and by
// `quillo -q ... @file` with three of those option sets. Holds the module's SIMD path, which the native tests cannot
// run, against the portable path, and the whole module against the program.
//   node tests/wasm/module_test.mjs MODULE.js PORTABLE_MODULE.js QUILLO CORPORA_DIR
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const [modulePath, portablePath, quillo, corpora] = process.argv.slice(2);
const load = (path) => createRequire(import.meta.url)(resolve(path))();
const M = await load(modulePath), P = await load(portablePath);
const HEX = 1, JOIN = 2, FILE_LINES = 4, UTF8 = 8;
const FORMS = ['json', 'braced', 'html', 'decimal', 'unicode'];  // escape=FORM, option (index + 1) << 4
const ESCAPE_JSON = 0x10, ESCAPE_HTML = 0x30, ESCAPE_UNICODE = 0x50;

function encode(M, bytes, options) {
  const text = M._malloc(bytes.length + 1);
  M.HEAPU8.set(bytes, text);
  const length = M._quillo_encode(text, bytes.length, options, 0, 0);
  const out = M._malloc(length + 1);
  M._quillo_encode(text, bytes.length, options, out, length);
  const result = Buffer.from(M.HEAPU8.subarray(out, out + length));
  M._free(out);
  M._free(text);
  return result;
}

function native(file, options) {
  const args = ['-q'];
  if (options & HEX) args.push('-h');
  if (options & JOIN) args.push('surrogates=join');
  if (options & UTF8) args.push('charset=utf8');
  if (options & 0x70) args.push('escape=' + FORMS[(options >> 4) - 1]);
  if (!(options & FILE_LINES)) args.push('input=stream');
  args.push('@' + file);
  return execFileSync(quillo, args, { maxBuffer: 1 << 28 });
}

// Texts that put each escape form at every offset of a 64-byte block, with
// bytes from 0x80, line ends and cut-short forms around it.
const scratch = mkdtempSync(join(tmpdir(), 'quillo-module-'));
const forms = ['\\u263A', '\\u{1F600}', '\\x[5D0]', 'U+{41}', 'U+0041', '&#x5408;', '&#21512;', '&# 65;',
               '\\ud83d\\ude00', '\\u12 ', '&#38', '\\u{41', 'caf\xe9'];
const files = [];
forms.forEach((form, f) => {
  for (let offset = 0; offset < 70; ++offset) {
    const text = 'a'.repeat(offset) + form + (offset % 3 ? '\r\n' : '\xff') + form + 'b'.repeat(70 - offset) + form;
    const name = join(scratch, `form${f}-${offset}.txt`);
    writeFileSync(name, Buffer.from(text, 'latin1'));
    files.push(name);
  }
});
for (const target of readdirSync(corpora)) {
  for (const name of readdirSync(join(corpora, target))) files.push(join(corpora, target, name));
}

let failures = 0;
const checked = { portable: 0, native: 0 };
function compare(against, file, bytes, options, expected, got) {
  ++checked[against];
  if (expected.equals(got)) return;
  if (++failures <= 10) {
    console.log(`FAIL ${file} options ${options}, module against ${against}\n` +
                `  input ${bytes.toString('hex').slice(0, 200)}\n  module ${got.toString('hex').slice(0, 200)}\n` +
                `  ${against} ${expected.toString('hex').slice(0, 200)}`);
  }
}
for (const file of files) {
  if (!statSync(file).isFile()) continue;
  const bytes = readFileSync(file);
  for (const options of [0, HEX, JOIN, HEX | JOIN, FILE_LINES, FILE_LINES | HEX | JOIN, UTF8, UTF8 | ESCAPE_HTML,
    ESCAPE_JSON | HEX, FILE_LINES | UTF8 | ESCAPE_UNICODE]) {
    const got = encode(M, bytes, options);
    compare('portable', file, bytes, options, encode(P, bytes, options), got);
    if (options === 0 || options === (FILE_LINES | HEX | JOIN) || options === (FILE_LINES | UTF8 | ESCAPE_UNICODE)) {
      compare('native', file, bytes, options, native(file, options), got);
    }
  }
}
rmSync(scratch, { recursive: true });
console.log(`module against the portable module: ${checked.portable} encodings, ` +
            `against the native program: ${checked.native}; ${failures} different`);
if (checked.native < 3 * files.length) { console.log('FAIL too few encodings checked'); failures++; }
process.exit(failures ? 1 : 0);
