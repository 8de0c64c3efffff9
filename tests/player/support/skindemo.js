'use strict';
/* A generated skin in the browser: a demo program (named by the test's environment) writes
 * the skin's output folder, the project's player and a page are added, the folder is
 * served on 127.0.0.1 and opened in headless Chromium. */
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startServer, launchBrowser, tempDir } = require('./harness');

/* A page script that freezes the clock at window.fakeNow, for the test to move. */
const FAKE_CLOCK = `window.fakeNow = 1700000000000;
const RealDate = Date;
window.Date = class extends RealDate {
  constructor(...a) { if (a.length) super(...a); else super(window.fakeNow); }
  static now() { return window.fakeNow; }
};`;

/* The plain page: the player in an 800 x 600 box, the skin, an empty configuration. */
const PLAIN_PAGE = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>body{margin:0}</style></head><body>
<div id="container" style="width:800px;height:600px;position:relative"></div>
<script src="rotavista_player.js"></script><script src="skin.js"></script>
<script>obj=new rotavistaPlayer("container"); skin=new rotavistaSkin(obj); obj.readConfigString("<vrobject></vrobject>");</script>
</body></html>`;

/* Writes the folder and opens a page on it (not yet loaded); errors collects page errors.
 * Returns { dir, server, browser, page, errors, close }. */
async function openSkinDemo(name, demo, html = PLAIN_PAGE) {
  const dir = tempDir(`rtv-${name}-`);
  execFileSync(demo, [dir], { env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
  fs.copyFileSync(process.env.RTV_PLAYER_SCRIPT, path.join(dir, 'rotavista_player.js'));
  fs.writeFileSync(path.join(dir, 'index.html'), html);
  const server = await startServer(dir);
  const browser = await launchBrowser();
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewportSize({ width: 800, height: 600 });
  const close = async () => {
    await browser.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  };
  return { dir, server, browser, page, errors, close };
}

module.exports = { FAKE_CLOCK, PLAIN_PAGE, openSkinDemo };
