'use strict';
/* The whole HTML5 export in a browser: the program exports a generated project with the
 * built-in control bar skin and serves it with its own web server; headless Chromium shows
 * the first image and the hotspot, a drag turns the object and so does a skin button. The
 * same project exported as a package holds its entries in the written order, deflated and
 * without data descriptors, and plays from the package. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { launchBrowser, tempDir, serveExport } = require('../player/support/harness');

/* the fixture's image colours: column c is (40 + 40c, 200, 90) */
const COLUMNS = 6;
const columnColour = (c) => [40 + 40 * c, 200, 90];

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

/* exports into dir and serves the result; resolves { url, stop } once the server listens */
function exportAndServe(dir, args = []) {
  return serveExport(process.env.RTV_HTML5_EXPORT, [dir, ...args]);
}

/* the column the view shows at (x, y): the column whose colour matches, else -1 */
async function shownColumn(page, x = 400, y = 300) {
  const d = await page.evaluate(([px, py]) => {
    const c = document.querySelector('#container canvas');
    if (!c || c.width < 2) return null;
    return Array.from(c.getContext('2d').getImageData(px, py, 1, 1).data.slice(0, 3));
  }, [x, y]);
  if (!d) return -1;
  for (let c = 0; c < COLUMNS; c++) {
    if (columnColour(c).every((v, i) => Math.abs(d[i] - v) <= 4)) return c;
  }
  return -1;
}

const allColours = () => Array.from({ length: COLUMNS }, (_, c) => columnColour(c));

/* the column the view shows once it is one that accept takes, as the page draws it */
async function waitForColumn(page, accept, what) {
  const taken = allColours().map((_, c) => accept(c));
  try {
    const handle = await page.waitForFunction(([colours, wanted]) => {
      const c = document.querySelector('#container canvas');
      if (!c || c.width < 2) return null;
      const d = c.getContext('2d').getImageData(400, 300, 1, 1).data;
      const column = colours.findIndex((rgb) => rgb.every((v, i) => Math.abs(d[i] - v) <= 4));
      return column >= 0 && wanted[column] ? { column } : null;
    }, [allColours(), taken], { timeout: 15000 });
    return (await handle.jsonValue()).column;
  } catch (e) {
    throw new Error(`${what}: the view shows column ${await shownColumn(page)} (${e.message})`);
  }
}

/* the column once the view rests: the player has drawn the column it reports and has reported no
 * move of the view for ten of its frames (it reports each move in the frame that draws it) */
async function restingColumn(page) {
  const handle = await page.waitForFunction((colours) => {
    if (!window.rtvQuietFrames) {
      const quiet = window.rtvQuietFrames = { count: 0 };
      pano.addListener('positionchanged', () => { quiet.count = 0; });
      const frame = () => { quiet.count += 1; requestAnimationFrame(frame); };
      requestAnimationFrame(frame);
    }
    const c = document.querySelector('#container canvas');
    if (!c || c.width < 2) return null;
    const d = c.getContext('2d').getImageData(400, 300, 1, 1).data;
    const column = colours.findIndex((rgb) => rgb.every((v, i) => Math.abs(d[i] - v) <= 4));
    return column === pano.getX() && window.rtvQuietFrames.count >= 10 ? { column } : null;
  }, allColours(), { timeout: 15000 });
  return (await handle.jsonValue()).column;
}

/* the box of the skin element with the given id */
async function skinElementBox(page, id) {
  const handle = await page.waitForFunction((wanted) => {
    for (const el of document.querySelectorAll('.wzskin')) if (el.wzId === wanted) return el;
    return null;
  }, id, { timeout: 10000 });
  return handle.asElement().boundingBox();
}

async function openPlayer(url) {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewportSize({ width: 800, height: 600 });
  await page.goto(url + 'index.html');
  return { page, errors };
}

