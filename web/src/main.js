// The playground: the script in an editor checked as it is typed, its run on a terminal beside
// it, the run's folder listed and editable, examples, a link that carries the script.
import { EditorState } from '@codemirror/state';
import { EditorView, keymap, lineNumbers, highlightActiveLine, drawSelection } from '@codemirror/view';
import { defaultKeymap, history as editHistory, historyKeymap } from '@codemirror/commands';
import { syntaxHighlighting, defaultHighlightStyle } from '@codemirror/language';
import { linter, lintGutter, forceLinting } from '@codemirror/lint';
import { Terminal } from '@xterm/xterm';
import { tvrLanguage } from './language.js';
import { decode437, encode437 } from './cp437.js';
import examples from 'talvero-generated/examples.json';
import anchors from 'talvero-generated/anchors.json';

const $ = (id) => document.getElementById(id);
const decoder = new TextDecoder();
const encoder = new TextEncoder();

const page = {
  talvero: null,
  folder: null,
  run: null,
  checks: 0,  // the number of the latest check: an older one's answer is dropped
};

// --- The terminal: the run's screen, and a keyboard that types whole lines with echo. ---

const terminal = new Terminal({ convertEol: true, cols: 80, rows: 24, fontSize: 14,
                                scrollback: 2000 });
const keyboard = { line: '', waiting: null, typed: [] };

function deliver(text) {
  if (keyboard.waiting) {
    const resolve = keyboard.waiting;
    keyboard.waiting = null;
    resolve(text);
  } else {
    keyboard.typed.push(text);
  }
}

terminal.onData((data) => {
  if (!page.run) return;
  for (const c of data) {
    if (c === '\r') {
      terminal.write('\r\n');
      deliver(keyboard.line + '\n');
      keyboard.line = '';
    } else if (c === '\x7f' || c === '\b') {
      if (keyboard.line) {
        keyboard.line = Array.from(keyboard.line).slice(0, -1).join('');
        terminal.write('\b \b');
      }
    } else if (c === '\x04') {  // Ctrl-D: the end of the input
      deliver(null);
    } else if (c >= ' ' || c === '\t') {
      keyboard.line += c;
      terminal.write(c);
    }
  }
});

function nextLine() {
  if (keyboard.typed.length) return Promise.resolve(keyboard.typed.shift());
  return new Promise((resolve) => { keyboard.waiting = resolve; });
}

// --- The script and its folder. ---

function scriptName() {
  return ($('name').value.trim() || 'SCRIPT').replace(/\.tvr$/i, '');
}

function codePage() {
  return $('cp437').checked;
}

// The script's bytes as the file holds them: UTF-8, or code page 437 with the switch on.
function scriptBytes(text) {
  return codePage() ? encode437(text) : encoder.encode(text);
}

function fileText(bytes) {
  return codePage() ? decode437(bytes) : decoder.decode(bytes);
}

function writeScript() {
  page.folder.write(scriptName() + '.TVR', scriptBytes(editor.state.doc.toString()));
}

function showFiles() {
  const list = $('files');
  const chosen = list.value;
  list.innerHTML = '';
  for (const name of page.folder.names()) {
    const option = document.createElement('option');
    option.value = option.textContent = name;
    list.appendChild(option);
  }
  if (page.folder.names().includes(chosen)) list.value = chosen;
}

function openFile() {
  const name = $('files').value;
  if (!name) return;
  $('file-name').value = name;
  $('file-text').value = fileText(page.folder.read(name));
}

function saveFile() {
  const name = $('file-name').value.trim();
  if (!name) return;
  const bytes = codePage() ? encode437($('file-text').value) : encoder.encode($('file-text').value);
  page.folder.write(name, bytes);
  showFiles();
  $('files').value = name;
  if (name.toUpperCase() === scriptName().toUpperCase() + '.TVR') setScript(fileText(bytes));
}

function removeFile() {
  const name = $('file-name').value.trim();
  page.folder.remove(name);
  $('file-text').value = '';
  showFiles();
}

// --- Running. ---

function setRunning(running) {
  $('run').disabled = running;
  $('stop').disabled = !running;
  document.body.classList.toggle('running', running);
}

async function run() {
  if (page.run) return;
  writeScript();
  terminal.reset();
  keyboard.line = '';
  keyboard.typed = [];
  keyboard.waiting = null;
  const args = [];
  if (codePage()) args.push('--codepage', '437');
  args.push(scriptName());
  if ($('keep').checked) args.push('/keep');
  $('status').textContent = 'running';
  setRunning(true);
  terminal.focus();
  const current = page.talvero.run(page.folder, {
    args,
    keyboard: nextLine,
    output: (bytes) => terminal.write(bytes),
    error: (bytes) => terminal.write('\x1b[31m' + decoder.decode(bytes) + '\x1b[0m'),
    clear: () => terminal.write('\x1b[2J\x1b[3J\x1b[H'),
  });
  page.run = current;
  const result = await current.done;
  page.run = null;
  setRunning(false);
  if (keyboard.waiting) keyboard.waiting(null);
  $('status').textContent = result.stopped ? 'stopped' : result.crash ? 'failed: ' + result.crash
    : 'ended with status ' + result.status;
  showFiles();
}

function stop() {
  if (page.run) page.run.stop();
}

// --- Checking as the script is typed. ---

