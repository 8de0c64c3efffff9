'use strict';
/* Browser tests of the web player: each case builds an output folder, serves it on
 * 127.0.0.1 and plays it in headless Chromium. Image colours encode image, level and tile. */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startServer, launchBrowser, pixel, waitForColour, tempDir } = require('./support/harness');
const { playerScript, writeOutput, colourOf, singleColour, tileNamers } = require('./support/output');
const stubSkin = require('./support/stubskin');

const [P_DEFAULT, P_NESTED, P_FOLDERS] = Object.keys(tileNamers);
const SHOTS = process.env.RTV_PLAYER_SHOTS;

let browser;
const opened = [];

async function open(options, viewport = { width: 800, height: 600 }) {
  const dir = tempDir('rtv-output-');
  const out = writeOutput(dir, options);
  const server = await startServer(dir, options.refuse, options.hold);
  const page = await browser.context.newPage();
  await page.setViewportSize(viewport);
  if (options.events || options.watchColumns) await page.addInitScript(recordEvents, { names: options.events || [], columns: !!options.watchColumns });
  if (options.frameMs) await page.addInitScript(lateFrames, options.frameMs);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(server.url + 'index.html');
  const o = { page, server, dir, errors, out };
  opened.push(o);
  return o;
}

/* runs in the page before its scripts: records the named events of the player "obj" from its creation
 * and, with columns, the highest column it showed (maxX) and whether it left column 0 (turned) */
function recordEvents({ names, columns }) {
  window.playerEvents = [];
  window.maxX = 0;
  window.turned = false;
  let player;
  Object.defineProperty(window, 'obj', {
    configurable: true,
    get: () => player,
    set: (p) => {
      player = p;
      names.forEach((n) => p.addListener(n, () => window.playerEvents.push(n)));
      if (columns) p.addListener('positionchanged', () => { window.maxX = Math.max(window.maxX, p.getX()); if (p.getX() !== 0) window.turned = true; });
    },
  });
}

/* runs in the page before its scripts: animation frames come every ms milliseconds, as on a busy machine */
function lateFrames(ms) {
  window.requestAnimationFrame = (cb) => window.setTimeout(() => cb(performance.now()), ms);
}

async function closeAll() {
  for (const o of opened.splice(0)) {
    await o.page.close();
    await o.server.close();
    fs.rmSync(o.dir, { recursive: true, force: true });
  }
}

/* A mouse gesture on the view: ten moves 4 ms apart, then a rest of restMs before the release.
 * The page's clock is stepped by hand, so a busy machine can neither stretch a quick flick into a
 * slow drag nor squeeze a resting drag into a flick. */
function gesture(page, from, dx, dy, restMs) {
  return page.evaluate(([x, y, ddx, ddy, rest]) => {
    const target = document.querySelector('#container canvas');
    const send = (type, px, py) => target.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 7,
      pointerType: 'mouse', isPrimary: true, clientX: px, clientY: py, buttons: type === 'pointerup' ? 0 : 1 }));
    const realNow = Date.now;
    let clock = realNow();
    Date.now = () => clock;
    try {
      send('pointerdown', x, y);
      for (let i = 1; i <= 10; i++) {
        clock += 4;
        send('pointermove', x + (ddx * i) / 10, y + (ddy * i) / 10);
      }
      clock += rest;
      send('pointerup', x + ddx, y + ddy);
    } finally {
      Date.now = realNow;
    }
  }, [from.x, from.y, dx, dy, restMs]);
}
/* a drag that rests before its release ends without inertia */
const drag = (page, from, dx, dy) => gesture(page, from, dx, dy, 150);
/* a quick horizontal swipe of 40 ms */
const flick = (page, from, dx) => gesture(page, from, dx, 0, 0);

const view = (page, fn, arg) => page.evaluate(fn, arg);
const position = (page) => view(page, () => ({ x: obj.getX(), y: obj.getY(), state: obj.getState() }));

before(async () => { browser = await launchBrowser(); });
after(async () => { await closeAll(); await browser.close(); });

describe('loading', () => {
  test('the script file survives the export rewriting', () => {
    const text = fs.readFileSync(playerScript(), 'latin1');
    assert.match(text, /Rotavista-version-###/);
    assert.doesNotMatch(text, /[^\x09\x0a\x0d\x20-\x7e]/, 'ASCII only: the export writes Latin-1');
    assert.doesNotMatch(text, /^\/\//m, 'lines starting with // are removed by the export');
  });

  const cases = [
    { name: 'asynchronous URL after load, default tile pattern', page: 'async', pattern: P_DEFAULT },
    { name: 'URL without load wait, nested tile pattern', page: 'url', pattern: P_NESTED },
    { name: 'embedded string, folder tile pattern', page: 'embedded', pattern: P_FOLDERS },
    { name: 'asynchronous URL, single images', page: 'async', pattern: null },
    { name: 'embedded string, single images, unprocessed player', page: 'embedded', pattern: null, rawPlayer: true },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { page, errors } = await open({ page: c.page, pattern: c.pattern, rawPlayer: c.rawPlayer, view: { column: 2 } });
      const want = c.pattern ? colourOf(2, 0, 2, 1) : singleColour(2);
      await waitForColour(page, 400, 300, want);
      if (SHOTS && c.page === 'async' && c.pattern) await page.screenshot({ path: path.join(SHOTS, 'first-frame.png') });
      assert.deepEqual(await position(page), { x: 2, y: 0, state: 0 });
      assert.equal(await view(page, () => obj.getColumnsCount()), 8);
      assert.deepEqual(errors, []);
      await closeAll();
    });
  }

  test('a configuration still on its way counts as loading', async () => {
    const { page, server, errors } = await open({ page: 'url', pattern: null, view: { column: 2 }, hold: ['/object.xml'] });
    assert.equal(await view(page, () => obj.getIsLoading()), true, 'loading before the configuration has come');
    server.release();
    await page.waitForFunction(() => !obj.getIsLoading());
    assert.deepEqual(await position(page), { x: 2, y: 0, state: 0 }, 'not loading: the configuration is applied');
    assert.deepEqual(await pixel(page, 400, 300), singleColour(2), 'not loading: the picture is there');
    assert.deepEqual(errors, []);
    await closeAll();
  });

  test('a configuration that is not a player configuration reports an error and keeps running', async () => {
    const { page, errors } = await open({ pattern: null });
    await waitForColour(page, 400, 300, singleColour(0));
    await view(page, () => obj.readConfigString('<html></html>'));
    assert.match(errors.join('\n'), /vrobject/);
    assert.equal(await view(page, () => typeof obj.getX()), 'number');
    await closeAll();
  });
});

