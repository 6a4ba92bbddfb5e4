#!/usr/bin/env node
// talvero's WebAssembly build as a command: the current directory as the run's folder, standard
// input as its keyboard, through the JavaScript API. The tests run the module so.
//   node talvero-node.js [talvero's arguments]
// TALVERO_HELPERS names a directory of helper scripts (examples/wasm/), each a # program;
// TALVERO_HELPER_FILES, a JSON object, registers more under the names it gives them.
'use strict';

const fs = require('fs');
const path = require('path');
const Talvero = require('./talvero-api.js');

// The directory's regular files and directories, by their names' bytes.
function readFolder(folder, dir, prefix) {
  for (const entry of fs.readdirSync(dir, { encoding: 'buffer', withFileTypes: true })) {
    const name = Buffer.concat([prefix, entry.name]);
    const full = Buffer.concat([dir, Buffer.from('/'), entry.name]);
    if (entry.isDirectory()) {
      folder.directory(name);
      readFolder(folder, full, Buffer.concat([name, Buffer.from('/')]));
    } else if (entry.isFile()) {
      folder.write(name, new Uint8Array(fs.readFileSync(full)));
    }
  }
}

// What the run changed in its folder, done to the directory: files written anew, files
// removed deleted. A file the run left as it found it is not touched, so what others wrote
// to it meanwhile (standard output sent into the directory) stays.
function writeBack(folder, before) {
  for (const [key, data] of folder.files) {
    const old = before.get(key);
    if (old === undefined || !Buffer.from(old).equals(Buffer.from(data))) {
      fs.writeFileSync(Buffer.from(key, 'latin1'), data);
    }
  }
  for (const key of before.keys()) {
    if (!folder.files.has(key)) fs.rmSync(Buffer.from(key, 'latin1'), { force: true });
  }
}

function registerHelpers(talvero, dir, files) {
  for (const file of dir ? fs.readdirSync(dir) : []) {
    if (!file.endsWith('.js')) continue;
    const { name, helper } = require(path.resolve(dir, file));
    talvero.register(name, helper);
  }
  for (const [name, file] of Object.entries(files ? JSON.parse(files) : {})) {
    talvero.register(name, require(path.resolve(file)).helper);
  }
}

// Standard input in the chunks it comes in, taken as the run asks for more.
function keyboard() {
  const chunks = [];
  let ended = false;
  let waiting = null;
  process.stdin.on('data', (chunk) => {
    chunks.push(new Uint8Array(chunk));
    if (waiting) waiting();
  });
  process.stdin.on('end', () => {
    ended = true;
    if (waiting) waiting();
  });
  process.stdin.on('error', () => {
    ended = true;
    if (waiting) waiting();
  });
  return async () => {
    while (chunks.length === 0 && !ended) await new Promise((resolve) => { waiting = resolve; });
    waiting = null;
    return chunks.length > 0 ? chunks.shift() : null;
  };
}

async function main() {
  const talvero = await Talvero.load();
  registerHelpers(talvero, process.env.TALVERO_HELPERS, process.env.TALVERO_HELPER_FILES);
  const folder = talvero.folder();
  readFolder(folder, Buffer.from('.'), Buffer.alloc(0));
  const before = new Map(folder.files);
  const env = {};
  if (process.env.TALVERO_CODEPAGE !== undefined) env.TALVERO_CODEPAGE = process.env.TALVERO_CODEPAGE;
  const run = talvero.run(folder, {
    args: process.argv.slice(2),
    env,
    keyboard: keyboard(),
    output: (bytes) => process.stdout.write(bytes),
    error: (bytes) => process.stderr.write(bytes),
  });
  const result = await run.done;
  process.stdin.destroy();
  writeBack(folder, before);
  if (result.crash) {
    process.stderr.write('talvero-node: the module failed: ' + result.crash + '\n');
    process.exitCode = 70;
    return;
  }
  process.exitCode = result.status;
}

main();
