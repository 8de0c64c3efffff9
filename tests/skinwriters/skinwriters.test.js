'use strict';
/* The element writers' output in the browser: a generated skin.js with the project's
 * player, served on 127.0.0.1 and shown in headless Chromium. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const http = require('node:http');
const { execFileSync } = require('node:child_process');
const { launchBrowser, tempDir } = require('../player/support/harness');

const DEMO = process.env.RTV_SKINWRITERS_DEMO;
const PLAYER = process.env.RTV_PLAYER_SCRIPT;
const SHOT = process.env.RTV_SKINWRITERS_SHOT;  /* where to keep a screenshot, when set */

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.png': 'image/png',
  '.svg': 'image/svg+xml' };

/* serves the output folder on 127.0.0.1, on a free port */
function serve(root) {
  const server = http.createServer((req, res) => {
    const file = path.join(root, path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)));
    if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404).end(); return; }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' }).end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  })));
}

let browser;
let server;
let page;
let dir;
const errors = [];

before(async () => {
  dir = tempDir('rtv-skinwriters-');
  execFileSync(DEMO, [dir], { env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
  fs.copyFileSync(PLAYER, path.join(dir, 'rotavista_player.js'));
  fs.writeFileSync(path.join(dir, 'index.html'), `<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>body{margin:0}</style></head><body>
<div id="container" style="width:800px;height:600px;position:relative"></div>
<script src="rotavista_player.js"></script><script src="skin.js"></script>
<script>obj=new rotavistaPlayer("container"); skin=new rotavistaSkin(obj); obj.readConfigString("<vrobject></vrobject>");</script>
</body></html>`);
  server = await serve(dir);
  browser = await launchBrowser();
  page = await browser.context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewportSize({ width: 800, height: 600 });
  await page.goto(server.url + 'index.html');
  await page.waitForFunction(() => window.skin && skin._ext && skin._ext__img.naturalWidth > 0
    && skin._photo__img.complete && skin._bigsvg__img.complete);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

/* the element's box relative to the container */
function box(name) {
  return page.evaluate((n) => {
    const c = document.getElementById('container').getBoundingClientRect();
    const r = skin['_' + n].getBoundingClientRect();
    return [r.left - c.left, r.top - c.top, r.width, r.height].map(Math.round);
  }, name);
}

test('the script runs without errors and the code element ran with its properties', async () => {
  assert.deepEqual(errors, []);
  assert.equal(await page.evaluate(() => window.codeAnswer), 42);
});

test('elements sit where the skin places them', async () => {
  assert.deepEqual(await box('panel'), [20, 20, 204, 104]);
  assert.deepEqual(await box('title'), [32, 32, 180, 30]);  // inside the panel's 2 px border
  assert.deepEqual(await box('logo'), [300, 20, 64, 64]);
  assert.deepEqual(await box('photo'), [300, 100, 100, 100]);
  assert.deepEqual(await box('btn'), [420, 20, 60, 40]);
  assert.deepEqual(await box('vec'), [500, 20, 80, 80]);
  assert.deepEqual(await box('ext'), [20, 200, 100, 100]);
  assert.deepEqual(await box('corner'), [740, 540, 50, 50]);  // bottom right, 10 px in
  assert.equal(await page.evaluate(() => skin._title.wzTextDiv.textContent), 'Hello skin');
});

test('small pictures are embedded, large ones are files', async () => {
  const src = await page.evaluate(() => [skin._logo__img.src, skin._photo__img.src, skin._vec__img.src,
    skin._bigsvg__img.src, skin._bigsvg__imgo.src, skin._ext__img.src]);
  assert.match(src[0], /^data:image\/png;base64,/);
  assert.ok(src[1].endsWith('/images/photo.png'));
  assert.match(src[2], /^data:image\/svg\+xml;base64,/);
  assert.ok(src[3].endsWith('/images/bigsvg.svg'));
  assert.ok(src[4].endsWith('/images/bigsvg__o.svg'));
  assert.ok(src[5].endsWith('/pics/ext.png'));
  for (const f of ['images/photo.png', 'images/bigsvg.svg', 'images/bigsvg__o.svg'])
    assert.ok(fs.existsSync(path.join(dir, f)), f);
  // an SVG document is drawn as PNG only when the output asks for it
  for (const f of ['images/bigsvg.png', 'images/bigsvg__o.png'])
    assert.ok(!fs.existsSync(path.join(dir, f)), f);
  assert.deepEqual(await page.evaluate(() => [skin._photo__img.naturalWidth, skin._bigsvg__img.naturalWidth]), [100, 100]);
  // the external picture is stretched over the element ("fill")
  assert.deepEqual(await page.evaluate(() => [skin._ext__img.width, skin._ext__img.height]), [100, 100]);
});

test('the button shows its over picture while the mouse is on it, the SVG its over image', async () => {
  const normal = await page.evaluate(() => skin._btn__img.src);
  await page.mouse.move(450, 40);
  await page.waitForFunction(() => skin._btn__img.src === skin._btn__img.wzOverSrc);
  assert.notEqual(await page.evaluate(() => skin._btn__img.wzOverSrc), normal);
  await page.mouse.move(640, 60);
  await page.waitForFunction(() => skin._bigsvg__imgo.style.visibility === 'inherit');
  assert.equal(await page.evaluate(() => skin._btn__img.src), normal);
  if (SHOT) await page.screenshot({ path: SHOT });
});
