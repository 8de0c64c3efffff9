'use strict';
/* The media writers' output in the browser: a local video made by ffmpeg drives a seek
 * bar, stubs of the YouTube and Vimeo libraries see what the skin hands them, Lottie
 * animations play and PDF documents open in the viewer page. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const http = require('node:http');
const { execFileSync } = require('node:child_process');
const { launchBrowser, tempDir } = require('../player/support/harness');
const { makePdf } = require('../player/support/pdf');

const DEMO = process.env.RTV_SKINMEDIAWRITERS_DEMO;
const FFMPEG = process.env.RTV_FFMPEG || 'ffmpeg';
const PLAYER = process.env.RTV_PLAYER_SCRIPT;
const LOTTIE = process.env.RTV_LOTTIE_SCRIPT;
const PDFJS = process.env.RTV_PDFJS_DIR;

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css', '.webm': 'video/webm', '.json': 'application/json', '.pdf': 'application/pdf', '.wasm': 'application/wasm', '.svg': 'image/svg+xml' };

/* serves the output folder on 127.0.0.1, on a free port, with byte ranges so the
 * browser can seek in the video */
function serve(root) {
  const server = http.createServer((req, res) => {
    const file = path.join(root, path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)));
    if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404).end(); return; }
      const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Accept-Ranges': 'bytes' };
      const range = /^bytes=(\d*)-(\d*)$/.exec(req.headers.range || '');
      if (range) {
        const start = range[1] ? Number(range[1]) : 0;
        const end = range[2] ? Math.min(Number(range[2]), data.length - 1) : data.length - 1;
        res.writeHead(206, { ...headers, 'Content-Range': `bytes ${start}-${end}/${data.length}` })
          .end(data.subarray(start, end + 1));
        return;
      }
      res.writeHead(200, headers).end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  })));
}

/* Stand-ins for the platforms' script libraries: they record what the skin gives them. */
const PLATFORM_STUBS = `
window.platformLog = { youtube: [], vimeo: [] };
window.YT = { Player: function (id, options) {
  var node = document.getElementById(id);
  platformLog.youtube.push({ id: id, src: node ? node.getAttribute('src') : null });
  this.options = options;
  options.events.onReady({});
} };
window.Vimeo = { Player: function (node) {
  var entry = { src: node.getAttribute('src'), events: [] };
  platformLog.vimeo.push(entry);
  this.on = function (name, fn) { entry.events.push(name); };
} };`;

let browser;
let server;
let page;
let dir;
const errors = [];

