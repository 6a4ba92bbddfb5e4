#!/usr/bin/env node
// Builds the playground into one folder of static files: the page, its bundled script and
// styles, the WebAssembly module with its API and worker, the examples' helpers, the language
// reference as HTML. Usage: node build.js WASM_BUILD_DIR OUTPUT_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const esbuild = require('esbuild');
const { marked } = require('marked');

const [wasmDir, outDir] = process.argv.slice(2);
if (!wasmDir || !outDir) {
  console.error('usage: node build.js WASM_BUILD_DIR OUTPUT_DIR');
  process.exit(2);
}
const here = __dirname;
const repo = path.join(here, '..');
const generated = path.join(outDir, 'generated');

// A heading's anchor as Markdown renderers on the web make it.
function slug(text) {
  return text.toLowerCase().replace(/<[^>]+>/g, '').replace(/[^\w\- ]/g, '').replace(/ /g, '-');
}

function isUtf8(bytes) {
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return true;
  } catch (error) {
    return false;
  }
}

// The examples: each script, and whether its bytes are code page 437 rather than UTF-8.
function examples() {
  const dir = path.join(repo, 'examples');
  const scripts = fs.readdirSync(dir).filter((n) => n.endsWith('.TVR')).sort().map((file) => {
    const bytes = fs.readFileSync(path.join(dir, file));
    return { name: file.slice(0, -4), bytes: bytes.toString('base64'),
             codepage: isUtf8(bytes) ? '' : '437' };
  });
  return { scripts, files: {} };
}

// The reference as a page of its own, each heading with its anchor, and the anchor of each
// finding code's section.
function reference() {
  const markdown = fs.readFileSync(path.join(repo, 'docs', 'language.md'), 'utf8');
  const anchors = {};
  const renderer = new marked.Renderer();
  renderer.heading = function ({ tokens, depth, text }) {
    const id = slug(text);
    const code = /^(TVR\d{3}):/.exec(text);
    if (code) anchors[code[1]] = id;
    return `<h${depth} id="${id}">${this.parser.parseInline(tokens)}</h${depth}>\n`;
  };
  const body = marked.parse(markdown, { renderer });
  const html = '<!doctype html>\n<html lang="en"><head><meta charset="utf-8">' +
    '<title>The talvero language</title><link rel="stylesheet" href="style.css"></head>' +
    '<body class="reference">' + body + '</body></html>\n';
  return { html, anchors };
}

async function main() {
  fs.mkdirSync(generated, { recursive: true });
  const { html, anchors } = reference();
  fs.writeFileSync(path.join(outDir, 'language.html'), html);
  fs.writeFileSync(path.join(generated, 'anchors.json'), JSON.stringify(anchors));
  fs.writeFileSync(path.join(generated, 'examples.json'), JSON.stringify(examples()));
  await esbuild.build({
    entryPoints: [path.join(here, 'src', 'main.js')],
    bundle: true,
    minify: true,
    format: 'iife',
    target: ['chrome100', 'firefox100', 'safari15'],
    outfile: path.join(outDir, 'playground.js'),
    // What this build makes for the page: the examples and the reference's anchors.
    alias: { 'talvero-generated': generated },
    logLevel: 'warning',
  });
  const copies = [
    [path.join(here, 'index.html'), 'index.html'],
    [path.join(here, 'style.css'), 'style.css'],
    [require.resolve('@xterm/xterm/css/xterm.css'), 'xterm.css'],
    ...['talvero.wasm', 'talvero.js', 'talvero-api.js', 'talvero-worker.js']
      .map((n) => [path.join(wasmDir, n), n]),
  ];
  for (const [from, to] of copies) fs.copyFileSync(from, path.join(outDir, to));
  const helpers = fs.readdirSync(path.join(repo, 'examples', 'wasm')).filter((n) => n.endsWith('.js'))
    .sort().map((n) => fs.readFileSync(path.join(repo, 'examples', 'wasm', n), 'utf8'));
  fs.writeFileSync(path.join(outDir, 'helpers.js'), helpers.join('\n'));
  fs.rmSync(generated, { recursive: true });
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
