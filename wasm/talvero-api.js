// The JavaScript API of talvero's WebAssembly build: folders, runs in workers, checks, helpers.
// For a page (a <script> defining Talvero) and for Node.js (require); README.md documents it.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Talvero = factory();
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  const inNode = typeof process === 'object' && process.versions && process.versions.node &&
                 typeof window === 'undefined' && typeof importScripts !== 'function';
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // Names travel to the module as strings of one character a byte; a name given as a string is
  // its UTF-8 bytes, as a UTF-8 terminal types it.
  function byteString(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return text;
  }
  function stringBytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  function toBytes(data) {
    if (data instanceof Uint8Array) return data;
    if (typeof data === 'string') return encoder.encode(data);
    if (data instanceof ArrayBuffer) return new Uint8Array(data);
    throw new TypeError('file contents are a string or a Uint8Array');
  }
  function nameKey(name) {
    return typeof name === 'string' ? byteString(encoder.encode(name)) : byteString(toBytes(name));
  }
  function keyName(key) {
    return decoder.decode(stringBytes(key));
  }

  // The files of a run: what it starts with, and what its writes leave, one write at a time.
  class Folder {
    constructor(files) {
      this.files = new Map();        // name key -> Uint8Array
      this.directories = new Set();  // name keys
      for (const [name, data] of Object.entries(files || {})) this.write(name, data);
    }
    write(name, data) {
      this.files.set(nameKey(name), toBytes(data));
    }
    directory(name) {
      this.directories.add(nameKey(name));
    }
    read(name) {
      return this.files.get(nameKey(name)) || null;
    }
    text(name) {
      const bytes = this.read(name);
      return bytes === null ? null : decoder.decode(bytes);
    }
    has(name) {
      return this.files.has(nameKey(name));
    }
    remove(name) {
      this.files.delete(nameKey(name));
    }
    names() {
      return Array.from(this.files.keys(), keyName).sort();
    }
    copy() {
      const other = new Folder();
      for (const [key, data] of this.files) other.files.set(key, data.slice());
      for (const key of this.directories) other.directories.add(key);
      return other;
    }
  }

  // A-Z only, as the interpreter lowers names.
  function lowerLetters(text) {
    return text.replace(/[A-Z]/g, (c) => c.toLowerCase());
  }

  function here() {
    if (inNode) return __dirname + '/';
    if (typeof document !== 'undefined' && document.currentScript) {
      return new URL('.', document.currentScript.src).href;
    }
    return new URL('.', self.location.href).href;
  }
  const loadedFrom = here();

  function startWorker(base) {
    if (inNode) {
      const { Worker } = require('worker_threads');
      const worker = new Worker(require('path').join(base, 'talvero-worker.js'));
      return {
        post: (message) => worker.postMessage(message),
        listen: (handler) => {
          worker.on('message', handler);
          worker.on('error', (error) => handler({ type: 'crash', message: String(error) }));
        },
        end: () => worker.terminate(),
      };
    }
    const worker = new Worker(base + 'talvero-worker.js');
    return {
      post: (message) => worker.postMessage(message),
      listen: (handler) => {
        worker.onmessage = (event) => handler(event.data);
        worker.onerror = (event) => handler({ type: 'crash', message: String(event.message) });
      },
      end: () => worker.terminate(),
    };
  }

  async function compile(base) {
    if (inNode) {
      const bytes = require('fs').readFileSync(require('path').join(base, 'talvero.wasm'));
      return WebAssembly.compile(bytes);
    }
    const response = fetch(base + 'talvero.wasm');
    if (WebAssembly.compileStreaming) {
      try {
        return await WebAssembly.compileStreaming(response);
      } catch (error) {
        // A server that does not send application/wasm: compiled from the bytes instead.
      }
    }
    return WebAssembly.compile(await (await fetch(base + 'talvero.wasm')).arrayBuffer());
  }

  // One run in a worker of its own; stop() ends the worker, and the folder stays as the
  // run's last finished write left it.
  class Run {
    constructor(talvero, folder, options) {
      this.folder = folder;
      this.worker = startWorker(talvero.base);
      this.finished = false;
      this.done = new Promise((resolve) => { this.resolve = resolve; });
      this.options = options;
      this.talvero = talvero;
      this.worker.listen((message) => this.receive(message));
      const files = [];
      for (const key of folder.directories) files.push([key, 'directory']);
      for (const [key, data] of folder.files) files.push([key, data.slice()]);
      this.worker.post({
        type: 'start',
        module: talvero.module,
        files,
        args: (options.args || []).map(nameKey),
        env: options.env || {},
        input: options.input === undefined ? null : toBytes(options.input),
        keyboard: typeof options.keyboard === 'function',
        helpers: Array.from(talvero.helpers.keys()),
      });
    }

    stop() {
      this.end({ status: null, stopped: true });
    }

    end(result) {
      if (this.finished) return;
      this.finished = true;
      this.worker.end();
      this.resolve(result);
    }

    reply(value) {
      if (!this.finished) this.worker.post({ type: 'reply', value });
    }

    async receive(message) {
      const options = this.options;
      switch (message.type) {
        case 'output':
          if (options.output) options.output(message.bytes);
          break;
        case 'error':
          if (options.error) options.error(message.bytes);
          break;
        case 'clear':
          if (options.clear) options.clear();
          break;
        case 'written':
          this.folder.files.set(message.name, message.bytes);
          break;
        case 'removed':
          this.folder.files.delete(message.name);
          break;
        case 'keyboard': {
          let typed = null;
          try {
            typed = await options.keyboard();
          } catch (error) {
            typed = null;  // a keyboard that fails ends the input
          }
          this.reply(typed === null || typed === undefined ? null : toBytes(typed));
          break;
        }
        case 'helper':
          this.reply(await this.runHelper(message.name, message.args));
          break;
        case 'exit':
          this.end({ status: message.status, stopped: false });
          break;
        case 'crash':
          this.end({ status: null, stopped: false, crash: message.message });
          break;
      }
    }

    // A helper works on the run's folder; what it writes goes back to the module's copy.
    async runHelper(name, args) {
      const helper = this.talvero.helpers.get(name);
      const changes = new Map();
      const folder = this.folder;
      const options = this.options;
      const io = {
        args: args.map(keyName),
        rawArgs: args.map(stringBytes),
        read: (file) => folder.read(file),
        text: (file) => folder.text(file),
        has: (file) => folder.has(file),
        names: () => folder.names(),
        write: (file, data) => {
          folder.write(file, data);
          changes.set(nameKey(file), folder.read(file));
        },
        remove: (file) => {
          folder.remove(file);
          changes.set(nameKey(file), null);
        },
        print: (text) => { if (options.output) options.output(toBytes(text)); },
      };
      let status;
      try {
        status = await helper(io.args, io);
        status = Number.isInteger(status) && status >= 0 ? status : 0;
      } catch (error) {
        if (options.error) {
          options.error(concat([stringBytes(name), encoder.encode(': ' + String(error) + '\n')]));
        }
        status = -2;
      }
      return { status, changes: Array.from(changes) };
    }
  }

  class Talvero {
    // The module compiled once; every run instantiates it afresh in its own worker.
    static async load(options) {
      const base = (options && options.base) || loadedFrom;
      const talvero = new Talvero(base, await compile(base));
      return talvero;
    }

    constructor(base, compiled) {
      this.base = base;
      this.module = compiled;
      this.helpers = new Map();
    }

    // A program of the # lines: helper(args, io) returns its exit status (or a promise of
    // it); io reads and writes the run's folder and prints on the run's output.
    register(name, helper) {
      this.helpers.set(lowerLetters(nameKey(name)), helper);
    }

    folder(files) {
      return new Folder(files);
    }

    // options: args (the command line after "talvero": options, the script's name, "/keep"),
    // input (typed bytes at the start), keyboard() (more typed text, null at the end of the
    // input), output(bytes), error(bytes), clear(), env.
    run(folder, options) {
      return new Run(this, folder, options || {});
    }

    // The checker's findings on a script's text, as its JSON report: the script is NAME.TVR
    // in a copy of folder (or of an empty one).
    async check(text, options) {
      options = options || {};
      const name = options.name || 'SCRIPT';
      const folder = (options.folder || new Folder()).copy();
      folder.write(name + '.TVR', text);
      const chunks = [];
      const args = ['--check', '--format=json'].concat(options.options || [], [name]);
      const result = await this.run(folder, { args, output: (bytes) => chunks.push(bytes),
                                              env: options.env }).done;
      const out = decoder.decode(concat(chunks));
      return { status: result.status, report: out ? JSON.parse(out) : null };
    }
  }

  function concat(chunks) {
    const size = chunks.reduce((n, c) => n + c.length, 0);
    const all = new Uint8Array(size);
    let at = 0;
    for (const c of chunks) {
      all.set(c, at);
      at += c.length;
    }
    return all;
  }

  Talvero.Folder = Folder;
  Talvero.concat = concat;
  return Talvero;
});
