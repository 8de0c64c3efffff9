'use strict';
/* Local HTTP server and headless Chromium for the player tests and the benchmark. */
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const readline = require('node:readline');
const { spawn } = require('node:child_process');
const { chromium } = require('playwright-core');

const CHROMIUM = process.env.RTV_CHROMIUM || '/usr/bin/chromium';

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

function contentType(file, data) {
  if (data.subarray(0, 4).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47]))) return 'image/png';
  if (data[0] === 0xff && data[1] === 0xd8) return 'image/jpeg';
  return { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=iso-8859-1',
    '.xml': 'text/xml; charset=utf-8' }[path.extname(file)] || 'application/octet-stream';
}

/* Serves one folder on 127.0.0.1 and records every request path (query removed).
 * refuse: { path: n } answers the first n requests of that path with 404 (Infinity: all).
 * hold: paths whose answers wait until release() lets them go. */
function startServer(root, refuse = {}, hold = []) {
  const requests = [];
  const held = [];
  let released = false;
  const server = http.createServer((req, res) => {
    const urlPath = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    requests.push(urlPath);
    if (!released && hold.includes(urlPath)) { held.push([urlPath, res]); return; }
    answer(urlPath, res);
  });
  function answer(urlPath, res) {
    if (urlPath === '/favicon.ico') { res.writeHead(204).end(); return; }
    if (requests.filter((r) => r === urlPath).length <= (refuse[urlPath] ?? 0)) { res.writeHead(404).end(); return; }
    const file = path.join(root, path.normalize(urlPath).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404).end(); return; }
      res.writeHead(200, { 'Content-Type': contentType(file, data), 'Cache-Control': 'no-store' });
      res.end(data);
    });
  }
  function release() {
    released = true;
    for (const [urlPath, res] of held.splice(0)) answer(urlPath, res);
  }
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        requests,
        root,
        release,
        close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
      });
    });
  });
}

async function launchBrowser() {
  const profile = tempDir('rtv-chromium-');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: { width: 800, height: 600 },
    deviceScaleFactor: 1,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    close: async () => { await context.close(); fs.rmSync(profile, { recursive: true, force: true }); },
  };
}

/* colour of one view pixel, read from the player's canvas */
function pixel(page, x, y) {
  return page.evaluate(([px, py]) => {
    const c = document.querySelector('#container canvas');
    return Array.from(c.getContext('2d').getImageData(px, py, 1, 1).data.slice(0, 3));
  }, [x, y]);
}

async function waitForColour(page, x, y, rgb, timeout = 10000) {
  await page.waitForFunction(([px, py, want]) => {
    const c = document.querySelector('#container canvas');
    if (!c || c.width < 2) return false;
    const d = c.getContext('2d').getImageData(px, py, 1, 1).data;
    return want.every((v, i) => Math.abs(d[i] - v) <= 1);
  }, [x, y, rgb], { timeout, polling: 50 });
}

/* runs a program that exports an output and serves it until its stdin closes; resolves
 * { url, stop } once it prints the "URL " line of its server */
function serveExport(program, args) {
  const child = spawn(program, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const stop = () => new Promise((resolve) => {
    if (child.exitCode !== null) { resolve(); return; }
    child.once('exit', resolve);
    child.stdin.end();
  });
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    lines.on('line', (line) => { if (line.startsWith('URL ')) resolve({ url: line.slice(4), stop }); });
    child.once('exit', (code) => reject(new Error(`the export ended with ${code} before serving`)));
  });
}

module.exports = { startServer, launchBrowser, pixel, waitForColour, tempDir, serveExport };