test('an exported output plays: first image, hotspot, drag and a skin button turn the object', async () => {
  const dir = tempDir('rtv-html5-');
  const served = await exportAndServe(dir);
  try {
    const out = path.join(dir, 'out');
    for (const name of ['index.html', 'object.xml', 'skin.js', 'rotavista_player.js', 'images/img_0_0_0.jpg', 'images/img_0_0_5.jpg', 'wzinfo.json', 'preview.jpg']) {
      assert.ok(fs.existsSync(path.join(out, name)), `${name} was written`);
    }
    const player = fs.readFileSync(path.join(out, 'rotavista_player.js'), 'latin1');
    assert.match(player.split('\n')[1], /^\/\/ Rotavista 4\.0beta\/20533 Object Player +\/\/$/);
    assert.ok(!player.includes('Rotavista-version-###'), 'the version is filled in');

    const { page, errors } = await openPlayer(served.url);
    try {
      assert.equal(await waitForColumn(page, (c) => c === 0, 'first image'), 0);

      /* the point hotspot sits at (480, 120) of the 640 x 480 image, which fills the 800 x 600 view */
      const marker = await page.waitForSelector('[data-rtv-hotspot][data-id="Handle"]', { state: 'visible', timeout: 10000 });
      const spot = await marker.boundingBox();
      assert.ok(Math.abs(spot.x + spot.width / 2 - 600) <= 3 && Math.abs(spot.y + spot.height / 2 - 150) <= 3,
        `hotspot at ${JSON.stringify(spot)}`);

      fs.mkdirSync(process.env.RTV_SCREENSHOTS || path.join(dir, 'shots'), { recursive: true });
      await page.screenshot({ path: path.join(process.env.RTV_SCREENSHOTS || path.join(dir, 'shots'), 'html5-export.png') });

      /* a drag to the right by more than one column's width turns the object (the output keeps
       * no inertia, so the view rests where the drag ends) */
      await page.mouse.move(200, 300);
      await page.mouse.down();
      for (let x = 220; x <= 380; x += 20) await page.mouse.move(x, 300);
      await page.mouse.up();
      await waitForColumn(page, (c) => c !== 0, 'after the drag');
      const settled = await restingColumn(page);
      await marker.waitForElementState('hidden'); /* the hotspot belongs to the first column only */

      /* the control bar's turn buttons step one column each way: a click (press and release
       * within one task, so the held-down glide never starts) */
      const click = async (id) => {
        const box = await skinElementBox(page, id);
        assert.ok(box.y > 500, `${id} sits in the control bar at the bottom`);
        await page.evaluate((wanted) => {
          const el = [...document.querySelectorAll('.wzskin')].find((e) => e.wzId === wanted);
          for (const type of ['mousedown', 'mouseup', 'click']) el.dispatchEvent(new MouseEvent(type, { bubbles: true }));
        }, id);
      };
      const neighbour = (c) => c === (settled + 1) % COLUMNS || c === (settled + COLUMNS - 1) % COLUMNS;
      await click('turn_right');
      const turned = await waitForColumn(page, neighbour, 'after the skin button');
      /* a step within 200 ms of the player's last input counts as holding on: the next click
       * comes once the player's own record of that input is older */
      await page.waitForFunction(() => Date.now() - pano.getLastActivity() > 200, null, { timeout: 10000 });
      await click('turn_left');
      await waitForColumn(page, (c) => c === settled, `after turning back from ${turned}`);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  } finally {
    await served.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the same project as a package: entry order, deflate, no data descriptors, and it plays', async () => {
  const dir = tempDir('rtv-html5pkg-');
  const served = await exportAndServe(dir, ['--package']);
  try {
    const pkg = path.join(dir, 'out.wzpkg');
    /* python's reader lists the entries in the order they were written */
    const names = execFileSync('python3', ['-c',
      'import sys, zipfile\nfor i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename, i.compress_type, i.flag_bits)', pkg],
    { encoding: 'utf8' }).trim().split('\n').map((l) => l.split(' '));
    assert.equal(names[0][0], 'index.html', 'the page comes first');
    const order = names.map((n) => n[0]);
    for (const name of ['rotavista_player.js', 'skin.js', 'object.xml', 'images/img_0_0_0.jpg', 'preview.jpg', 'wzinfo.json']) {
      assert.ok(order.includes(name), `${name} is in the package`);
    }
    assert.ok(order.indexOf('preview.jpg') < order.indexOf('wzinfo.json'), 'files follow in the order the template added them');
    for (const [name, method, flags] of names) {
      assert.equal(method, '8', `${name} is deflated`);
      assert.equal(Number(flags) & 8, 0, `${name} has no data descriptor`);
    }
    execFileSync('python3', ['-m', 'zipfile', '-t', pkg]);
    const info = execFileSync('zipinfo', ['-v', pkg], { encoding: 'utf8' });
    assert.ok(!/extended local header:\s+yes/.test(info), 'zipinfo sees no extended local header');

    const { page, errors } = await openPlayer(served.url);
    try {
      assert.equal(await waitForColumn(page, (c) => c === 0, 'first image from the package'), 0);
      await skinElementBox(page, 'turn_right');
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  } finally {
    await served.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