describe('counts a configuration claims', () => {
  /* the configuration comes with the output from whoever made it */
  test('cells and hotspots beyond what a project holds are cut to it, and the page answers', async () => {
    const { page, errors } = await open({ pattern: null });
    await waitForColour(page, 400, 300, singleColour(0));
    const hotspots = '<hotspots>' + '<hotspot id="h"><location column="0" row="0" state="0" x="1" y="1"/></hotspot>'.repeat(30000)
      + '</hotspots>';
    const xml = '<vrobject><input columns="10000000" rows="1000" states="1000" fileextension="png" imagepath="images"'
      + ' width="1000" height="750" preload="1"/>' + hotspots + '</vrobject>';
    await view(page, (text) => obj.readConfigString(text), xml);
    const columns = await view(page, () => obj.getColumnsCount());
    assert.ok(columns >= 1 && columns <= 100000, `${columns} columns`);
    assert.ok(columns * await view(page, () => obj.getRowsCount()) <= 100000);
    assert.equal(await view(page, () => typeof obj.getX()), 'number', 'the page still answers');
    /* the claimed cells have no pictures: the server answers 404, whenever the player asks */
    assert.deepEqual(errors.filter((e) => !/could not load|Failed to load resource/.test(e)), []);
    await closeAll();
  });

  /* after two frames drawn from the configuration just read, the page still answers */
  const drawnTwice = (page) => view(page, () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const levelsXml = (levels) => '<vrobject><input columns="1" rows="1" states="1" width="1000" height="750"'
    + ' leveltilesize="510" leveltileurl="tiles/c%c_l%r_%y_%x.png" preload="1">' + levels + '</input></vrobject>';
  const pyramids = [
    ['one level of a billion pixels square', '<level width="1000000000" height="1000000000" preload="1"/>'],
    ['2,000 levels', '<level width="1000" height="750"/>' + '<level width="500" height="375"/>'.repeat(1998)
      + '<level width="10" height="8" preload="1"/>'],
    ['2,000 levels of many tiles', '<level width="50000" height="37500"/>'.repeat(1999) + '<level width="10" height="8" preload="1"/>'],
    ['a level a billion pixels wide and one high', '<level width="1000000000" height="1" preload="1"/>'],
  ];
  for (const [name, levels] of pyramids) {
    test(`${name}: the levels are cut to what a pyramid holds, and the page answers`, async () => {
      const { page, server } = await open({ pattern: null });
      await waitForColour(page, 400, 300, singleColour(0));
      const before = server.requests.length;
      /* a tile's last try (its third): after it the tile is given up and the next smaller level asked for */
      const lastTry = page.waitForRequest((r) => r.url().includes('/tiles/') && r.url().endsWith('retry=3'),
        { timeout: 30000 }).then(() => null, (e) => e);
      await view(page, (text) => obj.readConfigString(text), levelsXml(levels));
      await drawnTwice(page);
      await view(page, () => obj.setZoom(4));
      await drawnTwice(page);
      /* the tiles are missing: each is tried again after 0.3 s and 1.2 s, then given up; or the page
       * asked for none and has nothing to load */
      const notTried = await Promise.race([lastTry,
        page.waitForFunction(() => !obj.getIsTileLoading(), null, { timeout: 30000 }).then(() => null)]);
      if (notTried) throw notTried;
      await drawnTwice(page);
      assert.equal(await view(page, () => typeof obj.getX()), 'number', 'the page still answers');
      const tiles = server.requests.slice(before).filter((r) => r.startsWith('/tiles/'));
      const levelsAsked = new Set(tiles.map((r) => r.split('_l')[1].split('_')[0]));
      assert.ok(levelsAsked.size <= 32, `${levelsAsked.size} levels asked for`);
      /* the levels shown keep their names among all the configuration names, the largest first */
      const named = levels.split('<level').length - 1;
      assert.ok([...levelsAsked].every((r) => Number(r) >= named - 32), [...levelsAsked].join(','));
      assert.ok(new Set(tiles).size <= 65536, `${new Set(tiles).size} tiles asked for`);
      await closeAll();
    });
  }

  test('polygon hotspots of a million vertices are cut to the vertices the player tests, and the page answers', async () => {
    const { page } = await open({ pattern: null });
    await waitForColour(page, 400, 300, singleColour(0));
    const ring = (n, r) => Array.from({ length: n }, (_, i) => {
      const a = (2 * Math.PI * i) / n;
      return (0.5 + r * Math.cos(a)).toFixed(4) + ',' + (0.5 + r * Math.sin(a)).toFixed(4);
    }).join(';');
    const small = ring(4, 0.1);
    const xml = '<vrobject><input columns="1" rows="1" states="1" fileextension="png" imagepath="images" width="1000"'
      + ' height="750"/><hotspots><polystyle mode="1"/>'
      + '<polyhotspot id="first"><polygon column="0" row="0" state="0" vertices="' + small + '"/></polyhotspot>'
      + '<polyhotspot id="huge"><polygon column="0" row="0" state="0" vertices="' + ring(1000000, 0.3) + '"/></polyhotspot>'
      + '<polyhotspot id="many"><polygon column="0" row="0" state="0" vertices="' + (small + '|').repeat(200000) + small + '"/>'
      + '</polyhotspot></hotspots></vrobject>';
    await view(page, (text) => obj.readConfigString(text), xml);
    await drawnTwice(page);
    await page.mouse.move(400, 300);
    await drawnTwice(page);
    const drawn = await view(page, () => Array.from(document.querySelectorAll('svg polygon'))
      .map((p) => p.getAttribute('points').split(' ').length));
    const vertices = drawn.reduce((a, b) => a + b, 0);
    assert.ok(vertices <= 100000, `${vertices} vertices drawn`);
    assert.ok(drawn.length >= 1 && drawn[0] === 4, 'the polygons within the bound are drawn');
    assert.equal(await view(page, () => typeof obj.getX()), 'number', 'the page still answers');
    await closeAll();
  });
});

describe('a tile that does not load', () => {
  /* level 0 has 4 x 3 tiles of 250 px shown at 0.8: tile (1, 1) covers the view from 200 to 400 */
  const missing = '/tiles/c0_l0_1_1.jpg';
  const cases = [
    { name: 'never: the smaller level takes its place', refused: Infinity, want: colourOf(0, 1, 0, 0) },
    { name: 'once: the retry brings it', refused: 1, want: colourOf(0, 0, 1, 1) },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { page, server } = await open({ pattern: P_DEFAULT, refuse: { [missing]: c.refused }, events: ['imagesready'] });
      const tries = () => server.requests.filter((r) => r === missing).length;
      await waitForColour(page, 300, 300, c.want);
      await page.waitForFunction(() => window.playerEvents.includes('imagesready') && !obj.getIsLoading() && !obj.getIsTileLoading());
      assert.equal(await view(page, () => obj.getPercentLoaded()), 1);
      assert.equal(await pixel(page, 100, 100).then((p) => p.join()), colourOf(0, 0, 0, 0).join(), 'the other tiles keep their level');
      assert.ok(tries() > 1, 'a failed tile is tried again');
      /* the smallest level of the other images follows the first picture */
      await page.waitForFunction(() => !obj.getIsTileLoading());
      assert.ok(server.requests.includes('/tiles/c5_l2_0_0.jpg'), 'preloading goes on');
      const settled = tries();
      /* a whole turn shows the first picture again, its tiles asked for as the view needs them */
      await view(page, () => {
        const shown = new Set([obj.getX()]);
        obj.addListener('positionchanged', () => {
          shown.add(obj.getX());
          if (shown.size === obj.getColumnsCount() && obj.getX() === 0) window.turnedRound = true;
        });
        obj.startAutorotate(5);
      });
      await page.waitForFunction(() => window.turnedRound, null, { timeout: 20000 });
      await view(page, () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      await page.waitForFunction(() => !obj.getIsTileLoading(), null, { timeout: 20000 });
      assert.equal(tries(), settled, 'a tile given up is not asked for again');
      await closeAll();
    });
  }
});

