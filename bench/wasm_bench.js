// The WebAssembly build's size and its first run: how much a page loads, and how soon the tour ends.
//   node --no-experimental-fetch bench/wasm_bench.js BUILD_DIR [ROUNDS]
// BUILD_DIR is a build of cmake/emscripten-wasm32.cmake. Sizes are of the module and its glue
// (talvero.wasm, talvero.js) and of the API and its worker, raw, gzip -9 and brotli. Each round
// is a fresh Node.js process: it compiles the module (the load), then runs examples/tour.TVR
// with the examples' helpers and "Ada" typed, and a second run after it; the median and the
// worst of the rounds are shown.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const examples = path.resolve(__dirname, '..', 'examples');

async function once(buildDir) {
  const start = process.hrtime.bigint();
  const Talvero = require(path.resolve(buildDir, 'talvero-api.js'));
  const talvero = await Talvero.load();
  const loaded = process.hrtime.bigint();
  for (const file of fs.readdirSync(path.join(examples, 'wasm'))) {
    const { name, helper } = require(path.join(examples, 'wasm', file));
    talvero.register(name, helper);
  }
  const files = {};
  for (const file of fs.readdirSync(examples)) {
    if (file.endsWith('.TVR')) files[file] = fs.readFileSync(path.join(examples, file));
  }
  const times = [];
  let last = loaded;
  for (let i = 0; i < 2; ++i) {
    let out = '';
    const run = talvero.run(talvero.folder(files), {
      args: ['tour'], input: 'Ada\n', output: (bytes) => { out += Buffer.from(bytes); },
    });
    const result = await run.done;
    if (result.status !== 0 || !out.includes('Hello, Ada Lovelace!')) {
      throw new Error('the tour did not end well: ' + JSON.stringify(result));
    }
    const now = process.hrtime.bigint();
    times.push(Number(now - last) / 1e6);
    last = now;
  }
  return { load: Number(loaded - start) / 1e6, first: times[0], second: times[1] };
}

function sizes(buildDir) {
  console.log('file                  raw      gzip -9   brotli');
  let total = [0, 0, 0];
  for (const file of ['talvero.wasm', 'talvero.js', 'talvero-api.js', 'talvero-worker.js']) {
    const bytes = fs.readFileSync(path.join(buildDir, file));
    const row = [bytes.length, zlib.gzipSync(bytes, { level: 9 }).length,
                 zlib.brotliCompressSync(bytes).length];
    if (file === 'talvero.wasm' || file === 'talvero.js') total = total.map((t, i) => t + row[i]);
    console.log(file.padEnd(18) + row.map((n) => String(n).padStart(10)).join(''));
  }
  console.log('module and glue   ' + total.map((n) => String(n).padStart(10)).join(''));
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const [buildDir, roundsArg] = process.argv.slice(2);
  if (!buildDir) throw new Error('usage: wasm_bench.js BUILD_DIR [ROUNDS]');
  if (roundsArg === '--once') {
    process.stdout.write(JSON.stringify(await once(buildDir)));
    return;
  }
  sizes(buildDir);
  const rounds = Number(roundsArg || 10);
  const results = [];
  for (let i = 0; i < rounds; ++i) {
    const out = childProcess.execFileSync(process.execPath,
      ['--no-experimental-fetch', __filename, buildDir, '--once']);
    results.push(JSON.parse(out));
  }
  console.log('\n%d rounds, each a fresh process (ms)   median     worst', rounds);
  for (const [key, label] of [['load', 'load (compile the module)'],
                              ['first', 'first run of the tour after it'],
                              ['second', 'second run']]) {
    const values = results.map((r) => r[key]);
    console.log(label.padEnd(38) + median(values).toFixed(1).padStart(8) +
                Math.max(...values).toFixed(1).padStart(10));
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
