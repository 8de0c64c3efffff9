'use strict';
/* Scroll areas, cloners, timers and node markers at run time: a generated skin.js with
 * the project's player, served on 127.0.0.1 and shown in headless Chromium. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { FAKE_CLOCK, openSkinDemo } = require('../player/support/skindemo');

/* The page: a clock the test moves and node ids n0, n1 ... (their count from the query).
 * The cloners' and markers' copies come from the classes the skin script defines. */
const PAGE = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>body{margin:0}</style></head><body>
<div id="container" style="width:800px;height:600px;position:relative"></div>
<script>
${FAKE_CLOCK}
const nodeCount = Number(new URLSearchParams(location.search).get('nodes') || 7);
</script>
<script src="rotavista_player.js"></script><script src="skin.js"></script>
<script>
obj = new rotavistaPlayer("container");
let currentNode = 'n0';
obj.getNodeIds = () => Array.from({ length: nodeCount }, (_, i) => 'n' + i);
obj.getCurrentNode = () => currentNode;
obj.getNodeUserdata = (id) => ({ title: 'T' + id, tags: id === 'n4' ? ['outdoor'] : [] });
window.opened = [];
obj.openNext = (url) => window.opened.push(url);
window.goToNode = (id) => { currentNode = id; obj.userdata = obj.getNodeUserdata(id); obj.triggerEvent('changenode'); };
skin = new rotavistaSkin(obj);
obj.readConfigString("<vrobject></vrobject>");
</script>
</body></html>`;

let demo;
let page;
let errors;

async function open(nodes) {
  await page.goto(`${demo.server.url}index.html?nodes=${nodes}`);
  await page.waitForFunction(() => window.skin && skin._area && skin._area.wzHorScrollVisible);
}

before(async () => {
  demo = await openSkinDemo('skinscrollcloners', process.env.RTV_SKINSCROLLCLONERS_DEMO, PAGE);
  ({ page, errors } = demo);
  await open(7);
});

after(async () => {
  if (demo) await demo.close();
});

/* the scroll area's state */
function scrollState(name = 'area') {
  return page.evaluate((n) => {
    const a = skin['_' + n];
    return {
      hor: a.wzHorScrollVisible, vert: a.wzVertScrollVisible, x: a.wzScrollPosX, y: a.wzScrollPosY,
      left: parseFloat(a.wzContent.style.left), top: parseFloat(a.wzContent.style.top),
      corner: skin['_' + n + '__cornerBg'].style.visibility,
      thumbWidth: a.wzScrollWidth, thumbHeight: a.wzScrollHeight,
    };
  }, name);
}

async function resetScroll() {
  await page.evaluate(() => {
    const a = skin._area;
    a.wzDragInertiaX = a.wzDragInertiaY = 0;
    a.wzScrollByX(-1000); a.wzScrollByY(-1000);
  });
}

/* waits until the thumbs stop moving: no drag, its inertia run out (the area's interval stops at a
 * step below one pixel), and the thumbs where they were a frame before (a smooth scroll moves them
 * every few milliseconds) */
async function settle() {
  await page.waitForFunction(() => {
    const a = skin._area;
    const at = [a.wzScrollPosX, a.wzScrollPosY].join();
    const still = window.rtvThumbsAt === at;
    window.rtvThumbsAt = at;
    return still && !a.wzIsDragging && Math.abs(a.wzDragInertiaX) < 1 && Math.abs(a.wzDragInertiaY) < 1;
  }, null, { timeout: 15000 });
}

test('the script runs without errors; bars show only for content larger than the area', async () => {
  assert.deepEqual(errors, []);
  const area = await scrollState('area');
  assert.equal(area.hor, true);
  assert.equal(area.vert, true);
  assert.equal(area.corner, 'inherit');
  // 185 of 400 pixels visible (the vertical bar takes 15): a thumb of 185 * 185 / 400
  assert.equal(area.thumbWidth, Math.round(185 * 185 / 400));
  const fits = await scrollState('fits');
  assert.deepEqual([fits.hor, fits.vert, fits.x, fits.y, fits.corner], [false, false, 0, 0, 'hidden']);
  assert.equal(await page.evaluate(() => skin._fits__horScrollBg.style.visibility), 'hidden');
});

test('the wheel, a track press, a content drag and a thumb drag all scroll', async () => {
  await resetScroll();
  await page.mouse.move(100, 100);
  await page.mouse.wheel(0, 100);
  await page.waitForFunction(() => skin._area.wzScrollPosY > 0);
  await settle();
  const wheel = await scrollState();
  assert.ok(wheel.y > 0 && wheel.top < 0, JSON.stringify(wheel));

  await resetScroll();
  // a press on the horizontal track right of the thumb: one thumb length forward
  await page.mouse.click(200, 20 + 150 - 7);
  await page.waitForFunction(() => Math.abs(skin._area.wzScrollPosX - skin._area.wzScrollWidth) < 1e-6);
  await settle();
  const track = await scrollState();
  assert.ok(Math.abs(track.x - track.thumbWidth) < 1e-6, JSON.stringify(track));
  assert.ok(track.left < 0);

  await resetScroll();
  await page.mouse.move(150, 120);
  await page.mouse.down();
  await page.mouse.move(110, 80, { steps: 4 });
  await page.mouse.up();
  await settle();
  const drag = await scrollState();
  assert.ok(drag.x > 0 && drag.y > 0, JSON.stringify(drag));

  await resetScroll();
  const thumb = await page.evaluate(() => skin._area__vertScrollFg.getBoundingClientRect().toJSON());
  await page.mouse.move(thumb.x + 5, thumb.y + 5);
  await page.mouse.down();
  await page.mouse.move(thumb.x + 5, thumb.y + 25, { steps: 2 });
  await page.mouse.up();
  await settle();
  assert.ok((await scrollState()).y >= 20);
});

test('after a content drag the thumb runs on by 0.65 of each step', async () => {
  await resetScroll();
  const steps = await page.evaluate(() => new Promise((resolve) => {
    const a = skin._area;
    a.wzHPercentVisible = 0.5;  // half the content visible
    const c = skin._area__content;
    const seen = [];
    const original = a.wzScrollByX;
    // the interval stops in the tick of the first step below 1: done once the area clears it
    const clear = window.clearInterval;
    let belowOne = false;
    window.clearInterval = (id) => {
      clear(id);
      if (belowOne) { window.clearInterval = clear; a.wzScrollByX = original; resolve(seen); }
    };
    a.wzScrollByX = (d) => { seen.push(d); original(d); if (Math.abs(d) < 1) belowOne = true; };
    const at = (x, y) => ({ clientX: x, clientY: y });
    c.mousetouchstart(at(100, 100));
    c.mousetouchmove({ ...at(80, 100), preventDefault() {} });
    c.mousetouchend({});
  }));
  // the move itself (10 track pixels), then the inertia until a step below 1
  const expected = [10, 6.5, 4.225, 2.74625, 1.7850625, 1.160290625, 0.75418890625];
  assert.equal(steps.length, expected.length, JSON.stringify(steps));
  steps.forEach((s, i) => assert.ok(Math.abs(s - expected[i]) < 1e-9, `${s} ${expected[i]}`));
  await page.evaluate(() => skin._area.wzUpdatePosition());
});

test('a click that ends a drag is ignored, a plain click is handled; a release outside ends the drag', async () => {
  await resetScroll();
  await settle();
  const copy = () => page.evaluate(() => skin._mk.firstChild.getBoundingClientRect().toJSON());
  await page.evaluate(() => document.addEventListener('click', () => { window.draggingAtClick = skin._area.wzIsDragging; }, true));
  let at = await copy();
  await page.mouse.move(at.x + 20, at.y + 15);
  await page.mouse.down();
  await page.mouse.move(at.x + 35, at.y + 15, { steps: 3 });
  await page.mouse.move(at.x + 20, at.y + 15, { steps: 3 });
  await page.mouse.up();
  // the flag as the click that ends the drag saw it (it is cleared 100 ms later)
  assert.equal(await page.evaluate(() => window.draggingAtClick), true);
  assert.deepEqual(await page.evaluate(() => window.opened), []);
  await page.waitForFunction(() => skin._area.wzIsDragging === false);
  await settle();

  at = await copy();
  await page.mouse.click(at.x + 20, at.y + 15);
  assert.deepEqual(await page.evaluate(() => [window.opened, window.draggingAtClick]), [['{n3}'], false]);

  await page.mouse.move(100, 100);
  await page.mouse.down();
  await page.mouse.move(400, 400, { steps: 3 });
  await page.mouse.up();
  assert.deepEqual(await page.evaluate(() => [skin._area__content.onmousemove, skin._area__content.onmouseup]), [null, null]);
});

/* item i of a cloner: its cell's column and row */
function cells(name) {
  return page.evaluate((n) => {
    const c = skin['_' + n];
    return {
      rows: c.wzNumRows, cols: c.wzNumCols, items: c.wzInstances.map((i) => i.wzNodeId),
      at: c.wzInstances.map((i) => [parseFloat(i.__div.style.left) / c.wzWidth, parseFloat(i.__div.style.top) / c.wzHeight]),
    };
  }, name);
}

const grids = [
  // cloner, nodes, rows, columns, cell of each copy [column, row]
  ['cv3', 7, 3, 3, [[0, 0], [1, 0], [2, 0], [0, 1], [1, 1], [2, 1], [0, 2]]],
  ['ch2', 4, 2, 3, [[0, 0], [0, 1], [1, 0], [1, 1]]],
  ['ch2', 5, 2, 3, [[0, 0], [0, 1], [1, 0], [1, 1], [2, 0]]],
  ['cva', 3, 4, 1, [[0, 0], [0, 1], [0, 2]]],
  ['cpx', 4, 2, 2.5, [[0, 0], [1, 0], [2, 0], [0, 1]]],
  ['crow', 7, 1, 5, [[0, 0], [1, 0], [2, 0], [3, 0], [4, 0]]],
  ['ccol', 7, 6, 1, [[0, 0], [0, 1], [0, 2], [0, 3], [0, 4], [0, 5]]],
];
for (const [name, nodes, rows, cols, at] of grids) {
  test(`cloner ${name} with ${nodes} nodes: ${rows} rows, ${cols} columns`, async () => {
    await open(nodes);
    const grid = await cells(name);
    assert.equal(grid.rows, rows);
    assert.equal(grid.cols, cols);
    assert.deepEqual(grid.at, at);
    assert.deepEqual(grid.items, at.map((_, i) => 'n' + i));
  });
}

test('paging a single row shows every page, the last one included', async () => {
  await open(12);
  const state = () => page.evaluate(() => [skin._crow.wzCloneOffset,
    skin._crow.wzInstances.map((i) => i.wzNodeId).join(),
    obj.getVariableValue('crow_hasDown'), obj.getVariableValue('crow_hasUp')]);
  assert.deepEqual(await state(), [0, 'n0,n1,n2,n3,n4', false, true]);
  await page.evaluate(() => skin._crow.wzGoUp());
  assert.deepEqual(await state(), [5, 'n5,n6,n7,n8,n9', true, true]);
  await page.evaluate(() => skin._crow.wzGoUp());
  assert.deepEqual(await state(), [10, 'n10,n11', true, false]);
  await page.evaluate(() => skin._crow.wzGoUp());
  assert.deepEqual(await state(), [10, 'n10,n11', true, false]);
  await page.evaluate(() => { skin._crow.wzGoDown(); skin._crow.wzGoDown(); skin._crow.wzGoDown(); });
  assert.deepEqual(await state(), [0, 'n0,n1,n2,n3,n4', false, true]);
  // a page of a single column is its number of rows
  await page.evaluate(() => skin._ccol.wzGoUp());
  assert.deepEqual(await page.evaluate(() => [skin._ccol.wzCloneOffset, obj.getVariableValue('ccol_hasUp')]), [6, false]);
});

test('timers follow the skin clock', async () => {
  await open(7);
  const at = (ms) => page.evaluate((t) => {
    window.fakeNow = 1700000000000 + t;
    skin.skinTimerEvent();
    return [skin._tim.wzIsActive(), skin._tload.wzIsActive()];
  }, ms);
  // both started at the page's time 0: the toggle one at creation, the other when the configuration loaded
  assert.deepEqual(await at(0), [true, true]);
  assert.deepEqual(await at(500), [true, true]);
  assert.deepEqual(await at(501), [true, false]);
  assert.deepEqual(await at(999), [true, false]);
  assert.deepEqual(await at(1000), [false, false]);
  assert.deepEqual(await at(1999), [false, false]);
  assert.deepEqual(await at(2000), [true, false]);
  assert.deepEqual(await at(5500), [false, false]);
});

test('markers switch when the node changes', async () => {
  await open(7);
  const state = () => page.evaluate(() => ['m1', 'm2', 'm3'].map((m) => {
    const e = skin['_' + m];
    return [e.wzIsActive(), e.wzMarkerNormal.style.visibility, e.wzMarkerActive.style.visibility];
  }));
  const normal = [false, 'inherit', 'hidden'];
  const active = [true, 'hidden', 'inherit'];
  assert.deepEqual(await state(), [normal, normal, normal]);
  assert.deepEqual(await page.evaluate(() => [skin._m1.wzElementNodeId(), skin._m3.wzElementNodeId(),
    skin._m1.firstChild.wzId, skin._m1.childNodes[1].wzId, skin._m1.firstChild.style.left]),
  ['n2', '', 'mnormal', 'mactive', '-10px']);
  await page.evaluate(() => goToNode('n2'));
  assert.deepEqual(await state(), [active, active, normal]);
  await page.evaluate(() => goToNode('n4'));
  assert.deepEqual(await state(), [normal, normal, active]);
  assert.deepEqual(errors, []);
});