describe('navigation', () => {
  /* 8 columns x 3 rows x 2 states; at sensitivity 10 one column is 100 px, one row 120 px */
  const cases = [
    { name: 'drag right moves one column', act: (p) => drag(p, { x: 300, y: 300 }, 100, 0), want: { x: 1, y: 0, state: 0 } },
    { name: 'drag left wraps to the last column', act: (p) => drag(p, { x: 500, y: 300 }, -100, 0), want: { x: 7, y: 0, state: 0 } },
    { name: 'a flick keeps turning to the end when columns do not wrap', control: { wrapx: 0 },
      act: (p) => flick(p, { x: 200, y: 300 }, 200), want: { x: 7, y: 0, state: 0 } },
    { name: 'reversed drag turns the other way', control: { revx: 1 }, act: (p) => drag(p, { x: 300, y: 300 }, 100, 0), want: { x: 7, y: 0, state: 0 } },
    { name: 'drag down tilts to the next row', act: (p) => drag(p, { x: 400, y: 200 }, 0, 120), want: { x: 0, y: 1, state: 0 } },
    { name: 'arrow right steps a column', act: (p) => p.keyboard.press('ArrowRight'), want: { x: 1, y: 0, state: 0 } },
    { name: 'arrow left wraps', act: (p) => p.keyboard.press('ArrowLeft'), want: { x: 7, y: 0, state: 0 } },
    { name: 'arrow down steps a row', act: (p) => p.keyboard.press('ArrowDown'), want: { x: 0, y: 1, state: 0 } },
    { name: 'rows do not wrap', act: (p) => p.keyboard.press('ArrowUp'), want: { x: 0, y: 0, state: 0 } },
    { name: 'view state change', act: (p) => view(p, () => obj.changeViewState('1', 0)), want: { x: 0, y: 0, state: 1 } },
    { name: 'move to a view', act: (p) => view(p, () => obj.moveTo(5, 2, 100, 50)), want: { x: 5, y: 2, state: 0 } },
    { name: 'set view with empty parts keeps them', act: (p) => view(p, () => obj.setPanTiltFov(3, false, false)), want: { x: 3, y: 0, state: 0 } },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { page, errors } = await open({ rows: 3, states: 2, image: [400, 300], pattern: P_DEFAULT, control: c.control });
      await waitForColour(page, 400, 300, colourOf(0, 0, 0, 0));
      await c.act(page);
      await page.waitForFunction((w) => obj.getX() === w.x && obj.getY() === w.y && obj.getState() === w.state, c.want);
      const index = c.want.x + 8 * (c.want.y + 3 * c.want.state);
      await waitForColour(page, 400, 300, colourOf(index, 0, 0, 0));
      assert.deepEqual(errors, []);
      await closeAll();
    });
  }

  /* two fingers pinch, one lifts, the other drags 100 px: one column further, from where it rests */
  const fingers = [
    { name: 'after a pinch the first finger drags on', lifted: 2, remaining: 1 },
    { name: 'after a pinch the second finger drags on', lifted: 1, remaining: 2 },
  ];
  for (const c of fingers) {
    test(c.name, async () => {
      const { page } = await open({ image: [400, 300], pattern: null, control: { simulatemass: 0 }, view: { maxpixel: 4 } });
      await waitForColour(page, 400, 300, singleColour(0));
      const touch = (type, id, x) => view(page, ([tp, i, px]) => {
        document.querySelector('#container canvas').dispatchEvent(new PointerEvent(tp, { bubbles: true, pointerId: i,
          pointerType: 'touch', isPrimary: i === 1, clientX: px, clientY: 300, buttons: tp === 'pointerup' ? 0 : 1 }));
      }, [type, id, x]);
      const at = { 1: 300, 2: 500 };
      await touch('pointerdown', 1, at[1]);
      await touch('pointerdown', 2, at[2]);
      for (let i = 1; i <= 5; i++) { at[1] -= 20; at[2] += 20; await touch('pointermove', 1, at[1]); await touch('pointermove', 2, at[2]); }
      const zoom = await view(page, () => obj.getZoom());
      assert.ok(zoom > 1.2, 'the pinch zooms in');
      const before = await view(page, () => obj.getPlayerState());
      await touch('pointerup', c.lifted, at[c.lifted]);
      await touch('pointermove', c.remaining, at[c.remaining] + 10);
      const after = await view(page, () => obj.getPlayerState());
      assert.ok(Math.abs((before.cx - after.cx) * 800 * zoom - 10) < 0.5, 'the image follows the finger from where it is');
      await closeAll();
    });
  }

  test('wheel and keys zoom within the limits', async () => {
    /* 1000 px image fitted into 800 px: at most 2 screen pixels per image pixel allows zoom 2.5 */
    const { page } = await open({ pattern: P_DEFAULT, view: { maxpixel: 2 } });
    await waitForColour(page, 400, 300, colourOf(0, 0, 2, 1));
    await page.keyboard.press('+');
    assert.ok(Math.abs(await view(page, () => obj.getZoom()) - 1.25) < 1e-6);
    await page.mouse.move(400, 300);
    for (let i = 0; i < 10; i++) await page.mouse.wheel(0, -400);
    await page.waitForFunction(() => Math.abs(obj.getZoom() - 2.5) < 1e-6);
    for (let i = 0; i < 10; i++) await page.mouse.wheel(0, 400);
    await page.waitForFunction(() => Math.abs(obj.getZoom() - 1) < 1e-6);
    await closeAll();
  });
});

