#!/usr/bin/env node
// The playground in Debian's Chromium, driven by playwright-core, served from 127.0.0.1: the
// tour runs with a name typed into its terminal, a misspelt keyword is marked in the editor
// and its quick fix mends it,
// a #tally helper hands a return file to an if, code page 437 draws its boxes, Stop ends an
// endless loop, and a shared link brings the script back.
// Usage: node playground_test.js BUILT_PAGE_DIR    (exit 77, skipped, without Chromium)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, chromiumOptions } = require('./serve.js');

const pageDir = process.argv[2];
if (!pageDir || !fs.existsSync(path.join(pageDir, 'index.html'))) {
  console.error('usage: node playground_test.js BUILT_PAGE_DIR (with index.html)');
  process.exit(2);
}
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(chromiumPath)) {
  console.log('SKIP: no Chromium at ' + chromiumPath);
  process.exit(77);
}
const { chromium } = require(path.join(__dirname, '..', '..', 'web', 'node_modules', 'playwright-core'));

const WAIT = 20000;

// The terminal's lines as text, trailing blanks cut.
function screen(page) {
  return page.evaluate(() => {
    const buffer = self.playground.terminal.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; ++i) lines.push(buffer.getLine(i).translateToString(true));
    return lines.join('\n').replace(/\n+$/, '');
  });
}

async function waitForScreen(page, text) {
  await page.waitForFunction((wanted) => {
    const buffer = self.playground.terminal.buffer.active;
    for (let i = 0; i < buffer.length; ++i) {
      if (buffer.getLine(i).translateToString(true).includes(wanted)) return true;
    }
    return false;
  }, text, { timeout: WAIT });
}

async function open(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  await page.waitForSelector('body[data-ready="yes"]', { timeout: WAIT });
  await page.waitForSelector('.cm-editor');
  await page.waitForSelector('.xterm');
  page.errors = errors;
  return page;
}

async function setScript(page, name, text) {
  await page.fill('#name', name);
  await page.evaluate((t) => self.playground.setScript(t), text);
}

async function runToEnd(page) {
  await page.click('#run');
  await page.waitForFunction(() => /^ended/.test(document.getElementById('status').textContent),
                             null, { timeout: WAIT });
  return page.textContent('#status');
}

