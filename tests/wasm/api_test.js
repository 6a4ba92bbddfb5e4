// The JavaScript API of the WebAssembly build, used as a page uses it, under Node.js's test runner.
//   node api_test.js BUILD_DIR EXAMPLES_DIR
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const path = require('path');

const [buildDir, examplesDir] = process.argv.slice(2);
const Talvero = require(path.resolve(buildDir, 'talvero-api.js'));
const decoder = new TextDecoder();

let talvero;
test.before(async () => {
  talvero = await Talvero.load();
  for (const helper of ['greet.js', 'tally.js']) {
    const { name, helper: run } = require(path.resolve(examplesDir, 'wasm', helper));
    talvero.register(name, run);
  }
});

// A run to its end: its status, its whole output and the events in their order.
async function runToEnd(folder, options) {
  const chunks = [];
  const events = [];
  const run = talvero.run(folder, Object.assign({
    output: (bytes) => { chunks.push(bytes); events.push('output'); },
    error: (bytes) => events.push('error: ' + decoder.decode(bytes)),
    clear: () => events.push('clear'),
  }, options));
  const result = await run.done;
  return { result, out: decoder.decode(Talvero.concat(chunks)), events };
}

// The lines after the banner and the "Interpreting" line.
function body(out) {
  return out.split('\n').slice(5).join('\n');
}

const variableScript = 'beginprogram\nvariable\nColour\nBlue Green\nendvariable\n' +
                       'viewvariable\ncolour\nendprogram\n';

test('a run reads its folder and leaves its writes there with /keep', async () => {
  const folder = talvero.folder({ 'PAINT.TVR': variableScript });
  const { result, out } = await runToEnd(folder, { args: ['paint', '/keep'] });
  assert.deepStrictEqual(result, { status: 0, stopped: false });
  assert.strictEqual(body(out), 'Blue Green\n');
  assert.strictEqual(folder.text('colour.var'), 'Blue Green\r\n');
  assert.deepStrictEqual(folder.names(), ['PAINT.TVR', 'colour.var']);
});

test('without /keep the end of the run deletes the values', async () => {
  const folder = talvero.folder({ 'PAINT.TVR': variableScript });
  const { result, out } = await runToEnd(folder, { args: ['paint'] });
  assert.strictEqual(result.status, 0);
  assert.strictEqual(body(out), 'Blue Green\n\n\nDeleting any .VAR/.RET files...\n');
  assert.deepStrictEqual(folder.names(), ['PAINT.TVR']);
});

test('the start-up clears the screen first, unless --no-clear', async () => {
  const script = { 'E.TVR': 'beginprogram\nendprogram\n' };
  const cleared = await runToEnd(talvero.folder(script), { args: ['e'] });
  assert.strictEqual(cleared.events[0], 'clear');
  const kept = await runToEnd(talvero.folder(script), { args: ['--no-clear', 'e'] });
  assert.ok(!kept.events.includes('clear'));
});

test('a keyboard read waits for the keyboard callback, which may answer later', async () => {
  const folder = talvero.folder({
    'ASK.TVR': 'beginprogram\nuserinput\nname\nuserinput\nother\nendprogram\n',
  });
  const answers = ['Ada\nBy', 'ron\n'];
  let asked = 0;
  const keyboard = () => new Promise((resolve) => {
    ++asked;
    setTimeout(() => resolve(answers.shift() || null), 20);
  });
  const { result } = await runToEnd(folder, { args: ['ask', '/keep'], keyboard });
  assert.strictEqual(result.status, 0);
  assert.strictEqual(asked, 2);
  assert.strictEqual(folder.text('name.var'), 'Ada\r\n');
  assert.strictEqual(folder.text('other.var'), 'Byron\r\n');
});

test('input given at the start is typed before the keyboard is asked', async () => {
  const folder = talvero.folder({ 'ASK.TVR': 'beginprogram\nuserinput\nname\nendprogram\n' });
  const { result } = await runToEnd(folder, { args: ['ask', '/keep'], input: 'Grace\n' });
  assert.strictEqual(result.status, 0);
  assert.strictEqual(folder.text('name.var'), 'Grace\r\n');
});

test('stop ends the worker and the folder keeps the last finished write', async () => {
  const folder = talvero.folder({
    'HANG.TVR': 'beginprogram\nvariable\nfirst\none\nendvariable\nuserinput\nsecond\nendprogram\n',
  });
  let run;
  const asked = new Promise((resolve) => {
    run = talvero.run(folder, { args: ['hang'], keyboard: () => { resolve(); return new Promise(() => {}); } });
  });
  await asked;
  run.stop();
  assert.deepStrictEqual(await run.done, { status: null, stopped: true });
  assert.strictEqual(folder.text('first.var'), 'one\r\n');
  assert.ok(!folder.has('second.var'));
});

