'use strict';
/* What a received skin can do in the page the user publishes: "rotavista -x" exports a project
 * whose skin came from someone else, the program's own server serves the output, and headless
 * Chromium opens it as a visitor does. The skin's Lottie animation holds an expression (script);
 * its fonts would link a style sheet of another site and write CSS into the page; its PDF element
 * brings the output's PDF viewer, whose address anyone can write. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { launchBrowser, tempDir, serveExport } = require('../player/support/harness');
const { exportWithTheProgram } = require('./programexport');
const { makePdf } = require('../player/support/pdf');

const TOOL = process.env.RTV_BATCH_OUTPUT;

/* A red square whose opacity carries an expression that marks the page it runs in. A player that
 * evaluates expressions runs it on the first frame. */
const EXPRESSION = "var g = (0, Function)('return this')(); g.rtvExpressionRan = true; $bm_rt = 100;";
const ANIMATION = {
  v: '5.5.2', fr: 30, ip: 0, op: 30, w: 64, h: 64,
  layers: [{
    ty: 4, ind: 1, ip: 0, op: 30, st: 0,
    ks: { o: { a: 0, k: 100, x: EXPRESSION }, r: { a: 0, k: 0 }, p: { a: 0, k: [32, 32, 0] }, a: { a: 0, k: [0, 0, 0] },
      s: { a: 0, k: [100, 100, 100] } },
    shapes: [{ ty: 'gr', it: [{ ty: 'rc', d: 1, p: { a: 0, k: [0, 0] }, s: { a: 0, k: [40, 40] }, r: { a: 0, k: 0 } },
      { ty: 'fl', c: { a: 0, k: [1, 0, 0, 1] }, o: { a: 0, k: 100 } },
      { ty: 'tr', p: { a: 0, k: [0, 0] }, a: { a: 0, k: [0, 0] }, s: { a: 0, k: [100, 100] }, r: { a: 0, k: 0 },
        o: { a: 0, k: 100 } }] }],
  }],
};

let browser;
let dir;
let served;
/* another site, which serves a PDF to anyone and counts who asks */
let elsewhere;
const elsewhereRequests = [];

/* A style sheet of another site, and CSS that lottie-web splices into a style element of the page
 * with the family's name: a banner over the player. A font of the visitor's system stays. */
const fontsFrom = (site) => ({ list: [
  { fName: 'Banner', fFamily: 'Banner', fStyle: 'Regular', fOrigin: 'g', fPath: `${site}/banner.css` },
  { fName: 'Spliced', fFamily: 'x; } body { background: rgb(1, 2, 3) } .y {', fStyle: 'Regular', fOrigin: 'p', fPath: 'f.ttf' },
  { fName: 'Arial', fFamily: 'Arial', fStyle: 'Regular', fOrigin: 'n' },
] });

before(async () => {
  browser = await launchBrowser();
  dir = tempDir('rtv-published-');
  elsewhere = http.createServer((req, res) => {
    elsewhereRequests.push(req.url);
    res.writeHead(200, { 'Content-Type': 'application/pdf', 'Access-Control-Allow-Origin': '*' }).end(makePdf(1));
  });
  await new Promise((r) => elsewhere.listen(0, '127.0.0.1', r));
  fs.writeFileSync(path.join(dir, 'spin.json'),
    JSON.stringify({ ...ANIMATION, fonts: fontsFrom(`http://127.0.0.1:${elsewhere.address().port}`) }));
  fs.writeFileSync(path.join(dir, 'doc.pdf'), makePdf(2));
  const skin = path.join(dir, 'received.wzsk');
  execFileSync(TOOL, ['skin', skin, path.join(dir, 'spin.json'), path.join(dir, 'doc.pdf')]);
  execFileSync(TOOL, ['project', dir, 'out/index.html', 'normal.wzt', skin]);
  exportWithTheProgram(dir);
  served = await serveExport(TOOL, ['serve', path.join(dir, 'out')]);
});

after(async () => {
  if (elsewhere) { elsewhere.closeAllConnections(); elsewhere.close(); }
  if (served) await served.stop();
  if (browser) await browser.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

test("an animation's expression does not run in the published page, which plays the animation", async () => {
  const page = await browser.context.newPage();
  try {
    await page.goto(served.url + 'index.html');
    await page.waitForFunction(() => {
      const el = [...document.querySelectorAll('.wzskin')].find((e) => e.wzId === 'spin');
      return el && el.wzLottie && el.wzLottie.isLoaded && el.wzLottie.currentFrame > 5
        && el.querySelector('svg path') !== null;
    }, null, { timeout: 20000 });
    assert.equal(await page.evaluate(() => window.rtvExpressionRan), undefined);
    /* the animation's fonts from elsewhere and its CSS never reached the page */
    assert.deepEqual(await page.evaluate(() => ({
      links: document.querySelectorAll('link[f-origin], link[f-forigin]').length,
      styles: [...document.querySelectorAll('style')].map((s) => s.textContent).filter((t) => t.includes('font-face')),
      background: getComputedStyle(document.body).backgroundColor,
    })), { links: 0, styles: [], background: 'rgb(255, 255, 255)' });
    assert.deepEqual(elsewhereRequests.filter((u) => u.includes('banner')), []);
  } finally {
    await page.close();
  }
});

/* opens the output's PDF viewer with that "file" and waits until it shows pages or a message */
async function viewerWith(file) {
  const page = await browser.context.newPage();
  try {
    await page.goto(`${served.url}3rdparty/pdfjs/web/viewer.html?file=${encodeURIComponent(file)}`);
    await page.waitForFunction(() => !document.getElementById('errorMessage').hidden
      || (window.PDFViewerApplication && window.PDFViewerApplication.pagesCount > 0), null, { timeout: 20000 });
    return await page.evaluate(() => ({
      pages: window.PDFViewerApplication ? window.PDFViewerApplication.pagesCount : 0,
      message: document.getElementById('errorMessage').hidden ? '' : document.getElementById('errorMessage').textContent,
    }));
  } finally {
    await page.close();
  }
}

test("the output's PDF viewer shows the output's own documents, and no other", async () => {
  const own = new URL('media/doc.pdf', served.url);
  assert.deepEqual(await viewerWith(own.pathname), { pages: 2, message: '' });
  assert.deepEqual(await viewerWith('../../../media/doc.pdf'), { pages: 2, message: '' });

  const refused = 'This viewer shows only the documents of the page it belongs to.';
  const others = [
    `http://127.0.0.1:${elsewhere.address().port}/sign-in-again.pdf`,
    `//127.0.0.1:${elsewhere.address().port}/sign-in-again.pdf`,
    `data:application/pdf;base64,${makePdf(1).toString('base64')}`,
    '../../../../elsewhere.pdf',
    `${own.origin}/elsewhere.pdf`,
    `${own.pathname.replace(/media\/doc\.pdf$/, '')}media%2F..%2F..%2Felsewhere.pdf`,
  ];
  for (const file of others)
    assert.deepEqual(await viewerWith(file), { pages: 0, message: refused }, file);
  assert.deepEqual(elsewhereRequests, []);
});