const checks = {
  async 'the tour runs, and a name typed into its terminal reaches userinput'(browser, url) {
    const page = await open(browser, url);
    await page.click('#run');
    await waitForScreen(page, 'What is your name? Type it and press RETURN.');
    await page.click('#terminal');
    await page.keyboard.type('Grace');
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'That was the tour.');
    const text = await screen(page);
    const status = await page.textContent('#status');
    for (const wanted of ['Interpreting tour.TVR...', 'Welcome to talvero.', 'You typed:\nGrace',
                          'Hello, world!', 'Deleting any .VAR/.RET files...']) {
      if (!text.includes(wanted)) return `the screen lacks ${JSON.stringify(wanted)}:\n${text}`;
    }
    if (status !== 'ended with status 0') return 'status: ' + status;
    return page.errors.join('\n');
  },

  async 'a misspelt keyword is marked in the editor with its code, and its quick fix mends it'(browser, url) {
    const page = await open(browser, url);
    await setScript(page, 'TYPO', 'beginprogram\ndispaly\nendprogram\n');
    await page.waitForSelector('.cm-lintRange-warning', { timeout: WAIT });
    const marked = await page.$eval('.cm-lintRange-warning', (e) => e.textContent);
    await page.hover('.cm-lintRange-warning');
    await page.waitForSelector('.cm-tooltip-lint', { timeout: WAIT });
    const tip = await page.textContent('.cm-tooltip-lint');
    if (marked !== 'dispaly') return 'marked: ' + marked;
    if (!tip.includes('"dispaly" does nothing: did you mean display?') || !tip.includes('TVR207')) {
      return 'tooltip: ' + tip;
    }
    const link = await page.$eval('.cm-tooltip-lint a', (a) => a.getAttribute('href'));
    if (!/^language\.html#tvr207-/.test(link)) return 'documentation link: ' + link;
    // Its quick fix mends it: the tooltip's action, from the checker's fix, rewrites the line.
    const action = await page.textContent('.cm-tooltip-lint .cm-diagnosticAction');
    if (action !== 'Change to display') return 'the action: ' + action;
    await page.click('.cm-tooltip-lint .cm-diagnosticAction');
    const text = await page.evaluate(() => self.playground.editor.state.doc.toString());
    if (text !== 'beginprogram\ndisplay\nendprogram\n') return 'after the fix: ' + JSON.stringify(text);
    return page.errors.join('\n');
  },

  async 'a #tally helper writes its return file, and an if reads it'(browser, url) {
    const page = await open(browser, url);
    await setScript(page, 'TALLY', 'beginprogram\n#tally\n2\nn\nCount\nif\nreturn\nn\nequals\n' +
                    'value\n1\ndisplay\ntallied once\nenddisplay\nendif\nendprogram\n');
    await page.check('#keep');
    const status = await runToEnd(page);
    const text = await screen(page);
    const files = await page.$$eval('#files option', (o) => o.map((e) => e.value));
    if (!text.includes('count 1:\ntallied once')) return 'the screen:\n' + text;
    if (!files.includes('n.ret')) return 'files: ' + files.join(' ');
    await page.selectOption('#files', 'n.ret');
    const shown = await page.inputValue('#file-text');
    const held = await page.evaluate(() => self.playground.page.folder.text('n.ret'));
    if (held !== '1\r\n' || shown.trim() !== '1') return 'n.ret holds ' + JSON.stringify([held, shown]);
    return status === 'ended with status 0' ? page.errors.join('\n') : 'status: ' + status;
  },

  async 'code page 437 draws the DOS menu\'s boxes'(browser, url) {
    const page = await open(browser, url);
    await page.selectOption('#example', 'dosmenu');
    if (!(await page.isChecked('#cp437'))) return 'the switch is off for the DOS example';
    await page.click('#run');
    await waitForScreen(page, '\u2554');
    await page.screenshot({ path: path.join(os.tmpdir(), 'talvero-playground-cp437.png') });
    const text = await screen(page);
    await page.click('#stop');
    if (!/\u2554\u2550+\u2557/.test(text) || !/\u255a\u2550+\u255d/.test(text)) {
      return 'no box on the screen:\n' + text;
    }
    return page.errors.join('\n');
  },

  async 'Stop ends an endless loop and the page goes on'(browser, url) {
    const page = await open(browser, url);
    await setScript(page, 'LOOP', 'beginprogram\nagain:\ngoto\nagain:\n');
    await page.click('#run');
    await page.waitForFunction(() => document.body.classList.contains('running'));
    await page.click('#stop');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'stopped',
                               null, { timeout: WAIT });
    const answer = await page.evaluate(() => 6 * 7);
    const runAgain = await page.isEnabled('#run');
    if (answer !== 42 || !runAgain) return 'the page is not responsive after Stop';
    return page.errors.join('\n');
  },

  async 'a shared link brings the script back'(browser, url) {
    const page = await open(browser, url);
    const script = 'beginprogram\ndisplay\nCaf\u00e9 \u2554\u2550\u2557 shared\nenddisplay\nendprogram\n';
    await setScript(page, 'SHARED', script);
    await page.click('#share');
    const link = await page.inputValue('#link');
    const other = await open(browser, link);
    const restored = await other.evaluate(() => self.playground.editor.state.doc.toString());
    const name = await other.inputValue('#name');
    if (restored !== script || name !== 'SHARED') return 'restored ' + JSON.stringify([name, restored]);
    return page.errors.concat(other.errors).join('\n');
  },
};

async function main() {
  const server = await serve(pageDir);
  const browser = await chromium.launch(chromiumOptions());
  const failures = [];
  let passed = 0;
  for (const [name, check] of Object.entries(checks)) {
    let problem;
    try {
      problem = await check(browser, server.url);
    } catch (error) {
      problem = String(error && error.stack || error);
    }
    if (problem) failures.push(`${name}: ${problem}`);
    else ++passed;
  }
  await browser.close();
  await server.close();
  for (const f of failures) console.log('FAIL ' + f);
  console.log(`${passed} passed, ${failures.length} failed`);
  process.exit(failures.length ? 1 : 0);
}

main();
