'use strict';
/* What the program users run writes for each built-in output template, opened as its users open
 * it: "rotavista -x" exports a project with the built-in control bar skin once as a page
 * (normal.wzt) and once as a package (wzpkg.wzt); unzip checks the package; headless Chromium
 * plays the page from its folder and the package's page from the preview server. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { pathToFileURL } = require('node:url');
const { execFileSync } = require('node:child_process');
const { launchBrowser, tempDir, serveExport } = require('../player/support/harness');
const { exportWithTheProgram } = require('./programexport');
const { makePdf } = require('../player/support/pdf');

const TOOL = process.env.RTV_BATCH_OUTPUT;
/* the fixture's colour of column c of its single row */
const columnColour = (c) => [40 + 40 * c, 200, 90];

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

/* the colour at the middle of the page as the screen shows it (a page opened from disk may not read
 * back its own canvas) */
async function middleColour(page) {
  const { width, height } = page.viewportSize();
  const png = await page.screenshot({ clip: { x: width >> 1, y: height >> 1, width: 1, height: 1 } });
  /* one pixel of 8-bit RGB or RGBA: whatever the row's filter, its bytes are the pixel's */
  const channels = { 2: 3, 6: 4 }[png[25]];
  if (png[24] !== 8 || !channels) return null;
  const data = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') data.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  return Array.from(zlib.inflateSync(Buffer.concat(data)).subarray(1, 4));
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
      /* looked at again once the page has drawn its next frame */
      await page.evaluate(() => new Promise(requestAnimationFrame));
    }
    await page.waitForFunction(() => [...document.querySelectorAll('.wzskin')].some((el) => el.wzId === 'turn_right'),
      null, { timeout: 10000 });
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
}

/* opens the page and waits for the player's message; resolves its text */
async function messageInChromium(url) {
  const page = await browser.context.newPage();
  try {
    await page.goto(url);
    const handle = await page.waitForFunction(() => {
      const text = document.getElementById('container').innerText;
      return text.includes('could not be loaded') ? text : null;
    }, null, { timeout: 10000 });
    return handle.jsonValue();
  } finally {
    await page.close();
  }
}

/* a page opened from disk may not read its configuration: the message says why and what to do */
function assertSaysWhyAndWhatToDo(message) {
  assert.match(message, /opened from a file on disk/);
  assert.match(message, /web server/);
  assert.match(message, /Embedded XML/);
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
    /* the export's own record of what it wrote is the one hidden entry it keeps there */
    assert.deepEqual(fs.readdirSync(path.join(dir, 'out'))
      .filter((n) => (n.startsWith('.') && n !== '.rotavista-output') || n.endsWith('.part')), []);
    assert.deepEqual(fs.readdirSync(path.join(dir, 'out', '.rotavista-output')), ['record']);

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

test('the page of normal.wzt opened from disk says why it does not play and what to do', async () => {
  const dir = tempDir('rtv-batch-disk-');
  try {
    execFileSync(TOOL, ['project', dir, 'out/index.html']);
    exportWithTheProgram(dir);
    assertSaysWhyAndWhatToDo(await messageInChromium(pathToFileURL(path.join(dir, 'out', 'index.html')).href));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the page of an unzipped package opened from disk says the same', async () => {
  const dir = tempDir('rtv-batch-unzipped-');
  try {
    execFileSync(TOOL, ['project', dir, 'out/page.wzpkg', 'wzpkg.wzt']);
    exportWithTheProgram(dir);
    const unzipped = path.join(dir, 'unzipped');
    execFileSync('unzip', ['-q', path.join(dir, 'out', 'page.wzpkg'), '-d', unzipped]);
    assertSaysWhyAndWhatToDo(await messageInChromium(pathToFileURL(path.join(unzipped, 'index.html')).href));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the page of normal.wzt with Embedded XML plays from disk', async () => {
  const dir = tempDir('rtv-batch-embedded-');
  try {
    execFileSync(TOOL, ['project', dir, 'out/index.html', 'normal.wzt', '--embedded-xml']);
    exportWithTheProgram(dir);
    await playsInChromium(pathToFileURL(path.join(dir, 'out', 'index.html')).href);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

/* A skin's Lottie animation goes into the script of a page with Embedded XML: opened from disk,
 * the page may not fetch the animation's file, and the element would stand empty. */
test('the Lottie element of a page with Embedded XML plays from disk', async () => {
  const dir = tempDir('rtv-batch-embedded-lottie-');
  try {
    const skin = path.join(dir, 'received.wzsk');
    fs.writeFileSync(path.join(dir, 'doc.pdf'), makePdf(1));
    execFileSync(TOOL, ['skin', skin, path.join(__dirname, '..', 'fixtures', 'red-square-lottie.json'),
      path.join(dir, 'doc.pdf')]);
    execFileSync(TOOL, ['project', dir, 'out/index.html', 'normal.wzt', skin, '--embedded-xml']);
    exportWithTheProgram(dir);
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    try {
      await page.goto(pathToFileURL(path.join(dir, 'out', 'index.html')).href);
      await page.waitForFunction(() => {
        const el = [...document.querySelectorAll('.wzskin')].find((e) => e.wzId === 'spin');
        return el && el.wzLottie && el.wzLottie.isLoaded && el.querySelector('svg path') !== null;
      }, null, { timeout: 20000 });
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