describe('keys', () => {
  /* each step acts, presses a key, then names where each player is and whether the page kept the key */
  const twoPlayers = [
    ['the player clicked last takes the keys', (p) => p.mouse.click(600, 300), 'ArrowRight', [0, 1]],
    ['a click moves them to the other player', (p) => p.mouse.click(200, 300), 'ArrowRight', [1, 1]],
    ['the focused player takes them', (p) => view(p, () => document.querySelector('#container2 > div').focus()), 'ArrowLeft', [1, 0]],
  ];
  test('two players on a page', async () => {
    const { page, errors } = await open({ image: [400, 300], pattern: null, layout: 'two', page: 'url' });
    await page.waitForFunction(() => window.obj2 && !obj.getIsLoading() && !obj2.getIsLoading());
    for (const [name, act, key, want] of twoPlayers) {
      await act(page);
      await page.keyboard.press(key);
      await page.waitForFunction((w) => obj.getX() === w[0] && obj2.getX() === w[1], want, { timeout: 5000 })
        .catch(async () => assert.fail(`${name}: columns are ${await view(page, () => [obj.getX(), obj2.getX()])}, not ${want}`));
    }
    assert.deepEqual(errors, []);
    await closeAll();
  });

  const article = [
    ['before any click the page scrolls', async () => {}, { y: 0, taken: false }],
    ['a click on the player gives it the arrows', (p) => p.click('#container'), { y: 1, taken: true }],
    ['a click on the page takes them back', (p) => p.mouse.click(700, 50), { y: 1, taken: false }],
  ];
  test('a player inside a longer page', async () => {
    const { page, errors } = await open({ image: [400, 300], rows: 3, pattern: null, layout: 'article', page: 'url' });
    await page.waitForFunction(() => !obj.getIsLoading());
    await view(page, () => window.addEventListener('keydown', (e) => { window.keyTaken = e.defaultPrevented; }));
    for (const [name, act, want] of article) {
      await act(page);
      await page.keyboard.press('ArrowDown');
      assert.deepEqual({ y: await view(page, () => obj.getY()), taken: await view(page, () => window.keyTaken) }, want, name);
    }
    await page.waitForFunction(() => window.scrollY > 0);
    assert.deepEqual(errors, []);
    await closeAll();
  });
});

describe('multi-resolution', () => {
  test('zooming in loads the sharper level only for the viewport, without tile borders', async () => {
    const { page, server } = await open({ pattern: P_DEFAULT, view: { maxpixel: 4 } }, { width: 400, height: 300 });
    await waitForColour(page, 200, 150, colourOf(0, 1, 1, 0));
    const level = (n) => server.requests.filter((r) => new RegExp(`^/tiles/c0_l${n}_`).test(r));
    assert.deepEqual(level(0), [], 'the first frame uses the level that fits');
    await view(page, () => obj.setZoom(2));
    await waitForColour(page, 200, 150, colourOf(0, 0, 2, 1));
    await page.waitForFunction(() => obj.getPercentLoaded() === 1);
    const expected = [];
    for (let y = 0; y <= 2; y++) for (let x = 1; x <= 2; x++) expected.push(`/tiles/c0_l0_${y}_${x}.jpg`);
    assert.deepEqual(level(0).sort(), expected.sort());
    const magenta = await page.evaluate(() => {
      const c = document.querySelector('#container canvas');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] > 200 && d[i + 1] < 60 && d[i + 2] > 200) n++;
      return n;
    });
    assert.equal(magenta, 0, 'overlap borders must be cropped');
    if (SHOTS) await page.screenshot({ path: path.join(SHOTS, 'zoomed.png') });
    await closeAll();
  });
});

describe('automatic rotation', () => {
  const cases = [
    { name: 'rotates continuously', autorotate: { start: 1, speed: 5 }, done: () => obj.getX() !== 0 && obj.getIsAutorotating() },
    { name: 'rotates once and stops at the start', autorotate: { start: 0, onlyonce: 1, speed: 20 },
      done: () => !obj.getIsAutorotating() && obj.getX() === 0 && window.turned },
    /* each late frame would carry the turn about two columns on, past its end */
    { name: 'rotates once and stops at the start when frames come late', autorotate: { start: 0, onlyonce: 1, speed: 20 }, frameMs: 80,
      done: () => !obj.getIsAutorotating() && obj.getX() === 0 && window.turned },
    { name: 'ping-pong without wrapping turns back', autorotate: { start: 1, pingpong: 1, speed: 20 }, control: { wrapx: 0 },
      done: () => window.maxX === 7 && obj.getX() < 7 && obj.getIsAutorotating() },
    /* the skin editor's Start Auto Rotate begins at speed 0, which the skin passes on as written */
    { name: 'a start at speed 0 turns at the configured speed', autorotate: { start: 0, speed: 20 },
      start: () => obj.startAutorotate(0), done: () => window.turned && obj.getIsAutorotating() },
    { name: 'a configured speed of 0 turns at the default speed', autorotate: { start: 1, speed: 0 },
      done: () => window.turned && obj.getIsAutorotating() },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { page } = await open({ image: [400, 300], pattern: null, autorotate: c.autorotate, control: c.control, frameMs: c.frameMs,
        watchColumns: true, events: ['imagesready'] });
      if (c.start) {
        /* the configuration, once it comes, sets the rotation as configured: start after it */
        await page.waitForFunction(() => window.playerEvents.includes('imagesready'));
        await view(page, c.start);
      }
      await page.waitForFunction(c.done, null, { timeout: 10000 });
      await closeAll();
    });
  }

  test('user input interrupts the rotation', async () => {
    /* fast enough to pass a column every few frames */
    const { page } = await open({ image: [400, 300], pattern: null, autorotate: { start: 1, speed: 20, delay: 60 } });
    await page.waitForFunction(() => obj.getX() !== 0);
    await page.keyboard.press('ArrowRight');
    const x = await view(page, () => obj.getX());
    /* the player turns in each frame it draws: twenty frames would have passed several columns */
    await view(page, () => new Promise((done) => {
      let frames = 0;
      const frame = () => (++frames >= 20 ? done() : requestAnimationFrame(frame));
      requestAnimationFrame(frame);
    }));
    assert.equal(await view(page, () => obj.getX()), x);
    await closeAll();
  });
});

