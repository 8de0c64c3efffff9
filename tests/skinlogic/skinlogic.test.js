'use strict';
/* Logic blocks, hotspot templates and cloner copies at run time: a generated skin.js
 * with the project's player, served on 127.0.0.1 and shown in headless Chromium. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { FAKE_CLOCK, openSkinDemo } = require('../player/support/skindemo');

/* Three hotspots: one asks for template a, one for b, one for a template the skin lacks. */
const XML = '<vrobject><hotspots>' +
  ['a', 'b', 'none'].map((s, i) =>
    `<hotspot id="h${i}" skinid="${s}"><location column="0" row="0" state="0" x="0.5" y="0.5"/></hotspot>`).join('') +
  '</hotspots></vrobject>';

/* The page: a clock the test moves and three node ids for the cloner. */
const PAGE = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>body{margin:0}</style></head><body>
<div id="container" style="width:800px;height:600px;position:relative"></div>
<script>
${FAKE_CLOCK}
</script>
<script src="rotavista_player.js"></script><script src="skin.js"></script>
<script>
obj = new rotavistaPlayer("container");
obj.getNodeIds = () => ['n0', 'n1', 'n2'];
obj.getCurrentNode = () => 'n0';
obj.getNodeUserdata = (id) => ({ title: 'T' + id, tags: [] });
skin = new rotavistaSkin(obj);
obj.readConfigString(${JSON.stringify(XML)});
</script>
</body></html>`;

let demo;
let page;
let errors;

before(async () => {
  demo = await openSkinDemo('skinlogic', process.env.RTV_SKINLOGIC_DEMO, PAGE);
  ({ page, errors } = demo);
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(`${demo.server.url}index.html`);
  await page.waitForFunction(() => window.skin && skin._cl && skin._cl.wzInstances.length === 3);
});

after(async () => {
  if (demo) await demo.close();
});

/* the skin elements of that id, copies included */
function copies(id) {
  return page.evaluate((i) => Array.from(document.querySelectorAll('.wzskin')).filter((e) => e.wzId === i)
    .map((e) => ({ classes: e.className, opacity: e.style.opacity })), id);
}

test('the script runs without errors', () => {
  assert.deepEqual(errors, []);
});

test('hovering fades the element with its transition, leaving brings it back', async () => {
  const box = await page.evaluate(() => skin._box.getBoundingClientRect().toJSON());
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(() => getComputedStyle(skin._box).opacity === '0.3');
  assert.deepEqual(await page.evaluate(() => {
    const s = getComputedStyle(skin._box);
    return [skin._box.style.opacity, s.transitionProperty, s.transitionDuration, s.transitionTimingFunction];
  }), ['0.3', 'opacity', '0.3s', 'linear']);
  await page.mouse.move(700, 580);
  await page.waitForFunction(() => getComputedStyle(skin._box).opacity === '1');
});

test('a variable moves the element and moves it back', async () => {
  const place = () => page.evaluate(() => [skin._mover.style.left, skin._mover.style.top, skin._mover.style.transition]);
  assert.deepEqual(await place(), ['10px', '200px', 'left 200ms, top 200ms']);
  await page.evaluate(() => obj.setVariableValue('level', 1));
  assert.deepEqual((await place()).slice(0, 2), ['200px', '100px']);
  await page.evaluate(() => obj.setVariableValue('level', 0));
  assert.deepEqual((await place()).slice(0, 2), ['10px', '200px']);
});

test('each hotspot gets a copy of its template, the unknown one the last template', async () => {
  assert.equal((await copies('a')).length, 1);
  assert.equal((await copies('b')).length, 2);
  assert.deepEqual((await copies('adot')).map((c) => c.classes), ['wzskin wzskin_rectangle ']);
  assert.deepEqual((await copies('bdot')).map((c) => c.opacity), ['1', '1']);
});

test('a variable change reaches the logic of every copy', async () => {
  await page.evaluate(() => obj.setVariableValue('level', 1));
  assert.deepEqual((await copies('adot')).map((c) => c.classes), ['wzskin wzskin_rectangle lit']);
  assert.deepEqual((await copies('bdot')).map((c) => c.opacity), ['0.2', '0.2']);
  await page.evaluate(() => obj.setVariableValue('level', 0));
  assert.deepEqual((await copies('bdot')).map((c) => c.opacity), ['1', '1']);
});

test('the cloner copies come from the generated class and run their timer code', async () => {
  assert.deepEqual(await page.evaluate(() => skin._cl.wzInstances.map((i) => [i.wzNodeId, i.wzIndex, i.__div.parentNode === skin._cl])),
    [['n0', 0, true], ['n1', 1, true], ['n2', 2, true]]);
  const ticks = () => copies('tick').then((c) => c.map((t) => t.classes.includes('running')));
  assert.deepEqual(await ticks(), [true, true, true]);
  // The copies' timers ran out: only the skin's timer tells them.
  await page.evaluate(() => { window.fakeNow += 5000; skin.skinTimerEvent(); });
  assert.deepEqual(await ticks(), [false, false, false]);
  assert.deepEqual(errors, []);
});