before(async () => {
  dir = tempDir('rtv-skinmediawriters-');
  execFileSync(DEMO, [dir], { env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
  fs.mkdirSync(path.join(dir, 'media'));
  /* four seconds, so that half the bar is two seconds */
  execFileSync(FFMPEG, ['-v', 'error', '-f', 'lavfi', '-i', 'testsrc=duration=4:size=160x120:rate=10',
    '-c:v', 'libvpx', '-b:v', '200k', '-y', path.join(dir, 'media', 'clip one.webm')]);
  fs.copyFileSync(PLAYER, path.join(dir, 'rotavista_player.js'));
  fs.writeFileSync(path.join(dir, 'platforms.js'), PLATFORM_STUBS);
  fs.mkdirSync(path.join(dir, '3rdparty', 'lottie'), { recursive: true });
  fs.copyFileSync(LOTTIE, path.join(dir, '3rdparty', 'lottie', 'lottie.min.js'));
  fs.cpSync(PDFJS, path.join(dir, '3rdparty', 'pdfjs'), { recursive: true });
  /* the document, and what a name cut at "&" or "#" would load instead */
  fs.writeFileSync(path.join(dir, 'media', 'a&b #1.pdf'), makePdf(3));
  fs.writeFileSync(path.join(dir, 'media', 'a'), makePdf(1));
  fs.writeFileSync(path.join(dir, 'media', 'a&b '), makePdf(1));
  fs.writeFileSync(path.join(dir, 'index.html'), `<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>body{margin:0}</style></head><body>
<div id="container" style="width:800px;height:600px;position:relative"></div>
<div id="probe"></div>
<script src="platforms.js"></script><script src="3rdparty/lottie/lottie.min.js"></script>
<script src="rotavista_player.js"></script><script src="skin.js"></script>
<script>obj=new rotavistaPlayer("container"); skin=new rotavistaSkin(obj); obj.readConfigString("<vrobject></vrobject>");</script>
</body></html>`);
  server = await serve(dir);
  browser = await launchBrowser();
  page = await browser.context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  /* a touch screen: the page gets the touch event handlers */
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  /* the embed players themselves are not loaded: nothing leaves the machine */
  await page.route(/^https?:\/\/(?!127\.0\.0\.1)/, (route) => route.fulfill({ status: 200, body: '' }));
  await page.setViewportSize({ width: 800, height: 600 });
  await page.goto(server.url + 'index.html');
  await page.waitForFunction(() => {
    const v = window.skin && skin._clip__vid;
    return v && v.readyState >= 1 && v.buffered.length > 0 && v.buffered.end(v.buffered.length - 1) >= v.duration - 0.01;
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

/* seeks the video and waits until it got there */
async function seek(seconds) {
  await page.evaluate((s) => new Promise((resolve) => {
    const v = skin._clip__vid;
    if (Math.abs(v.currentTime - s) < 1e-6) { resolve(); return; }
    v.addEventListener('seeked', () => resolve(), { once: true });
    v.currentTime = s;
  }), seconds);
}

function currentTime() {
  return page.evaluate(() => skin._clip__vid.currentTime);
}

async function barBox() {
  return page.evaluate(() => {
    const r = skin._bar.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
}

test('the script runs without errors and the local video is registered under its id', async () => {
  assert.deepEqual(errors, []);
  assert.ok(await page.evaluate(() => obj.getMediaObject('clip') === skin._clip__vid));
  assert.match(await page.evaluate(() => skin._clip__source.getAttribute('src')), /^media\/clip%20one\.webm$/);
  assert.equal(await page.evaluate(() => skin._bar.wzConnected), true);
});

test('the bar draws the played and loaded parts and moves the knob', async () => {
  await seek(2);
  const drawn = await page.evaluate(() => {
    skin._bar.updatePlayback();
    /* the browser's own spelling of the expected gradient */
    const probe = document.getElementById('probe');
    probe.style.background = 'linear-gradient(90deg, rgba(255,0,0,1) 0%, rgba(255,0,0,1) 50%, '
      + 'rgba(0,0,255,1) 50%, rgba(0,0,255,1) 100%)';
    return { bar: skin._bar.style.background, expected: probe.style.background, knob: skin._bar__playhead.style.left };
  });
  assert.equal(drawn.bar, drawn.expected);
  /* 20 px knob on a 200 px bar without rounded ends: round(200 * 0.5) - 10 */
  assert.equal(drawn.knob, '90px');
});

test('a click on the bar and a drag with the mouse seek the video', async () => {
  const b = await barBox();
  await page.mouse.click(b.x + b.w * 0.25, b.y + b.h / 2);
  assert.ok(Math.abs(await currentTime() - 1) < 0.05, `click: ${await currentTime()}`);
  await page.mouse.move(b.x + b.w * 0.5, b.y + b.h / 2);
  await page.mouse.down();
  await page.mouse.move(b.x + b.w * 0.75, b.y + b.h / 2);
  assert.ok(Math.abs(await currentTime() - 3) < 0.05, `drag: ${await currentTime()}`);
  await page.mouse.move(b.x + b.w * 0.9, b.y + 100);  /* the drag goes on outside the bar */
  await page.mouse.up();
  assert.ok(Math.abs(await currentTime() - 3.6) < 0.05, `release: ${await currentTime()}`);
  assert.equal(await page.evaluate(() => document.onmousemove), null);
});

test('touch seeking reads the changed touches and never hands the video NaN', async () => {
  const result = await page.evaluate(() => {
    const bar = skin._bar;
    const r = bar.getBoundingClientRect();
    const at = (fraction) => new Touch({ identifier: 1, target: bar, pageX: r.left + window.pageXOffset + r.width * fraction,
      pageY: r.top + 5, clientX: r.left + r.width * fraction, clientY: r.top + 5 });
    const times = [];
    const v = skin._clip__vid;
    const assigned = [];
    const own = Object.getOwnPropertyDescriptor(HTMLMediaElement.prototype, 'currentTime');
    Object.defineProperty(v, 'currentTime', { configurable: true, get() { return own.get.call(this); },
      set(t) { assigned.push(t); own.set.call(this, t); } });
    const start = at(0.5);
    bar.dispatchEvent(new TouchEvent('touchstart', { bubbles: true, touches: [start], targetTouches: [start], changedTouches: [start] }));
    times.push(v.currentTime);
    const move = at(0.25);
    document.dispatchEvent(new TouchEvent('touchmove', { touches: [move], targetTouches: [move], changedTouches: [move] }));
    times.push(v.currentTime);
    const end = at(0.1);
    document.dispatchEvent(new TouchEvent('touchend', { touches: [], targetTouches: [], changedTouches: [end] }));
    times.push(v.currentTime);
    delete v.currentTime;
    return { times, assigned, released: document.ontouchmove === null && document.ontouchend === null };
  });
  assert.deepEqual(result.times.map((t) => Math.round(t * 10) / 10), [2, 1, 0.4]);
  assert.ok(result.assigned.every((t) => Number.isFinite(t)), JSON.stringify(result.assigned));
  assert.ok(result.released);
});

test('the video platforms get the right source and handshake', async () => {
  /* the YouTube API announces itself; the skin's handler waits a second before it
   * creates the players */
  /* a Vimeo video whose activate code exists hands it to the script player on load */
  await page.evaluate(() => {
    skin._vim.wzActivate = function () {};
    skin._vim.wzInitMedia('');
    skin._vim.wzInitMedia(skin._vim.wzVideoSource);
  });
  await page.evaluate(() => onYouTubeIframeAPIReady());
  await page.waitForFunction(() => platformLog.youtube.length >= 2, null, { timeout: 5000 });
  const log = await page.evaluate(() => ({ ...platformLog, ready: [skin._tube.wzApiPlayerReady, skin._tube2.wzApiPlayerReady] }));
  const tube = log.youtube.find((e) => e.id.endsWith('tube'));
  const tube2 = log.youtube.find((e) => e.id.endsWith('tube2'));
  assert.ok(tube && tube2 && tube.id !== tube2.id, JSON.stringify(log.youtube));
  assert.equal(tube.src, 'https://www.youtube.com/embed/abc?start=42&autoplay=1&controls=0&loop=0&enablejsapi=1&rel=0');
  assert.equal(tube2.src, 'https://www.youtube.com/embed/xyz?autoplay=1&controls=0&loop=0&enablejsapi=1&rel=0');
  assert.deepEqual(log.ready, [true, true]);
  assert.equal(log.vimeo.length, 2);
  for (const entry of log.vimeo)
    assert.equal(entry.src, 'https://player.vimeo.com/video/123?autoplay=1&loop=0&rel=0#t=42s');
  // the element's activate action gives it activate code from the first load on
  assert.deepEqual(log.vimeo.map((e) => e.events), [['play'], ['play']]);
});

test('a Lottie animation plays by itself, another one while the pointer is over it', async () => {
  await page.waitForFunction(() => skin._spin.wzLottie.isLoaded && skin._hover.wzLottie.isLoaded);
  await page.waitForFunction(() => skin._spin.wzLottie.currentFrame > 5);
  assert.equal(await page.evaluate(() => skin._spin.querySelectorAll('svg').length), 1);
  assert.equal(await page.evaluate(() => skin._hover.wzLottie.isPaused), true);
  const r = await page.evaluate(() => { const b = skin._hover.getBoundingClientRect(); return { x: b.left, y: b.top }; });
  await page.mouse.move(r.x + 50, r.y + 50);
  await page.waitForFunction(() => !skin._hover.wzLottie.isPaused && skin._hover.wzLottie.currentFrame > 5);
  assert.equal(await page.evaluate(() => skin._hover.wzLottie.loop), true);
  await page.mouse.move(r.x + 150, r.y + 50, { steps: 4 });
  assert.deepEqual(await page.evaluate(() => [skin._hover.wzLottie.isPaused, skin._hover.wzLottie.currentFrame]), [true, 0]);
});

/* waits until the viewer page in a PDF element's frame shows its document's pages */
async function viewer(id) {
  await page.waitForFunction((id) => {
    const frame = skin['_' + id + '__pdf'];
    const app = frame && frame.contentWindow && frame.contentWindow.PDFViewerApplication;
    return app && app.pagesCount > 0 && frame.contentDocument.querySelector('.page canvas, .page .textLayer');
  }, id, { timeout: 30000 });
}

test('a PDF element opens its document in the viewer at the start page with the options it asks for', async () => {
  await viewer('doc');
  await viewer('bare');
  const state = await page.evaluate(() => {
    const view = (id) => {
      const w = skin['_' + id + '__pdf'].contentWindow;
      const d = w.document;
      const shown = (el) => !el.hidden && el.offsetParent !== null;
      const buttons = {};
      for (const b of ['sidebarToggle', 'viewFind', 'presentationMode', 'print', 'download', 'secondaryToolbarToggle'])
        buttons[b] = shown(d.getElementById(b));
      const link = d.querySelector('.annotationLayer a');
      return { file: new URLSearchParams(w.location.search).get('file'), pages: w.PDFViewerApplication.pagesCount,
        page: w.PDFViewerApplication.page, toolbar: shown(d.getElementById('toolbar')),
        top: d.getElementById('viewerContainer').getBoundingClientRect().top, buttons,
        link: link ? link.getAttribute('href') : null };
    };
    return { doc: view('doc'), bare: view('bare') };
  });
  assert.deepEqual(errors, []);
  /* the whole name arrived: three pages, not the one-page files a cut name would find */
  assert.match(state.doc.file, /\/media\/a%26b%20%231\.pdf$/);
  assert.equal(state.doc.pages, 3);
  assert.equal(state.doc.page, 2);
  assert.equal(state.doc.toolbar, true);
  assert.deepEqual(state.doc.buttons, { sidebarToggle: false, viewFind: true, presentationMode: true,
    print: false, download: false, secondaryToolbarToggle: false });
  assert.equal(state.bare.pages, 3);
  assert.equal(state.bare.page, 1);
  assert.equal(state.bare.toolbar, false);
  assert.equal(state.bare.top, 0);
});

test('links are switched off when asked, pages turn from the skin, and a hidden document loads again', async () => {
  const links = await page.evaluate(async () => {
    const wait = (test) => new Promise((resolve) => { const t = setInterval(() => { if (test()) { clearInterval(t); resolve(); } }, 20); });
    const anchor = (id, page) => skin['_' + id + '__pdf'].contentDocument.querySelector(`.page[data-page-number="${page}"] .annotationLayer a`);
    await wait(() => anchor('doc', 2) && anchor('bare', 1));
    return { off: [anchor('doc', 2).getAttribute('href'), anchor('doc', 2).title], on: anchor('bare', 1).getAttribute('href') };
  });
  assert.deepEqual(links.off, ['', 'Disabled: https://example.com/2']);
  assert.equal(links.on, 'https://example.com/1');

  assert.equal(await page.evaluate(() => {
    skin._doc.wzSetCurrentPage(3);
    skin._doc.wzSetCurrentPage('x');
    return skin._doc__pdf.contentWindow.PDFViewerApplication.page;
  }), 3);

  /* unloaded on hiding, loaded again from the last source on showing */
  const before = await page.evaluate(() => {
    const src = skin._doc__pdf.getAttribute('src');
    skin._doc.wzInitPdf('');
    return src;
  });
  assert.deepEqual(await page.evaluate(() => [skin._doc__pdf.style.display, skin._doc__pdf.getAttribute('src')]), ['none', '']);
  await page.waitForFunction(() => skin._doc__pdf.contentWindow.location.href === 'about:blank');
  assert.equal(await page.evaluate(() => {
    skin._doc.wzInitPdf(skin._doc.wzPdfSource);
    return skin._doc__pdf.style.display;
  }), 'block');
  assert.equal(await page.evaluate(() => skin._doc__pdf.getAttribute('src')), before);
  /* a new viewer: back at the start page */
  await page.waitForFunction(() => {
    const app = skin._doc__pdf.contentWindow.PDFViewerApplication;
    return app && app.pagesCount === 3 && app.page === 2;
  }, null, { timeout: 30000 });
});

test("a document's address is read against the page, also when the page's path begins with two slashes", async () => {
  /* a folder of that name leads back to the output, so the page and its scripts load from there */
  fs.symlinkSync('.', path.join(dir, 'elsewhere.example'));
  const other = await browser.context.newPage();
  try {
    const pageUrl = `${server.url}/elsewhere.example/index.html`;
    await other.goto(pageUrl);
    await other.waitForFunction(() => window.skin && skin._doc__pdf && skin._doc__pdf.getAttribute('src'));
    const file = await other.evaluate(() => new URL(skin._doc__pdf.getAttribute('src'), window.location.href).searchParams.get('file'));
    const document = new URL(file, pageUrl);
    assert.equal(document.host, new URL(server.url).host, file);
    assert.match(document.pathname, /\/media\/a%26b%20%231\.pdf$/);
  } finally {
    await other.close();
  }
});

test('opened from disk, a PDF element shows a link that opens its document, not an empty viewer', async () => {
  const other = await browser.context.newPage();
  try {
    await other.goto('file://' + path.join(dir, 'index.html'));
    await other.waitForFunction(() => window.skin && skin._doc__pdflink && skin._doc__pdflink.style.display === 'block');
    const shown = await other.evaluate(() => {
      const link = skin._doc__pdflink;
      const box = link.getBoundingClientRect();
      return { text: link.textContent, href: link.href, frame: skin._doc__pdf.style.display, width: box.width, height: box.height };
    });
    assert.equal(shown.text, 'Open the PDF document a&b #1.pdf');
    assert.equal(shown.href, 'file://' + path.join(dir, 'media', 'a%26b%20%231.pdf'));
    assert.equal(shown.frame, 'none');
    assert.ok(shown.width > 0 && shown.height > 0, JSON.stringify(shown));
    /* an address a skin's action hands it is no script to run */
    const href = await other.evaluate(() => {
      skin._doc.wzInitPdf('javascript:alert(1)');
      return skin._doc__pdflink.getAttribute('href');
    });
    assert.ok(!href.startsWith('javascript:'), href);
  } finally {
    await other.close();
  }
});
