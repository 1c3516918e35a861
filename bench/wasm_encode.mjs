// Times quillo_encode of the WebAssembly module on files, each raw and hex,
// the whole output into one buffer as the page calls it: the fastest of
// --reps runs, in ms, one JSON line per file and mode.
//   node bench/wasm_encode.mjs MODULE.js [--reps N] FILE...
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { basename, resolve } from 'node:path';

const args = process.argv.slice(2);
const modulePath = args.shift();
let reps = 5;
if (args[0] === '--reps') { args.shift(); reps = Number(args.shift()); }
const createQuilloModule = createRequire(import.meta.url)(resolve(modulePath));
const M = await createQuilloModule();

for (const file of args) {
  const bytes = readFileSync(file);
  const text = M._malloc(bytes.length);
  M.HEAPU8.set(bytes, text);
  for (const [mode, options] of [['raw', 0], ['hex', 1]]) {
    const length = M._quillo_encode(text, bytes.length, options, 0, 0);
    const out = M._malloc(length);
    let best = Infinity;
    for (let i = 0; i < reps; ++i) {
      const start = process.hrtime.bigint();
      M._quillo_encode(text, bytes.length, options, out, length);
      best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e6);
    }
    M._free(out);
    console.log(JSON.stringify({ name: `${basename(file, '.txt')}_${mode}`, ms: best, bytes: bytes.length }));
  }
  M._free(text);
}
