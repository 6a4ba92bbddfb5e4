#!/usr/bin/env node
// The playground's download and its first screen: every file of the built page, raw and
// compressed (gzip -9, brotli), and, in fresh headless Chromium pages, the time from the start
// of the page's load to the tour's first text on the terminal (the page run with ?run).
// Usage: node bench/web_bench.js BUILT_PAGE_DIR [ROUNDS]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { serve, chromiumOptions } = require('../tests/web/serve.js');
const { chromium } = require(path.join(__dirname, '..', 'web', 'node_modules', 'playwright-core'));

const [pageDir, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 5);

function sizes() {
  const total = { raw: 0, gzip: 0, brotli: 0 };
  for (const name of fs.readdirSync(pageDir).sort()) {
    if (name === 'language.html') continue;  // the reference, opened only from a link
    const data = fs.readFileSync(path.join(pageDir, name));
    const one = { raw: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length,
                  brotli: zlib.brotliCompressSync(data).length };
    console.log(`${name.padEnd(20)} ${String(one.raw).padStart(8)} raw ${String(one.gzip).padStart(8)} gzip ${String(one.brotli).padStart(8)} brotli`);
    for (const k of Object.keys(total)) total[k] += one[k];
  }
  console.log(`${'the page'.padEnd(20)} ${String(total.raw).padStart(8)} raw ${String(total.gzip).padStart(8)} gzip ${String(total.brotli).padStart(8)} brotli`);
}

async function firstScreens() {
  const server = await serve(pageDir);
  const browser = await chromium.launch(chromiumOptions());
  const times = [];
  for (let i = 0; i < rounds; ++i) {
    const context = await browser.newContext();  // nothing cached from the round before
    const page = await context.newPage();
    await page.goto(server.url + '?run');
    const ms = await page.waitForFunction(() => {
      const t = self.playground && self.playground.terminal;
      if (!t) return false;
      const buffer = t.buffer.active;
      for (let l = 0; l < buffer.length; ++l) {
        if (buffer.getLine(l).translateToString(true).includes('Welcome to talvero.')) {
          return performance.now();
        }
      }
      return false;
    }, null, { timeout: 30000, polling: 'raf' });
    times.push(await ms.jsonValue());
    await context.close();
  }
  await browser.close();
  await server.close();
  times.sort((a, b) => a - b);
  console.log(`first screen of the tour after the page's load started: median ${times[times.length >> 1].toFixed(0)} ms, ` +
              `min ${times[0].toFixed(0)} ms, max ${times[times.length - 1].toFixed(0)} ms (${rounds} rounds)`);
}

sizes();
firstScreens();