function documentation(code) {
  const anchor = anchors[code];
  if (!anchor) return null;
  const link = document.createElement('a');
  link.href = 'language.html#' + anchor;
  link.target = '_blank';
  link.textContent = code;
  return link;
}

function lineRange(doc, number) {
  const line = doc.line(Math.min(Math.max(number, 1), doc.lines));
  const text = line.text;
  const start = text.length - text.trimStart().length;
  const end = text.trimEnd().length;
  return end > start ? { from: line.from + start, to: line.from + end } : { from: line.from, to: line.to };
}

// A finding's fixes (from the checker's report) as editor actions: each edit replaces lines.
function actionsOf(finding) {
  return (finding.fixes || []).map((fix) => ({
    name: fix.title,
    apply(view) {
      const doc = view.state.doc;
      const changes = fix.edits.map((e) => {
        const first = doc.line(e.line);
        const last = doc.line(Math.min(e.line + (e.lines || 1) - 1, doc.lines));
        return { from: first.from, to: last.to, insert: e.text };
      });
      view.dispatch({ changes });
    },
  }));
}

async function check(view) {
  if (!page.talvero) return [];
  const number = ++page.checks;
  const text = view.state.doc.toString();
  const options = codePage() ? ['--codepage', '437'] : [];
  let report;
  try {
    ({ report } = await page.talvero.check(scriptBytes(text),
                                           { name: scriptName(), options, folder: page.folder }));
  } catch (error) {
    $('status').textContent = 'the check failed: ' + error;
    return [];
  }
  if (number !== page.checks || !report) return [];
  const findings = report.files[0].findings || [];
  $('findings').textContent = report.files[0].summary || '';
  return findings.map((f) => {
    const range = lineRange(view.state.doc, f.line);
    return {
      ...range,
      severity: f.severity === 'error' ? 'error' : 'warning',
      source: 'talvero',
      message: f.message + (f.notes.length ? '\n' + f.notes.join('\n') : ''),
      renderMessage() {
        const box = document.createElement('span');
        box.className = 'finding';
        box.textContent = f.message + ' ';
        const link = documentation(f.code);
        box.appendChild(link || document.createTextNode('[' + f.code + ']'));
        for (const note of f.notes) {
          const line = document.createElement('div');
          line.textContent = note;
          box.appendChild(line);
        }
        return box;
      },
      actions: actionsOf(f),
    };
  });
}

// --- The editor. ---

const editor = new EditorView({
  parent: $('editor'),
  state: EditorState.create({
    doc: '',
    extensions: [
      lineNumbers(), editHistory(), drawSelection(), highlightActiveLine(),
      keymap.of([...defaultKeymap, ...historyKeymap]),
      syntaxHighlighting(defaultHighlightStyle), tvrLanguage,
      linter(check, { delay: 250 }), lintGutter(),
    ],
  }),
});

function setScript(text) {
  editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: text } });
}

// --- Examples and shared links. ---

function base64Bytes(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

function pickExample(name) {
  const example = examples.scripts.find((e) => e.name === name);
  if (!example) return;
  const bytes = base64Bytes(example.bytes);
  $('cp437').checked = example.codepage === '437';
  $('name').value = name;
  setScript(fileText(bytes));
  location.hash = '';
}

function linkOf() {
  const fields = new URLSearchParams();
  fields.set('name', scriptName());
  if (codePage()) fields.set('cp', '437');
  const bytes = encoder.encode(editor.state.doc.toString());
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  fields.set('script', btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, ''));
  return location.href.split('#')[0] + '#' + fields.toString();
}

function fromLink() {
  const fields = new URLSearchParams(location.hash.slice(1));
  const script = fields.get('script');
  if (script === null) return false;
  const padded = script.replace(/-/g, '+').replace(/_/g, '/');
  $('name').value = fields.get('name') || 'SCRIPT';
  $('cp437').checked = fields.get('cp') === '437';
  setScript(decoder.decode(base64Bytes(padded + '='.repeat((4 - padded.length % 4) % 4))));
  return true;
}

async function share() {
  const link = linkOf();
  history.replaceState(null, '', link);
  $('link').value = link;
  try {
    await navigator.clipboard.writeText(link);
    $('status').textContent = 'link copied';
  } catch (error) {
    $('status').textContent = 'link in the address bar';
  }
}

// --- Start. ---

async function start() {
  terminal.open($('terminal'));
  for (const e of examples.scripts) {
    const option = document.createElement('option');
    option.value = option.textContent = e.name;
    $('example').appendChild(option);
  }
  page.talvero = await Talvero.load();
  for (const [name, helper] of Object.entries(self.talveroHelpers || {})) {
    page.talvero.register(name, helper);
  }
  page.folder = page.talvero.folder({});
  for (const [name, data] of Object.entries(examples.files)) page.folder.write(name, base64Bytes(data));
  if (!fromLink()) pickExample('tour');
  $('run').onclick = run;
  $('stop').onclick = stop;
  $('share').onclick = share;
  $('example').onchange = () => pickExample($('example').value);
  $('files').onchange = openFile;
  $('save-file').onclick = saveFile;
  $('remove-file').onclick = removeFile;
  $('cp437').onchange = () => forceLinting(editor);
  showFiles();
  setRunning(false);
  forceLinting(editor);
  document.body.dataset.ready = 'yes';
  $('status').textContent = 'ready';
  if (new URLSearchParams(location.search).has('run')) run();
}

start();
self.playground = { editor, terminal, page, run, stop, setScript };