describe('hotspots', () => {
  const hotspotsXml = `\t\t<polystyle mode="1" backgroundcolor="0x00ff00" bordercolor="0x0000ff" backgroundalpha="0.5" borderalpha="1"/>
\t\t<hotspot id="p1" skinid="" reuse="0" title="Point" url="https://example.invalid/p1" target="">
\t\t\t<location column="1" row="0" state="0" x="0.25" y="0.5"/>
\t\t\t<custompropertyvalue variablename="hs_color" value="blue"/>
\t\t</hotspot>
\t\t<hotspot id="all" skinid="" reuse="1" title="Everywhere" url="" target="">
\t\t\t<location column="0" row="0" state="0" x="0.75" y="0.25"/>
\t\t</hotspot>
\t\t<polyhotspot id="poly1" title="Area" url="" target="" reuse="0">
\t\t\t<polygon column="2" row="0" state="0" vertices="0.5,0.5;0.75,0.5;0.75,0.75;0.5,0.75"/>
\t\t</polyhotspot>
`;
  const customXml = '\t<customproperty variablename="hs_color" variabletype="0" propertytype="1" defaultvalue="red"/>\n';
  /* the view without skin is 800 x 600; the stub skin leaves margins 10, 20, 30, 40 */
  const cases = [
    { name: 'default markers', skin: null, rect: { x: 0, y: 0, w: 800, h: 600 }, marker: '[data-rtv-hotspot]' },
    { name: 'skin hotspot templates', skin: stubSkin, rect: { x: 30, y: 20, w: 720, h: 540 }, marker: '.stub-hotspot' },
  ];
  const centre = (page, selector) => page.evaluate((s) => {
    const el = document.querySelector(s);
    if (!el || getComputedStyle(el).visibility === 'hidden') return null;
    const r = el.getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  }, selector);
  for (const c of cases) {
    test(c.name, async () => {
      const { page, errors } = await open({ image: [400, 300], pattern: null, skin: c.skin, hotspotsXml, customXml });
      const at = (fx, fy) => ({ x: Math.round(c.rect.x + fx * c.rect.w), y: Math.round(c.rect.y + fy * c.rect.h) });
      await waitForColour(page, 200, 200, singleColour(0));
      assert.deepEqual(await view(page, () => obj.getPointHotspotIds()), ['p1', 'all']);
      await view(page, () => obj.moveTo(1, 0, 0));
      await waitForColour(page, 200, 200, singleColour(1));
      await page.waitForFunction(() => document.querySelectorAll('svg polygon').length === 0);
      assert.deepEqual(await centre(page, `${c.marker}[data-id="p1"]`), at(0.25, 0.5));
      assert.deepEqual(await centre(page, `${c.marker}[data-id="all"]`), at(0.75, 0.25));
      const hs = await view(page, () => obj.getHotspot('p1'));
      assert.ok(Math.abs(hs.pxp - (at(0.25, 0.5).x * 100) / 800) < 0.5);
      if (SHOTS && !c.skin) await page.screenshot({ path: path.join(SHOTS, 'hotspot.png') });
      await view(page, () => { window.proxied = []; obj.addListener('hsproxyclick', (a) => window.proxied.push(a)); window.open = () => null; });
      const p = at(0.25, 0.5);
      await page.mouse.click(p.x, p.y);
      assert.deepEqual(await view(page, () => window.proxied), [{ id: 'p1', url: 'https://example.invalid/p1' }]);
      assert.deepEqual(await view(page, () => obj.getX()), 1, 'a click on a hotspot does not turn the object');

      await view(page, () => obj.moveTo(2, 0, 0));
      await waitForColour(page, 200, 200, singleColour(2));
      assert.equal(await centre(page, `${c.marker}[data-id="p1"]`), null);
      assert.deepEqual(await centre(page, `${c.marker}[data-id="all"]`), at(0.75, 0.25));
      const box = await page.evaluate(() => {
        const r = document.querySelector('svg polygon').getBoundingClientRect();
        return [r.left, r.top, r.right, r.bottom].map(Math.round);
      });
      assert.deepEqual(box, [at(0.5, 0.5).x, at(0.5, 0.5).y, at(0.75, 0.75).x, at(0.75, 0.75).y]);
      assert.deepEqual(errors, []);
      await closeAll();
    });
  }
});

describe('link fields', () => {
  /* Hotspot and menu-link URLs are addresses: what a browser would run as script, or take from
   * the disk or another program, is never opened, however it is written. */
  const links = [
    ['https://example.org/a', true],
    ['HTTP://example.org/b', true],
    ['mailto:someone@example.org', true],
    ['page2.html', true],
    ['//example.org/c', true],
    ['?view=2', true],
    ['javascript:document.title="ran"', false],
    [' JaVaScRiPt:document.title="ran"', false],
    ['java\tscript:document.title="ran"', false],
    ['java\nscript:document.title="ran"', false],
    ['data:text/html,<script>alert(1)</script>', false],
    ['vbscript:msgbox(1)', false],
    ['file:///etc/passwd', false],
    ['blob:https://example.org/x', false],
  ];
  const xmlAttr = (t) => t.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;')
    .replace(/\t/g, '&#9;').replace(/\n/g, '&#10;');
  const hotspotsXml = links.map(([url], i) => `\t\t<hotspot id="h${i}" skinid="" reuse="7" title="" url="${xmlAttr(url)}" target="">
\t\t\t<location column="0" row="0" state="0" x="${(i + 1) / (links.length + 2)}" y="0.5"/>
\t\t</hotspot>
`).join('');
  /* a translation that turns an address into a script is not taken either */
  const translations = { languages: ['de'], projectLanguage: 'en', translations: { 'https://example.org/a': ['\u0001javascript:document.title="ran"'], Manual: ['Handbuch'] } };
  const extraXml = `\t<translations><json>${xmlAttr(JSON.stringify(translations))}</json></translations>\n`;
  const menuXml = links.map(([url], i) => `<menulink text="m${i}" url="${xmlAttr(url)}"/>`).join('') + '<menulink text="Manual" url="manual.html"/>';

  test('hotspots open only addresses, also in a translation', async () => {
    const { page, errors } = await open({ image: [400, 300], pattern: null, hotspotsXml, extraXml });
    await waitForColour(page, 5, 5, singleColour(0));
    await view(page, () => {
      window.opened = [];
      window.open = (u, t, f) => { window.opened.push([u, t, f]); return null; };
    });
    const clickAll = () => view(page, (n) => {
      window.opened = [];
      for (let i = 0; i < n; i++) document.querySelector(`[data-rtv-hotspot][data-id="h${i}"]`).click();
      return window.opened;
    }, links.length);
    const wanted = links.filter(([, opens]) => opens).map(([url]) => [url, '_blank', 'noopener']);
    assert.deepEqual(await clickAll(), wanted);
    /* in German the first address would become a script: the address itself opens instead */
    await view(page, () => obj.setLanguage('de'));
    assert.deepEqual(await clickAll(), wanted);
    assert.notEqual(await view(page, () => document.title), 'ran');
    assert.deepEqual(errors, []);
    await closeAll();
  });

  test('the context menu lists only links it can open, in the viewer\'s language', async () => {
    const control = { contextfullscreen: 1 };
    const { page } = await open({ image: [400, 300], pattern: null, extraXml, control,
      controlXml: menuXml });
    await waitForColour(page, 5, 5, singleColour(0));
    const menuTexts = async () => {
      await page.mouse.click(200, 200, { button: 'right' });
      const texts = await view(page, () => [...document.querySelectorAll('[data-rtv-menu] > div')].map((d) => d.textContent));
      await page.mouse.click(5, 5);
      return texts;
    };
    const openable = links.map(([, opens], i) => (opens ? `m${i}` : null)).filter((t) => t);
    assert.deepEqual(await menuTexts(), ['Enter Fullscreen', ...openable, 'Manual', 'Created with Rotavista']);
    await view(page, () => obj.setLanguage('de'));
    assert.deepEqual(await menuTexts(), ['Enter Fullscreen', ...openable, 'Handbuch', 'Created with Rotavista']);
    await view(page, () => {
      window.opened = [];
      window.open = (u, t, f) => { window.opened.push([u, t, f]); return null; };
    });
    await page.mouse.click(200, 200, { button: 'right' });
    await view(page, () => [...document.querySelectorAll('[data-rtv-menu] > div')].find((d) => d.textContent === 'Handbuch').click());
    assert.deepEqual(await view(page, () => window.opened), [['manual.html', '_blank', 'noopener']]);
    await closeAll();
  });
});

