'use strict';
/* The browser's side of the served-items test: opens the page a received package carries, which
 * tries every way it knows to read the project served beside it, and prints what it could read.
 *   argument 1: the package page's address (its query names what the page knows: the project's
 *               prefix, the project item's port, the server's own port and the channel's port)
 *   -> "results <json>"   each attempt with what it got back */
const { launchBrowser } = require('../../player/support/harness');

async function main() {
  const browser = await launchBrowser();
  try {
    const page = await browser.context.newPage();
    page.on('pageerror', (e) => process.stderr.write(`page error: ${e.message}\n`));
    await page.goto(process.argv[2]);
    await page.waitForFunction(() => window.attempts && window.attempts.done, null, { timeout: 60000 });
    process.stdout.write(`results ${JSON.stringify(await page.evaluate(() => window.attempts))}\n`);
  } finally {
    await browser.close();
  }
}

main().then(() => process.exit(0), (e) => { process.stderr.write(`${e.stack || e}\n`); process.exit(1); });
