'use strict';
/* An output's values of the skin's exposed colours reach the page: the program exports a
 * skin whose black rectangle and black SVG picture are exposed, with the output giving them
 * red and green, and headless Chromium shows them in those colours. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { launchBrowser, tempDir, serveExport } = require('../../player/support/harness');

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

/* the colour of a point of what the page shows, read from a screenshot */
async function shownColour(page, x, y) {
  const shot = (await page.screenshot()).toString('base64');
  return page.evaluate(async ([data, px, py]) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return Array.from(context.getImageData(px, py, 1, 1).data.slice(0, 3));
  }, [shot, x, y]);
}

async function waitForShownColour(page, x, y, rgb, what) {
  const deadline = Date.now() + 15000;
  let seen;
  for (;;) {
    seen = await shownColour(page, x, y);
    if (rgb.every((v, i) => Math.abs(seen[i] - v) <= 2)) return;
    if (Date.now() > deadline) assert.fail(`${what}: shows ${seen}, not ${rgb}`);
    /* looked at again once the page has drawn its next frame */
    await page.evaluate(() => new Promise(requestAnimationFrame));
  }
}

test('the exposed colours of the skin take the values the output gives them', async () => {
  const dir = tempDir('rtv-skincolors-');
  const served = await serveExport(process.env.RTV_SKINCOLORS_EXPORT, [dir]);
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  try {
    await page.setViewportSize({ width: 640, height: 480 });
    await page.goto(served.url + 'index.html');
    const box = await page.evaluate(() => {
      const r = document.querySelector('#container').getBoundingClientRect();
      return { x: Math.round(r.left), y: Math.round(r.top) };
    });
    await waitForShownColour(page, box.x + 50, box.y + 50, [255, 0, 0], 'the rectangle');
    await waitForShownColour(page, box.x + 250, box.y + 50, [0, 255, 0], 'the SVG picture');
    if (process.env.RTV_SCREENSHOTS) {
      fs.mkdirSync(process.env.RTV_SCREENSHOTS, { recursive: true });
      await page.screenshot({ path: path.join(process.env.RTV_SCREENSHOTS, 'skincolors-export.png') });
    }
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
    await served.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
