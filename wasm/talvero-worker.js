// The worker of one talvero run: the module, its folder and the bridge to the host that started it.
// A page's Worker and a Node.js worker thread alike; talvero-api.js is the host.
'use strict';

const inNode = typeof importScripts !== 'function';
let port;
let createModule;
if (inNode) {
  const { parentPort } = require('worker_threads');
  port = { post: (message, transfer) => parentPort.postMessage(message, transfer) };
  parentPort.on('message', (message) => receive(message));
  createModule = require('./talvero.js');
} else {
  importScripts('talvero.js');
  createModule = createTalveroModule;  // eslint-disable-line no-undef
  port = { post: (message, transfer) => self.postMessage(message, transfer) };
  self.onmessage = (event) => receive(event.data);
}

// Bytes of the module's memory as a string of one character a byte, the form of names here.
function byteString(heap, pointer, size) {
  let end = size === undefined ? heap.indexOf(0, pointer) : pointer + size;
  let text = '';
  for (let i = pointer; i < end; i += 8192) {
    text += String.fromCharCode.apply(null, heap.subarray(i, Math.min(end, i + 8192)));
  }
  return text;
}

function stringBytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// A-Z only, as the interpreter lowers names.
function lowerLetters(text) {
  return text.replace(/[A-Z]/g, (c) => c.toLowerCase());
}

let wasm;  // the module instance
let replies = [];        // resolvers of the requests sent to the host, in order
let pendingInput = [];   // typed bytes not yet taken by the module
let inputEnded = false;
let askKeyboard = false;
let helpers = new Set();
const encoder = new TextEncoder();

function ask(message) {
  return new Promise((resolve) => {
    replies.push(resolve);
    port.post(message);
  });
}

function takeInput(pointer, size) {
  let given = 0;
  while (given < size && pendingInput.length > 0) {
    const chunk = pendingInput[0];
    const n = Math.min(size - given, chunk.length);
    wasm.HEAPU8.set(chunk.subarray(0, n), pointer + given);
    given += n;
    if (n === chunk.length) pendingInput.shift(); else pendingInput[0] = chunk.subarray(n);
  }
  return given;
}

// A C string in the module's memory, for the calls that take one; freed by the caller.
function cString(text) {
  const bytes = stringBytes(text);
  const pointer = wasm._malloc(bytes.length + 1);
  wasm.HEAPU8.set(bytes, pointer);
  wasm.HEAPU8[pointer + bytes.length] = 0;
  return pointer;
}

function put(name, data) {
  const namePointer = cString(name);
  if (data === null) {
    wasm._talvero_folder_remove(namePointer);
  } else if (data === 'directory') {
    wasm._talvero_folder_put_directory(namePointer);
  } else {
    const dataPointer = wasm._malloc(Math.max(1, data.length));
    wasm.HEAPU8.set(data, dataPointer);
    wasm._talvero_folder_put(namePointer, dataPointer, data.length);
    wasm._free(dataPointer);
  }
  wasm._free(namePointer);
}

// What the module's platform bodies call (platform/*-wasm.cpp).
const host = {
  output(pointer, size) {
    port.post({ type: 'output', bytes: wasm.HEAPU8.slice(pointer, pointer + size) });
  },
  // What the C library writes to standard output or error (wasm/library.js).
  stream(fd, pointer, size) {
    const bytes = wasm.HEAPU8.slice(pointer, pointer + size);
    port.post({ type: fd === 2 ? 'error' : 'output', bytes });
  },
  clear() {
    port.post({ type: 'clear' });
  },
  written(namePointer, pointer, size) {
    port.post({ type: 'written', name: byteString(wasm.HEAPU8, namePointer),
                bytes: wasm.HEAPU8.slice(pointer, pointer + size) });
  },
  removed(namePointer) {
    port.post({ type: 'removed', name: byteString(wasm.HEAPU8, namePointer) });
  },
  async keyboard(pointer, size) {
    while (pendingInput.length === 0 && !inputEnded) {
      if (!askKeyboard) {
        inputEnded = true;
        break;
      }
      const bytes = await ask({ type: 'keyboard' });
      if (bytes === null) inputEnded = true; else if (bytes.length > 0) pendingInput.push(bytes);
    }
    return takeInput(pointer, size);
  },
  hasHelper(pathPointer) {
    return helpers.has(lowerLetters(byteString(wasm.HEAPU8, pathPointer)));
  },
  async runHelper(pathPointer, argvPointer) {
    const heap32 = wasm.HEAPU32;
    const args = [];
    for (let p = argvPointer >> 2; heap32[p] !== 0; ++p) args.push(byteString(wasm.HEAPU8, heap32[p]));
    const path = byteString(wasm.HEAPU8, pathPointer);
    const reply = await ask({ type: 'helper', name: lowerLetters(path), args: args.slice(1) });
    for (const [name, data] of reply.changes) put(name, data);
    return reply.status;
  },
};

async function start(job) {
  helpers = new Set(job.helpers);
  askKeyboard = job.keyboard;
  if (job.input && job.input.length > 0) pendingInput.push(job.input);
  wasm = await createModule({
    talveroHost: host,
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(job.module, imports).then((instance) => done(instance));
      return {};
    },
    preRun: [(m) => Object.assign(m.ENV, job.env || {})],
    // emscripten's own messages (an abort).
    printErr: (text) => port.post({ type: 'error', bytes: encoder.encode(text + '\n') }),
  });
  for (const [name, data] of job.files) put(name, data);
  const argv = ['talvero'].concat(job.args);
  const pointers = argv.map(cString);
  const argvPointer = wasm._malloc(4 * (argv.length + 1));
  pointers.forEach((p, i) => { wasm.HEAPU32[(argvPointer >> 2) + i] = p; });
  wasm.HEAPU32[(argvPointer >> 2) + argv.length] = 0;
  const status = await wasm.ccall('main', 'number', ['number', 'number'],
                                    [argv.length, argvPointer], { async: true });
  port.post({ type: 'exit', status });
}

function receive(message) {
  if (message.type === 'start') {
    start(message).catch((error) => port.post({ type: 'crash', message: String(error) }));
  } else if (message.type === 'reply') {
    replies.shift()(message.value);
  }
}
