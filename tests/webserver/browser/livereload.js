'use strict';
/* The browser's side of the live-reload test. Talks with the Qt test in lines:
 *   -> "written"                 the output folder (argument 1) is ready to be served
 *   <- "open <page url> <wsport>"
 *   -> "registered"              the page runs, its socket is open, its view has moved
 *   (the test writes the page anew, with an element "regenerated", and has it reloaded)
 *   -> "restored <state json>"   the new page loaded and took its view back
 *   -> "foreign <open|refused>"  a page of another origin tried the channel */
const http = require('node:http');
const readline = require('node:readline');
const { launchBrowser } = require('../../player/support/harness');
const { writeOutput } = require('../../player/support/output');

const lines = [];
let waiting = null;
readline.createInterface({ input: process.stdin }).on('line', (line) => {
  if (waiting) { const w = waiting; waiting = null; w(line); } else lines.push(line);
});
const nextLine = () => (lines.length ? Promise.resolve(lines.shift()) : new Promise((r) => { waiting = r; }));
const say = (text) => process.stdout.write(text + '\n');

function foreignPage(wsPort) {
  return `<!DOCTYPE html><html><head></head><body><script>
    window.result = null;
    try {
      const ws = new WebSocket('ws://127.0.0.1:${wsPort}');
      ws.onopen = () => { ws.send(JSON.stringify({ action: 'register', folder: 'foreign', url: location.href })); window.result = 'open'; };
      ws.onclose = () => { if (!window.result) window.result = 'refused'; };
    } catch (e) { window.result = 'refused'; }
  </script></body></html>`;
}

async function main() {
  writeOutput(process.argv[2], { columns: 8, rows: 3 });
  say('written');
  const [, pageUrl, wsPort] = (await nextLine()).split(' ');
  const browser = await launchBrowser();
  let foreign = null;
  try {
    const page = await browser.context.newPage();
    page.on('pageerror', (e) => process.stderr.write(`page error: ${e.message}\n`));
    await page.goto(pageUrl);
    await page.waitForFunction(() => window.wzWebSocket && wzWebSocket.readyState === 1
      && typeof obj !== 'undefined' && obj.getPercentLoaded() === 1, null, { timeout: 30000 });
    await page.evaluate(() => { obj.moveTo(5, 2); obj.setZoom(2); window.wzOldDocument = true; });
    await page.waitForFunction(() => obj.getX() === 5 && obj.getY() === 2 && Math.abs(obj.getZoom() - 2) < 1e-6);
    const before = await page.evaluate(() => JSON.stringify(pano.getPlayerState()));
    const reloaded = page.waitForEvent('load', { timeout: 30000 });
    say('registered');
    await reloaded;
    await page.waitForFunction(() => !window.wzOldDocument && document.getElementById('regenerated')
      && window.wzWebSocket && wzWebSocket.readyState === 1
      && obj.getX() === 5 && obj.getY() === 2 && Math.abs(obj.getZoom() - 2) < 1e-6, null, { timeout: 30000 });
    const after = await page.evaluate(() => ({
      state: pano.getPlayerState(), stored: window.localStorage.getItem('hlxrState') }));
    if (after.stored !== null) throw new Error('the stored state outlived the reload');
    if (JSON.stringify(after.state) !== before) throw new Error(`state ${JSON.stringify(after.state)} != ${before}`);
    say('restored ' + JSON.stringify(after.state));

    foreign = http.createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html' }).end(foreignPage(wsPort));
    });
    await new Promise((r) => foreign.listen(0, '127.0.0.1', r));
    const other = await browser.context.newPage();
    await other.goto(`http://127.0.0.1:${foreign.address().port}/`);
    await other.waitForFunction(() => window.result !== null, null, { timeout: 30000 });
    say('foreign ' + await other.evaluate(() => window.result));
  } finally {
    if (foreign) { foreign.closeAllConnections(); foreign.close(); }
    await browser.close();
  }
}

main().then(() => process.exit(0), (e) => { process.stderr.write(`${e.stack || e}\n`); process.exit(1); });
