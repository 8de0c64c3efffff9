'use strict';
/* A generated skin.js played by the project's player in headless Chromium: a click, a
 * key bound to the element and a variable change each run the code written for them.
 * The skin comes from tst_skinscriptdocument (browserFixture), whose actions record
 * their value in window.skinLog. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startServer, launchBrowser, tempDir } = require('../player/support/harness');
const { writeOutput } = require('../player/support/output');

const SKIN_DIR = process.env.RTV_SKINSCRIPT_BROWSER_DIR;
let browser;
let server;
let dir;
let page;
const errors = [];

before(async () => {
  assert.ok(SKIN_DIR, 'RTV_SKINSCRIPT_BROWSER_DIR names the folder with the generated skin');
  dir = tempDir('rtv-skinscript-');
  writeOutput(dir, { skin: fs.readFileSync(path.join(SKIN_DIR, 'skin.js')), columns: 4 });
  server = await startServer(dir);
  browser = await launchBrowser();
  page = await browser.context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.addInitScript(() => { window.skinLog = []; });
  await page.goto(server.url + 'index.html');
  await page.waitForFunction(() => window.skin && skin._button_1 && skin._label && skin._label.wzText !== undefined);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

test('a click on the element runs its click code', async () => {
  const box = await page.evaluate(() => {
    const r = skin._button_1.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.mouse.click(box.x, box.y);
  await page.waitForFunction(() => window.skinLog.includes('clicked'));
  assert.deepEqual(await page.evaluate(() => window.skinLog), ['clicked']);
});

test('the bound key runs the same click code', async () => {
  await page.evaluate(() => { window.skinLog = []; });
  await page.keyboard.press('k');
  await page.waitForFunction(() => window.skinLog.length > 0);
  assert.deepEqual(await page.evaluate(() => window.skinLog), ['clicked']);
});

test('a variable change runs its listener and updates the text showing it', async () => {
  await page.evaluate(() => { window.skinLog = []; });
  assert.equal(await page.evaluate(() => skin._label.wzText), 'Score 0');  /* the declared initial value */
  await page.evaluate(() => obj.setVariableValue('score', 5));
  await page.waitForFunction(() => window.skinLog.includes('score changed'));
  assert.deepEqual(await page.evaluate(() => window.skinLog), ['score changed']);
  assert.equal(await page.evaluate(() => skin._label.wzText), 'Score 5');
  assert.deepEqual(errors, []);
});

/* The configuration brings the user data: a text showing the title reads them as it comes. */
test("a text showing the project's title shows it once the configuration is loaded", async () => {
  await page.waitForFunction(() => skin._title && skin._title.wzText === 'Fixture', null, { timeout: 10000 });
  assert.deepEqual(errors, []);
});