describe('polygon hotspots', () => {
  const hotspotsXml = `\t\t<polystyle mode="1" backgroundcolor="0x00ff00" bordercolor="0x0000ff" backgroundalpha="0.5" borderalpha="1"/>
\t\t<polyhotspot id="poly1" title="Area" url="" target="" reuse="0">
\t\t\t<polygon column="0" row="0" state="0" vertices="0.1,0.1;0.4,0.1;0.4,0.4|0.6,0.6;0.9,0.6;0.9,0.9"/>
\t\t</polyhotspot>
`;
  /* each step acts, then names the fill every drawn polygon must have (null: no polygons) */
  const steps = [
    ['the configured style', () => {}, 'rgba(0,255,0,0.5)'],
    ['always hidden', () => obj.changePolygonMode(0), 'rgba(0,0,0,0)'],
    ['one shown despite the mode', () => obj.showOnePolyHotspot('poly1'), 'rgba(0,255,0,0.5)'],
    ['toggled off again', () => obj.toggleOnePolyHotspot('poly1'), 'rgba(0,0,0,0)'],
    ['own colours', () => { obj.changePolygonMode(1); obj.changePolyHotspotColor('poly1', 0xff0000, 1, 0x0000ff, 1); }, 'rgba(255,0,0,1)'],
    ['disabled', () => obj.changePolygonMode(-1), null],
  ];
  test('view modes and colours', async () => {
    const { page, errors } = await open({ image: [400, 300], pattern: null, hotspotsXml });
    await waitForColour(page, 400, 300, singleColour(0));
    for (const [name, act, fill] of steps) {
      await view(page, act);
      await page.waitForFunction((want) => {
        const polys = Array.from(document.querySelectorAll('svg polygon'));
        return want === null ? polys.length === 0 : polys.length === 2 && polys.every((p) => p.getAttribute('fill') === want);
      }, fill, { timeout: 5000 }).catch(() => assert.fail(`${name}: polygons are not ${fill}`));
    }
    assert.equal(await view(page, () => obj.getPolygonMode()), -1);
    assert.deepEqual(errors, []);
    await closeAll();
  });
});

