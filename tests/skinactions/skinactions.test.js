'use strict';
/* Skin actions in the browser: buttons of a generated skin hide, fade and move other
 * elements and change a skin variable, with the project's player in headless Chromium. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startServer, launchBrowser, tempDir } = require('../player/support/harness');

const DEMO = process.env.RTV_SKINACTIONS_DEMO;
const PLAYER = process.env.RTV_PLAYER_SCRIPT;

let browser;
let server;
let page;
let dir;
const errors = [];

before(async () => {
  dir = tempDir('rtv-skinactions-');
  execFileSync(DEMO, [dir], { env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
  fs.copyFileSync(PLAYER, path.join(dir, 'rotavista_player.js'));
  fs.writeFileSync(path.join(dir, 'index.html'), `<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>body{margin:0}</style></head><body>
<div id="container" style="width:800px;height:600px;position:relative"></div>
<script src="rotavista_player.js"></script><script src="skin.js"></script>
<script>obj=new rotavistaPlayer("container"); skin=new rotavistaSkin(obj); obj.readConfigString("<vrobject></vrobject>");</script>
</body></html>`);
  server = await startServer(dir);
  browser = await launchBrowser();
  page = await browser.context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(server.url + 'index.html');
  await page.waitForFunction(() => window.skin && skin._label && skin._label.wzTextDiv);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

/* the centre of an element of the skin, in page pixels */
async function centre(jsId) {
  return page.evaluate((id) => {
    const r = skin['_' + id].getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, jsId);
}

async function click(jsId) {
  const p = await centre(jsId);
  await page.mouse.click(p.x, p.y);
}

test('a button hides its target', async () => {
  assert.notEqual(await page.evaluate(() => getComputedStyle(skin._target).visibility), 'hidden');
  await click('hider');
  assert.equal(await page.evaluate(() => getComputedStyle(skin._target).visibility), 'hidden');
  assert.equal(await page.evaluate(() => skin._target.wzVisible), false);
});

test('a list target fades every element of the id', async () => {
  await click('fader');
  const items = await page.evaluate(() => skin.findElements('item', false).map((e) => ({
    opacity: e.style.opacity, transition: e.style.transition, visibility: e.style.visibility })));
  assert.equal(items.length, 3);
  for (const item of items) {
    assert.equal(item.opacity, '0');
    assert.equal(item.visibility, 'hidden');
    assert.match(item.transition, /100ms/);
  }
});

/* counts the position updates of the elements, by script name */
async function countUpdates(jsIds) {
  await page.evaluate((ids) => {
    window.updates = {};
    const elements = ids.map((id) => skin['_' + id]);
    elements.forEach((e, i) => {
      const update = e.wzUpdatePosition;
      window.updates[i] = 0;
      e.wzUpdatePosition = function () { window.updates[i]++; return update.apply(this, arguments); };
    });
  }, jsIds);
}

test('after a transition every element of a list is laid out again', async () => {
  const ids = await page.evaluate(() => skin.findElements('item', false).map((e) => Object.keys(skin)
    .find((k) => skin[k] === e).slice(1)));
  assert.equal(ids.length, 3);
  await countUpdates(ids);
  await click('sizer');
  await page.waitForFunction(() => Object.values(window.updates).every((n) => n >= 1));
  assert.deepEqual(await page.evaluate(() => skin.findElements('item', false).map((e) => e.style.width)),
    ['30px', '30px', '30px']);
});

test('a button moves its target, and two margin actions of one name run in one handler', async () => {
  const before = await centre('box');
  await click('mover');
  assert.deepEqual(await page.evaluate(() => [skin._box.wzParameter.rx, skin._box.wzParameter.ry]), [50, 60]);
  const after = await centre('box');
  assert.deepEqual([after.x - before.x, after.y - before.y], [50, 60]);
});

test('a variable is set and the element that watches it shows the new value', async () => {
  assert.equal(await page.evaluate(() => obj.getVariableValue('count')), 1);
  await click('setter');
  assert.equal(await page.evaluate(() => obj.getVariableValue('count')), 6);
  assert.equal(await page.evaluate(() => skin._label.wzTextDiv.textContent), 'Count: 6');
  await click('setter');
  assert.equal(await page.evaluate(() => skin._label.wzTextDiv.textContent), 'Count: 11');
});

test('hovering changes the opacity with its transition, leaving restores it at once', async () => {
  const p = await centre('hover');
  await page.mouse.move(p.x, p.y);
  const [opacity, transition] = await page.evaluate(() => [skin._hover.style.opacity, skin._hover.style.transition]);
  assert.equal(opacity, '0.5');
  assert.match(transition, /200ms ease-out/);
  await page.mouse.move(p.x + 300, p.y + 300);
  assert.deepEqual(await page.evaluate(() => [skin._hover.style.opacity, skin._hover.style.transition]),
    ['1', 'none']);
});

test('no script error', () => {
  assert.deepEqual(errors, []);
});
