'use strict';
/* A skin made in the skin editor window, exported with a project by "rotavista -x" and played
 * in headless Chromium: its button and text appear, and the button's action hides the text. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startServer, launchBrowser, tempDir } = require('../../player/support/harness');

let dir;
let server;
let browser;
let page;
let ids;
const errors = [];

before(async () => {
  dir = tempDir('rtv-skinwindow-');
  execFileSync(process.env.RTV_SKINWINDOW_DEMO, [dir], { stdio: 'inherit' });
  ids = JSON.parse(fs.readFileSync(path.join(dir, 'ids.json'), 'utf8'));
  server = await startServer(path.join(dir, 'project', 'output'));
  browser = await launchBrowser();
  page = await browser.context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(server.url + 'index.html');
  await page.waitForFunction((id) => window.skin && skin.findElements(id, false).length === 1, ids.button);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

/* where an element of the skin is on the page, and whether it is shown */
function element(id) {
  return page.evaluate((elementId) => {
    const e = skin.findElements(elementId, false)[0];
    const r = e.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width, height: r.height,
      shown: getComputedStyle(e).visibility !== 'hidden' };
  }, id);
}

test('the button and the text made in the editor appear', async () => {
  const button = await element(ids.button);
  assert.deepEqual([button.width, button.height, button.shown], [80, 40, true]);
  assert.equal((await element(ids.text)).shown, true);
});

test('a click on the button hides the text', async () => {
  const button = await element(ids.button);
  await page.mouse.click(button.x, button.y);
  await page.waitForFunction((id) => getComputedStyle(skin.findElements(id, false)[0]).visibility === 'hidden',
    ids.text, { timeout: 5000 });
  assert.deepEqual(errors, []);
});