describe('skin API', () => {
  let page, errors;
  const userdataXml = '<custompropertyvalue variablename="ud_shop" value="Main St"/>';
  const customXml = '\t<customproperty variablename="hs_color" variabletype="0" propertytype="1" defaultvalue="red"/>\n' +
    '\t<customproperty variablename="ud_shop" variabletype="0" propertytype="0" defaultvalue="none"/>\n';
  const hotspotsXml = '\t\t<hotspot id="p1" reuse="7" title="T"><location column="0" row="0" state="0" x="0.5" y="0.5"/>' +
    '<custompropertyvalue variablename="hs_color" value="blue"/></hotspot>\n' +
    '\t\t<hotspot id="p2" reuse="7" title="U"><location column="0" row="0" state="0" x="0.2" y="0.2"/></hotspot>\n';
  before(async () => {
    ({ page, errors } = await open({ image: [400, 300], pattern: null, skin: stubSkin, userdataXml, customXml, hotspotsXml }));
    await page.waitForFunction(() => window.skinEvents.includes('imagesready'));
  });
  after(closeAll);

  test('events after loading come in order and once', async () => {
    const events = await view(page, () => window.skinEvents.filter((e) => ['configloaded', 'changenode', 'viewerinit'].includes(e)));
    assert.deepEqual(events, ['configloaded', 'changenode', 'viewerinit']);
    assert.ok(await view(page, () => window.skinEvents.includes('sizechanged')));
    await page.waitForFunction(() => window.skinTicks > 3);
  });

  test('the view leaves the skin margins free', async () => {
    const r = await page.evaluate(() => document.querySelector('#container canvas').getBoundingClientRect().toJSON());
    assert.deepEqual([r.x, r.y, r.width, r.height], [10, 20, 760, 540]);
    assert.deepEqual(await view(page, () => obj.getViewerSize()), { width: 800, height: 600 });
  });

  const values = [
    ['a custom property from the user data', () => obj.getVariableValue('ud_shop'), 'Main St'],
    ['a hotspot property of one hotspot', () => obj.getVariableValue('hs_color', 'p1'), 'blue'],
    ['a hotspot property falls back to its default', () => obj.getHotspotPropValue('', 'p2', 'hs_color'), 'red'],
    ['the template saw its hotspot property', () => document.querySelector('.stub-hotspot[data-id="p1"]').dataset.color, 'blue'],
    ['user data information', () => obj.userdata.information, 'Info text'],
    ['unknown hotspot', () => JSON.stringify(obj.getHotspot('nope')), '{}'],
    ['unknown media', () => obj.getMediaObject('nope'), null],
    ['placeholder translation', () => obj._('%2 and %1', ['a', 'b']), 'b and a'],
    ['non-strings pass through', () => obj._(5), 5],
    ['an unknown variable reads as empty', () => [obj.getVariableValue('nope'), obj.getVariableValue('nope', 'p1')], ['', '']],
    ['pan and tilt follow column and row', () => { obj.setPanTiltFov(2, 0); return [obj.getPan(), obj.getTilt(), obj.getX()]; }, [90, 0, 2]],
    ['margins given as an object with units', () => {
      obj.setMargins({ left: { value: 10, unit: '%' }, top: { value: 5, unit: 'px' }, right: { value: 0, unit: 'px' }, bottom: { value: 0, unit: 'px' } });
      const r = document.querySelector('#container canvas').getBoundingClientRect();
      obj.setMargins(10, 20, 30, 40);
      return [r.left, r.top, r.width];
    }, [80, 5, 720]],
    ['polygon mode toggles between two modes', () => {
      obj.changePolygonMode(1);
      obj.changePolygonMode(1, 3);
      const first = obj.getPolygonMode();
      obj.changePolygonMode(1, 3);
      return [first, obj.getPolygonMode()];
    }, [3, 1]],
    ['registered media are found and take the volume', () => {
      const v = document.createElement('video');
      obj.registerVideoElement('vid', v);
      obj.setVolume('vid', 0.5);
      return [obj.getMediaObject('vid') === v, v.volume, obj.isPlaying('vid'), obj.getHasSounds()];
    }, [true, 0.5, false, true]],
    ['panorama-only members are harmless', () => { obj.enterVR(); obj.setUseGyro(true); obj.changeProjectionEx(1, 2); obj.startAnimation('x'); return [obj.hasVR(), obj.getVideoPanoTime(), obj.getNodesCount(), obj.getIsTour()]; }, [false, 0, 1, false]],
  ];
  for (const [name, fn, want] of values) {
    test(name, async () => assert.deepEqual(await view(page, fn), want));
  }

  test('variables fire varchanged only on a change', async () => {
    const fired = await view(page, () => {
      const before = window.skinEvents.filter((e) => e === 'varchanged_opt_info').length;
      obj.setVariableValue('opt_info', true);
      obj.setVariableValue('opt_info', true);
      obj.setVariableValue('opt_info', 'true');
      return window.skinEvents.filter((e) => e === 'varchanged_opt_info').length - before;
    });
    assert.equal(fired, 1);
    assert.equal(await view(page, () => obj.getVariableValue('opt_info')), true);
  });

  test('listeners can be removed and get the event arguments', async () => {
    const got = await view(page, () => {
      const seen = [];
      const fn = (a) => seen.push(a);
      obj.addListener('custom', fn);
      obj.triggerEvent('custom', { id: 1 });
      obj.removeEventListener('custom', fn);
      obj.triggerEvent('custom', { id: 2 });
      return seen;
    });
    assert.deepEqual(got, [{ id: 1 }]);
  });

  test('language change translates skin texts', async () => {
    assert.equal(await page.textContent('#stub-text'), 'Hello Fixture');
    await view(page, () => obj.setLanguage('de-DE'));
    assert.equal(await page.textContent('#stub-text'), 'Hallo Fixture');
    assert.equal(await view(page, () => obj.getLanguage()), 'de');
  });

  test('a skin button gets the click, the view does not turn', async () => {
    await page.click('#stub-button');
    assert.equal(await view(page, () => obj.getIsAutorotating()), true);
    assert.ok(await view(page, () => window.skinEvents.includes('autorotatechanged')));
    await view(page, () => obj.stopAutorotate());
  });

  /* each call, then whether the object turns and how many autorotatechanged it fired */
  const rotation = [
    ['start', () => obj.startAutorotate(1), true, 1],
    ['pause', () => obj.pauseAutorotate(), false, 1],
    ['pause again', () => obj.pauseAutorotate(), false, 0],
    ['resume', () => obj.resumeAutorotate(), true, 1],
    ['resume again', () => obj.resumeAutorotate(), true, 0],
    ['stop', () => obj.stopAutorotate(), false, 1],
    ['resume after stop', () => obj.resumeAutorotate(), false, 0],
  ];
  test('pausing and resuming the rotation tell the skin', async () => {
    for (const [name, act, turning, fired] of rotation) {
      const got = await view(page, (fn) => {
        const before = window.skinEvents.filter((e) => e === 'autorotatechanged').length;
        (0, eval)(`(${fn})`)();
        return [obj.getIsAutorotating(), window.skinEvents.filter((e) => e === 'autorotatechanged').length - before];
      }, act.toString());
      assert.deepEqual(got, [turning, fired], name);
    }
  });

  test('full screen enters and leaves with its events', async () => {
    await view(page, () => { window.skinEvents = []; obj.enterFullscreen(); });
    await page.waitForFunction(() => obj.getIsFullscreen());
    await view(page, () => obj.toggleFullscreen());
    await page.waitForFunction(() => !obj.getIsFullscreen() && window.skinEvents.includes('fullscreenexit'));
    const events = await view(page, () => window.skinEvents.filter((e) => e.startsWith('fullscreen')));
    assert.deepEqual(events, ['fullscreenenter', 'fullscreenexit']);
  });

  test('a click on the view goes to the player', async () => {
    await page.mouse.click(300, 100);
    assert.ok(await view(page, () => window.skinEvents.includes('playerclick')));
  });

  test('reloading replaces hotspots through the skin', async () => {
    await view(page, () => { window.skinEvents = []; obj.readConfigUrl('object.xml'); });
    await page.waitForFunction(() => window.skinEvents.includes('configloaded'));
    assert.equal(await view(page, () => window.skinEvents[0]), 'hotspotsremoved');
    assert.equal(await view(page, () => skin.hotspotCount()), 2);
    assert.equal(await page.locator('.stub-hotspot').count(), 2);
  });

  test('the state kept across a live reload comes back', async () => {
    const state = await view(page, () => { obj.moveTo(3, 0, 0); return JSON.stringify(obj.getPlayerState()); });
    await view(page, (s) => { obj.setDefaultView(); obj.setPlayerState(JSON.parse(s)); }, state);
    assert.equal(await view(page, () => obj.getX()), 3);
    assert.equal(await view(page, () => obj.getVariableValue('opt_info')), true);
    assert.ok(await view(page, () => window.pano === obj));
  });

  test('no script errors', () => assert.deepEqual(errors, []));
});

