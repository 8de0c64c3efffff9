'use strict';
/* Plays an exported fixture output in headless Chromium: the player reads the written
 * configuration and tiles and shows the start image. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startServer, launchBrowser, tempDir } = require('../player/support/harness');
const { exportedPlayer, pageHtml } = require('../player/support/output');

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

test('the player shows the start image of an exported output', async () => {
  const dir = tempDir('rtv-export-');
  try {
    execFileSync(process.env.RTV_EXPORT_FIXTURE, [dir], { stdio: ['ignore', 'inherit', 'inherit'] });
    const out = path.join(dir, 'out');
    const xml = fs.readFileSync(path.join(out, 'object.xml'), 'utf8');
    fs.writeFileSync(path.join(out, 'rotavista_player.js'), exportedPlayer());
    fs.writeFileSync(path.join(out, 'index.html'), pageHtml({ page: 'async', skin: false, xml }));
    const server = await startServer(out);
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    try {
      await page.setViewportSize({ width: 800, height: 600 });
      await page.goto(server.url + 'index.html');
      /* column 2 of the fixture is (120, 200, 90); JPEG keeps a flat colour within a step or two */
      await page.waitForFunction(() => {
        const c = document.querySelector('#container canvas');
        if (!c || c.width < 2) return false;
        const d = c.getContext('2d').getImageData(400, 300, 1, 1).data;
        return Math.abs(d[0] - 120) <= 3 && Math.abs(d[1] - 200) <= 3 && Math.abs(d[2] - 90) <= 3;
      }, null, { timeout: 15000, polling: 50 });
      assert.deepEqual(errors, []);
      assert.ok(server.requests.some((r) => r.startsWith('/tiles/c2_')), 'the tiles of the start image were loaded');
      assert.ok(!server.requests.some((r) => r.startsWith('/tiles/c0_l0')), 'only the start image at full size');
    } finally {
      await page.close();
      await server.close();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