test('a run that fails gives the message and status 1', async () => {
  const folder = talvero.folder({ 'BAD.TVR': 'beginprogram\ngoto\nnowhere\nendprogram\n' });
  const { result, out } = await runToEnd(folder, { args: ['bad'] });
  assert.strictEqual(result.status, 1);
  assert.strictEqual(body(out), 'LABEL "nowhere" not found!\n');
});

test('helpers get their parameters, print in order and write return files', async () => {
  const folder = talvero.folder({
    'H.TVR': 'beginprogram\ndisplay\nbefore\nenddisplay\n#Greet\n2\nAda\nvariable\nwho\n' +
             'showreturns\ncount\n#tally\n2\nruns\nRuns\n#tally\n2\nruns\nRuns\nendprogram\n',
    'who.var': 'Lovelace\r\n',
  });
  const { result, out } = await runToEnd(folder, { args: ['h', '/keep'] });
  assert.strictEqual(result.status, 0);
  assert.strictEqual(body(out), 'before\ngreet received 2 parameter(s):\n  Hello, ada!\n' +
                     '  Hello, Lovelace!\n2\nruns 1:\nruns 2:\n');
  assert.strictEqual(folder.text('count.ret'), '2\n');
  assert.strictEqual(folder.text('runs.ret'), '2\r\n');
});

test('a helper that throws ends abnormally and the run goes on', async () => {
  talvero.register('#broken', () => { throw new Error('no luck'); });
  const folder = talvero.folder({ 'B.TVR': 'beginprogram\n#broken\n0\nendprogram\n' });
  const { result, events } = await runToEnd(folder, { args: ['b'] });
  assert.strictEqual(result.status, 0);
  assert.deepStrictEqual(events.filter((e) => e.startsWith('error')),
                         ['error: #broken: Error: no luck\n', 'error: talvero: #broken ended by an error\n']);
});

test('standard error gets the bytes written, in the code page of the name', async () => {
  const name = Buffer.from('#caf\x82', 'latin1');
  talvero.register(new Uint8Array(name), () => { throw new Error('no luck'); });
  const folder = talvero.folder({
    'B.TVR': new Uint8Array(Buffer.concat([Buffer.from('beginprogram\n'), name,
                                          Buffer.from('\n0\nendprogram\n')])),
  });
  const errors = [];
  const run = talvero.run(folder, { args: ['b', 'more'], error: (bytes) => errors.push(bytes) });
  assert.strictEqual((await run.done).status, 0);
  assert.deepStrictEqual(Buffer.from(Talvero.concat(errors)),
                         Buffer.concat([name, Buffer.from(': Error: no luck\ntalvero: '), name,
                                        Buffer.from(' ended by an error\n'),
                                        Buffer.from("talvero: argument 'more' ignored\n")]));
});

test('the language server is no run of the page, and ends without a crash', async () => {
  const { result } = await runToEnd(talvero.folder(), { args: ['--lsp'] });
  assert.strictEqual(result.crash, undefined);
  assert.ok(Number.isInteger(result.status));
});

test('a # line with no helper is a program that cannot be started', async () => {
  const folder = talvero.folder({ 'N.TVR': 'beginprogram\n#nothing\n0\nendprogram\n' });
  const { result, out } = await runToEnd(folder, { args: ['n'] });
  assert.strictEqual(result.status, 1);
  assert.strictEqual(body(out), '****ERROR ACCESSING SYSTEM COMMAND "#nothing"****\n');
});

test('check gives the findings as JSON', async () => {
  const { status, report } = await talvero.check('beginprogram\ngoto\nnowhere\nendprogram\n',
                                                 { name: 'T' });
  assert.strictEqual(status, 1);
  const [file] = report.files;
  assert.strictEqual(file.path, 'T.TVR');
  assert.deepStrictEqual(file.findings.map((f) => [f.line, f.code, f.severity, f.message]),
                         [[2, 'TVR114', 'error', 'LABEL "nowhere" not found!']]);
  const clean = await talvero.check('beginprogram\nendprogram\n');
  assert.strictEqual(clean.status, 0);
  assert.deepStrictEqual(clean.report.files[0].findings, []);
});

test('a code page converts the script for the page, which is UTF-8', async () => {
  const folder = talvero.folder({ 'CP.TVR': new Uint8Array([...Buffer.from('beginprogram\ndisplay\nCaf'), 0x82,
                                                            ...Buffer.from('\nenddisplay\nendprogram\n')]) });
  const { out } = await runToEnd(folder, { args: ['--codepage', '437', 'cp'] });
  assert.strictEqual(body(out), 'Café\n');
  const byEnvironment = await runToEnd(folder, { args: ['cp'], env: { TALVERO_CODEPAGE: '437' } });
  assert.strictEqual(body(byEnvironment.out), 'Café\n');
});
