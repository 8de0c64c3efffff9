'use strict';
/* Plays an exported output in headless Chromium and checks what a visitor sees: the first
 * image appears, dragging across it turns the object, and the page logs no error to the
 * console. Usage: node check-output.js <page address> */
const path = require('node:path');
const { launchBrowser } = require(path.join(__dirname, '../../tests/player/support/harness'));

const url = process.argv[2];
if (!url) {
  console.error('usage: node check-output.js <page address>');
  process.exit(2);
}

/* a fingerprint of the player's view */
function viewHash() {
  const canvas = document.querySelector('canvas');
  const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let hash = 0;
  for (let i = 0; i < d.length; i += 4 * 7) hash = (hash * 31 + d[i] * 3 + d[i + 1] * 5 + d[i + 2] * 7) | 0;
  return hash;
}

async function main() {
  const browser = await launchBrowser();
  const failures = [];
  try {
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (message) => { if (message.type() === 'error') errors.push(`console: ${message.text()}`); });
    const response = await page.goto(url);
    if (!response || !response.ok()) throw new Error(`the page did not load: ${response ? response.status() : 'no answer'}`);
    /* the mug's green band, blue dots and red spoon stand out from the grey and white photograph */
    const shown = await page.waitForFunction(() => {
      const canvas = document.querySelector('canvas');
      if (!canvas || canvas.width < 2) return false;
      const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 0; i < d.length; i += 4 * 7) if (Math.max(d[i], d[i + 1], d[i + 2]) - Math.min(d[i], d[i + 1], d[i + 2]) > 40) return true;
      return false;
    }, null, { timeout: 30000 }).then(() => true, () => false);
    if (!shown) {
      failures.push('the first image is not shown');
    } else {
      /* wait until the finer tiles have arrived and the view is still, so only the drag can change it */
      let before = await page.evaluate(viewHash);
      for (let i = 0; i < 40; i++) {
        await page.waitForTimeout(400);
        const now = await page.evaluate(viewHash);
        if (now === before) break;
        before = now;
      }
      const box = await page.locator('canvas').first().boundingBox();
      const y = box.y + box.height * 0.6;
      await page.mouse.move(box.x + box.width * 0.3, y);
      await page.mouse.down();
      for (let step = 1; step <= 10; step++) await page.mouse.move(box.x + box.width * (0.3 + 0.04 * step), y);
      await page.mouse.up();
      const turned = await page.waitForFunction(`(${viewHash})() !== ${before}`, null, { timeout: 10000 })
        .then(() => true, () => false);
      if (!turned) failures.push('dragging across the view does not turn the object');
    }
    if (errors.length) failures.push(`errors on the page: ${errors.join('; ')}`);
  } finally {
    await browser.close();
  }
  if (failures.length) {
    console.error(`Output check failed (${url}):\n  ${failures.join('\n  ')}`);
    process.exit(1);
  }
  console.log(`Output check passed: first image shown, a drag turns the object, no console error (${url})`);
}

main().catch((e) => { console.error(`Output check failed: ${e.message}`); process.exit(1); });
