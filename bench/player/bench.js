'use strict';
/* Web player benchmark: a 36 x 3 grid of 4000 x 3000 images as tiles, played in
 * headless Chromium. Reports the first frame, the tile requests of the first frame
 * and of a full turn, and frame times while dragging. Never asserts on time. */
const fs = require('node:fs');
const path = require('node:path');
const { startServer, launchBrowser, tempDir } = require('../../tests/player/support/harness');
const { writeOutput } = require('../../tests/player/support/output');

const COLUMNS = 36, ROWS = 3;
const VIEW = { width: 1280, height: 720 };
const TILE = /^\/tiles\/c(\d+)_l(\d+)_\d+_\d+\.jpg$/;

function stats(values) {
  const v = values.slice().sort((a, b) => a - b);
  const at = (q) => v[Math.min(v.length - 1, Math.floor(q * v.length))];
  return { frames: v.length, mean: v.reduce((s, x) => s + x, 0) / v.length, p95: at(0.95), max: v[v.length - 1] };
}

async function main() {
  const dir = tempDir('rtv-bench-player-');
  const t0 = Date.now();
  writeOutput(dir, { columns: COLUMNS, rows: ROWS, image: [4000, 3000], tileSize: 510, overlap: 1,
    pattern: 'tiles/c%c_l%r_%y_%x.jpg', view: { column: 0, row: 1 } });
  console.log(`fixture: ${COLUMNS} x ${ROWS} images of 4000 x 3000 as tiles, written in ${Date.now() - t0} ms`);

  const server = await startServer(dir);
  const browser = await launchBrowser();
  const page = await browser.context.newPage();
  await page.setViewportSize(VIEW);
  /* hook the page's player before its own script runs, to time the first frame */
  await page.addInitScript(() => {
    let player;
    Object.defineProperty(window, 'obj', {
      configurable: true,
      get: () => player,
      set: (p) => {
        player = p;
        p.addListener('imagesready', () => {
          if (window.firstFrame) return;
          window.firstFrame = { ms: performance.now(),
            tiles: performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname).filter((n) => n.startsWith('/tiles/')) };
        });
      },
    });
  });
  await page.goto(server.url + 'index.html');
  await page.waitForFunction(() => window.firstFrame, null, { timeout: 60000 });
  const first = await page.evaluate(() => window.firstFrame);
  const firstKinds = new Set(first.tiles.map((n) => n.replace(TILE, 'image $1 level $2')));
  console.log(`first frame: ${first.ms.toFixed(0)} ms after navigation, ${first.tiles.length} tile requests (${[...firstKinds].join(', ')})`);

  /* let the preload of the smallest level finish, then turn once column by column */
  await page.waitForFunction(() => !obj.getIsTileLoading(), null, { timeout: 120000 });
  const beforeTurn = server.requests.length;
  const turnStart = Date.now();
  for (let c = 1; c <= COLUMNS; c++) {
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => obj.getPercentLoaded() === 1, null, { timeout: 60000 });
  }
  const turn = server.requests.slice(beforeTurn).filter((r) => TILE.test(r));
  console.log(`full turn at the start zoom: ${turn.length} tile requests in ${Date.now() - turnStart} ms (each step waits for its tiles)`);

  const tiles = server.requests.filter((r) => TILE.test(r));
  const repeated = tiles.length - new Set(tiles).size;
  console.log(`whole session: ${tiles.length} tile requests, ${repeated} of them repeated`);

  /* drag back and forth for a few seconds and record the frame intervals */
  await page.evaluate(() => {
    window.frameTimes = [];
    let last = 0;
    const tick = (t) => { if (last) window.frameTimes.push(t - last); last = t; if (window.recording) requestAnimationFrame(tick); };
    window.recording = true;
    requestAnimationFrame(tick);
  });
  await page.mouse.move(300, 360);
  await page.mouse.down();
  for (let i = 0; i < 240; i++) {
    const phase = (i % 120) / 120;
    await page.mouse.move(300 + 700 * (phase < 0.5 ? phase * 2 : 2 - phase * 2), 360 + 100 * Math.sin(i / 20));
  }
  await page.mouse.up();
  const frames = await page.evaluate(() => { window.recording = false; return window.frameTimes; });
  const s = stats(frames);
  console.log(`dragging: ${s.frames} frames, interval mean ${s.mean.toFixed(1)} ms, p95 ${s.p95.toFixed(1)} ms, max ${s.max.toFixed(1)} ms`);

  await browser.close();
  await server.close();
  fs.rmSync(dir, { recursive: true, force: true });
}

main().catch((e) => { console.error(e); process.exit(1); });