describe('received texts', () => {
  /* A translator's table keyed by what the texts say: a source or a language named like a member
   * of every object is a key like any other, and no object of the page gains or loses a member. */
  const translations = {
    languages: ['de', '__proto__', 'toString'], projectLanguage: 'en',
    translations: {
      ['__proto__']: ['Prototyp', 'P', 'Q'], toString: ['Zeichenkette', 'S', 'T'], constructor: ['Erbauer'],
      hasOwnProperty: ['Eigen'], Hello: ['Hallo'],
    },
  };
  const xmlAttr = (t) => t.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
  const extraXml = `\t<translations><json>${xmlAttr(JSON.stringify(translations))}</json></translations>\n`;

  test('translations keyed by __proto__ or toString change no object of the page', async () => {
    const { page, errors } = await open({ image: [400, 300], pattern: null, extraXml });
    await waitForColour(page, 5, 5, singleColour(0));
    const seen = await view(page, () => {
      obj.setLanguage('de');
      const names = ['__proto__', 'toString', 'constructor', 'hasOwnProperty', 'Hello', 'Unknown'];
      return {
        german: names.map((n) => obj._(n)),
        objectDe: ({}).de, arrayDe: [].de, functionDe: (function () {}).de,
        toStringKind: typeof Object.prototype.toString, objectText: String({}),
        prototypeKeys: Object.keys(Object.prototype),
      };
    });
    assert.deepEqual(seen, {
      german: ['Prototyp', 'Zeichenkette', 'Erbauer', 'Eigen', 'Hallo', 'Unknown'],
      objectDe: undefined, arrayDe: undefined, functionDe: undefined,
      toStringKind: 'function', objectText: '[object Object]', prototypeKeys: [],
    });
    assert.deepEqual(errors, []);
    await closeAll();
  });

  /* [text, what the element holds after it]: formatting stays, what runs, loads or leaves goes */
  const markup = [
    ['plain <b>bold</b> and <i>italic</i>', 'plain <b>bold</b> and <i>italic</i>'],
    ['<font color="#ff0000" face="Serif" size="4">T</font>', '<font color="#ff0000" face="Serif" size="4">T</font>'],
    ['<span style="color: red; font-weight: bold">T</span>', '<span style="color:red;font-weight:bold">T</span>'],
    ['<p style="text-align: center">T</p><br><ul><li>a</li></ul>', '<p style="text-align:center">T</p><br><ul><li>a</li></ul>'],
    ['<a href="https://example.org/a" target="_blank">T</a>', '<a href="https://example.org/a" target="_blank" rel="noopener noreferrer">T</a>'],
    ['<a href="page.html">T</a><a href="mailto:a@example.org">M</a>', '<a href="page.html">T</a><a href="mailto:a@example.org">M</a>'],
    ['<a href="javascript:window.top.__ran=1">T</a>', '<a>T</a>'],
    ['<a href="&#x6A;avascript:window.top.__ran=1">T</a>', '<a>T</a>'],
    ['<a href="data:text/html,x">T</a>', '<a>T</a>'],
    ['<img src=x onerror="window.top.__ran=1">T', '<img src="x">T'],
    /* the output's own pictures stay: an address relative to the page, below its folder */
    ['<img src="images/pic.png" alt="A" width="10" height="5" onload="window.top.__ran=1">', '<img src="images/pic.png" alt="A" width="10" height="5">'],
    ['<img src="my%20pic.png?v=2">', '<img src="my%20pic.png?v=2">'],
    ['<img srcset="/listener 2x" src="images/pic.png">', '<img src="images/pic.png">'],
    ['<img src="/listener">T', 'T'],
    ['<img src="//127.0.0.1/listener">T', 'T'],
    ['<img src="https://example.org/listener">T', 'T'],
    ['<img src="../listener">T', 'T'],
    ['<img src="images/../../listener">T', 'T'],
    ['<img src="%2e%2e/listener">T', 'T'],
    ['<img src="images\\..\\..\\listener">T', 'T'],
    ['<img src=" /listener">T', 'T'],
    ['<img src="data:image/png;base64,iVBORw0KGgo=">T', 'T'],
    ['<img src="javascript:window.top.__ran=1">T', 'T'],
    ['<p src="images/pic.png">T</p>', '<p>T</p>'],
    ['<svg><animate onbegin="window.top.__ran=1" attributeName="x" dur="1s"/></svg>T', 'T'],
    ['<iframe srcdoc="&lt;script&gt;parent.__ran=1&lt;/script&gt;"></iframe>T', 'T'],
    ['<details open ontoggle="window.top.__ran=1">T</details>', 'T'],
    ['<script>window.top.__ran=1</script>T', 'T'],
    ['<b onclick="window.top.__ran=1" onmouseover="window.top.__ran=1">T</b>', '<b>T</b>'],
    ['<div style="background-image:url(/listener)">T</div>', '<div>T</div>'],
    ['<span style="color:red;background:url(&quot;/listener&quot;)">T</span>', '<span style="color:red;background-color:initial">T</span>'],
    ['<span style="color:red;b\\61ckground:u\\72l(/listener)">T</span>', '<span style="color:red">T</span>'],
    ['<span style="position:fixed;top:0;left:0;z-index:9">T</span>', '<span>T</span>'],
    ['<meta name="referrer" content="unsafe-url"><base href="/listener"><link rel="stylesheet" href="/listener">T', 'T'],
    ['<style>body{background:url(/listener)}</style>T', 'T'],
    ['<form action="/listener"><input name="a"><button formaction="javascript:1">B</button></form>', 'B'],
    ['<object data="/listener"></object><embed src="/listener">T', 'T'],
    ['<math><mtext><table><mglyph><style><img src=x onerror="window.top.__ran=1"></style></mglyph></table></mtext></math>T', 'T'],
    ['<noscript><p title="</noscript><img src=x onerror=&quot;window.top.__ran=1&quot;>">T</p></noscript>', '<p>T</p>'],
    ['&lt;img src=x onerror=1&gt;', '&lt;img src=x onerror=1&gt;'],
    ['<b id="obj" name="obj" class="c" data-x="1">T</b>', '<b class="c">T</b>'],
  ];

  test('a text shown as HTML keeps its formatting and nothing that runs, loads or leaves it', async () => {
    const { page, errors, server } = await open({ image: [400, 300], pattern: null });
    await waitForColour(page, 5, 5, singleColour(0));
    const held = await view(page, (texts) => {
      const box = document.createElement('div');
      document.body.appendChild(box);
      return texts.map((t) => { obj.setSanitizedHtml(box, t); return box.innerHTML; });
    }, markup.map(([text]) => text));
    assert.deepEqual(held, markup.map(([, kept]) => kept));
    assert.equal(await view(page, () => window.__ran), undefined);
    assert.deepEqual(server.requests.filter((r) => r.startsWith('/listener')), []);
    // The pictures a text keeps are the output's own, asked of its folder, where this test has none.
    assert.ok(server.requests.some((r) => r.endsWith('/images/pic.png')), server.requests.join(' '));
    assert.deepEqual(errors.filter((e) => !e.includes('the server responded with a status of 404')), []);
    await closeAll();
  });

  test('what a text written while the page runs loses is told on the console, each part of an element once', async () => {
    const { page, errors } = await open({ image: [400, 300], pattern: null });
    const told = [];
    page.on('console', (m) => { if (m.text().startsWith('rotavista-left-out')) told.push([m.type(), m.text()]); });
    await waitForColour(page, 5, 5, singleColour(0));
    const text = '<b onclick="x()">T</b><script>x()</script><img src="https://example.org/a.png">'
      + '<a href="javascript:x()">L</a><span style="position:fixed;color:red">S</span><b>fine</b>';
    await view(page, (html) => {
      const element = document.createElement('div');
      element.wzId = 'cap\ttion';
      const box = document.createElement('div');
      element.appendChild(box);
      document.body.appendChild(element);
      for (let i = 0; i < 3; i++) obj.setSanitizedHtml(box, html);
      obj.setSanitizedHtml(box, '<b>kept whole</b>');
      const loose = document.createElement('div');
      obj.setSanitizedHtml(loose, '<i onmouseover="x()">T</i>');
      console.warn('rotavista-left-out-end');
    }, text);
    for (let i = 0; i < 500 && !told.some(([, t]) => t === 'rotavista-left-out-end'); i++) await view(page, () => 0);
    const lines = told.filter(([, t]) => t !== 'rotavista-left-out-end');
    assert.ok(lines.every(([type]) => type === 'warning'), JSON.stringify(lines));
    assert.deepEqual(lines.map(([, t]) => t).sort(), [
      'rotavista-left-out\t\tattribute\tonmouseover',
      'rotavista-left-out\tcap tion\tattribute\tonclick',
      'rotavista-left-out\tcap tion\telement\tscript',
      'rotavista-left-out\tcap tion\tlink\tjavascript:x()',
      'rotavista-left-out\tcap tion\tpicture\thttps://example.org/a.png',
      'rotavista-left-out\tcap tion\tstyle\tposition',
    ]);
    assert.deepEqual(errors, []);
    await closeAll();
  });
});
