'use strict';
/* What the program users run writes for each built-in output template, opened as its users open
 * it: "rotavista -x" exports a project with the built-in control bar skin once as a page
 * (normal.wzt) and once as a package (wzpkg.wzt); unzip checks the package; headless Chromium
 * plays the page from its folder and the package's page from the preview server. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { launchBrowser, tempDir, serveExport } = require('../player/support/harness');
const { exportWithTheProgram } = require('./programexport');

const TOOL = process.env.RTV_BATCH_OUTPUT;
/* the fixture's colour of column c of its single row */
const columnColour = (c) => [40 + 40 * c, 200, 90];

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

/* the colour at the middle of the player's view */
async function middleColour(page) {
  return page.evaluate(() => {
    const c = document.querySelector('#container canvas');
    if (!c || c.width < 2) return null;
    return Array.from(c.getContext('2d').getImageData(c.width >> 1, c.height >> 1, 1, 1).data.slice(0, 3));
  });
}

/* opens the page and waits for the first photograph and the control bar's buttons */
async function playsInChromium(url) {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  try {
    await page.setViewportSize({ width: 800, height: 600 });
    await page.goto(url);
    const want = columnColour(0);
    const deadline = Date.now() + 15000;
    let seen = null;
    for (;;) {
      seen = await middleColour(page);
      if (seen && want.every((v, i) => Math.abs(seen[i] - v) <= 6)) break;
      if (Date.now() > deadline) throw new Error(`the view shows ${JSON.stringify(seen)}, not the first photograph`);
      await page.waitForTimeout(50);
    }
    await page.waitForFunction(() => [...document.querySelectorAll('.wzskin')].some((el) => el.wzId === 'turn_right'),
      null, { timeout: 10000 });
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
}

test('the page of normal.wzt plays in Chromium', async () => {
  const dir = tempDir('rtv-batch-page-');
  try {
    execFileSync(TOOL, ['project', dir, 'out/index.html']);
    exportWithTheProgram(dir);
    const served = await serveExport(TOOL, ['serve', path.join(dir, 'out')]);
    try {
      await playsInChromium(served.url + 'index.html');
    } finally {
      await served.stop();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the package of wzpkg.wzt passes unzip and its page plays from the preview server', async () => {
  const dir = tempDir('rtv-batch-package-');
  try {
    execFileSync(TOOL, ['project', dir, 'out/page.wzpkg', 'wzpkg.wzt']);
    const before = fs.readdirSync(dir).sort();
    exportWithTheProgram(dir);
    const pkg = path.join(dir, 'out', 'page.wzpkg');
    execFileSync('unzip', ['-tq', pkg]);
    const names = execFileSync('unzip', ['-Z1', pkg], { encoding: 'utf8' }).trim().split('\n');
    for (const name of ['index.html', 'rotavista_player.js', 'skin.js', 'object.xml', 'images/img_0_0_0.png']) {
      assert.ok(names.includes(name), `${name} is in the package`);
    }
    /* nothing else appeared: no archive under another name in the working folder, no partial file */
    assert.deepEqual(fs.readdirSync(dir).filter((n) => n !== 'home' && n !== 'out').sort(),
      before.filter((n) => n !== 'out'));
    /* the export's own record of what it wrote is the one hidden file it keeps there */
    assert.deepEqual(fs.readdirSync(path.join(dir, 'out'))
      .filter((n) => (n.startsWith('.') && n !== '.rotavista-written') || n.endsWith('.part')), []);

    const served = await serveExport(TOOL, ['serve', pkg]);
    try {
      await playsInChromium(served.url + 'index.html');
    } finally {
      await served.stop();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
