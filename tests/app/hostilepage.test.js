'use strict';
/* Received texts in the page the user publishes: a project whose every text field a stranger
 * wrote (each hotspot's, the user data's), a skin whose texts are a stranger's, and translations
 * of both whose every text is one, exported by "rotavista -x" and opened as a visitor does. The
 * texts are the hostile vectors; which field gets which follows from a seed. Every hotspot is
 * hovered and clicked, every text element shown, the language switched to the translations and
 * everything done again: no script of a text runs, nothing a text names is loaded (a listener of
 * the test's own sees every such request), and what the skin shows holds no element or attribute
 * that runs or loads. The kept seeds run every time; RTV_HOSTILE_SEEDS (comma-separated) adds
 * others, to replay one seen elsewhere. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const { launchBrowser, tempDir, serveExport } = require('../player/support/harness');

const VECTORS = process.env.RTV_HOSTILE_VECTORS;
const KEPT_SEEDS = [1, 20251217];
const SEEDS = KEPT_SEEDS.concat((process.env.RTV_HOSTILE_SEEDS || '').split(',').filter((s) => s.trim()).map(Number));
/* what a German translation adds to the text it translates, so that the page shows it is German */
const GERMAN = '[de]';

let browser;
let listener;
const reached = [];

before(async () => {
  browser = await launchBrowser();
  listener = http.createServer((req, res) => { reached.push(req.url); res.writeHead(404).end(); });
  await new Promise((r) => listener.listen(0, '127.0.0.1', r));
});

after(async () => {
  if (listener) { listener.closeAllConnections(); listener.close(); }
  if (browser) await browser.close();
});

/* the vectors with their placeholders filled: a mark in the page, and the listener's address */
function vectors() {
  assert.ok(VECTORS && fs.existsSync(VECTORS), `the hostile text vectors (${VECTORS})`);
  const port = listener.address().port;
  return fs.readFileSync(VECTORS, 'utf8').split('\n').filter((line) => line.trim() && !line.startsWith('#'))
    .map((line, i) => line.replace(/@MARK@/g, `window.top.__hostile=${i + 1}`)
      .replace(/@URL@/g, `http://127.0.0.1:${port}/url/${i + 1}`)
      .replace(/@FILE@/g, `http://127.0.0.1:${port}/file/${i + 1}`));
}

/* a small generator of numbers in [0, 1) from a seed (mulberry32) */
function randomFrom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function shuffled(list, random) {
  const copy = list.slice();
  for (let i = copy.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [copy[i], copy[j]] = [copy[j], copy[i]];
  }
  return copy;
}

const poString = (text) => '"' + text.replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/\n/g, '\\n') + '"';

/* a translation of the template: every message gets a vector (with the German mark), and the
 * header the language */
function translation(template, language, next) {
  let text = fs.readFileSync(template, 'utf8');
  text = text.replace(/(^|\n)(msgid (?:"(?:[^"\\]|\\.)*"\n)+)msgstr ""\n(?!")/g, (whole, start, id) =>
    id === 'msgid ""\n' ? whole : `${start}${id}msgstr ${poString(`${next()} ${GERMAN}`)}\n`);
  const header = language === null ? '' : `"Language: ${language}\\n"\n`;
  return text.replace(/^"Language:[^\n]*\n/m, '').replace(/msgstr ""\n/, `msgstr ""\n${header}`);
}

/* the environment of the program and its helpers: a home of their own below the folder */
function homeIn(dir) {
  const home = path.join(dir, 'home');
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache') };
  for (const name of ['QT_QPA_PLATFORM', 'DISPLAY', 'WAYLAND_DISPLAY']) delete env[name];
  return env;
}

/* writes the project, its skin and their translations into dir for the seed, and exports it */
function writeAndExport(dir, seed) {
  const random = randomFrom(seed);
  const all = vectors();
  const texts = { hotspots: shuffled(all, random), userdata: shuffled(all, random), skin: shuffled(all, random) };
  fs.writeFileSync(path.join(dir, 'texts.json'), JSON.stringify(texts));
  const env = homeIn(dir);
  const written = Object.fromEntries(execFileSync(process.env.RTV_HOSTILE_PAGE, ['project', dir, path.join(dir, 'texts.json')],
    { env, encoding: 'utf8' }).trim().split('\n').map((l) => [l.slice(0, l.indexOf(' ')), l.slice(l.indexOf(' ') + 1)]));
  let n = 0;
  const order = shuffled(all, random);
  const next = () => order[n++ % order.length];
  for (const template of [written.PROJECT, written.SKIN]) {
    const folder = path.dirname(template);
    fs.writeFileSync(path.join(folder, 'de.po'), translation(template, 'de', next));
    /* files whose language is none: a member of every object, by name and by header */
    fs.writeFileSync(path.join(folder, 'toString.po'), translation(template, null, next));
    fs.writeFileSync(path.join(folder, 'x.po'), translation(template, '__proto__', next));
  }
  const run = spawnSync(process.env.RTV_EXECUTABLE, ['-x', 'fixture.rtvx'], { cwd: dir, env, encoding: 'utf8', timeout: 120000 });
  assert.equal(run.status, 0, `rotavista -x ended with ${run.status}:\n${run.stdout}${run.stderr}`);
  assert.match(run.stdout, /^fixture\.rtvx: exported \(1 output\)/m);
  /* what the page leaves out of the translated texts is named with their language; the files
   * whose language is no code go into no output, and nothing of theirs is named */
  assert.match(run.stdout, /The page leaves out of the translation into 'de' of '[^\n]*': the /);
  assert.match(run.stdout, /The page leaves out of the skin's translation into 'de' of '[^\n]*': the /);
  assert.doesNotMatch(run.stdout, /translation into '(?!de')/);
  return texts;
}

/* the skin's elements of that id, shown */
function skinElements(page, id) {
  return page.evaluate((wanted) => [...document.querySelectorAll('.wzskin')]
    .filter((e) => e.wzId === wanted && e.getClientRects().length > 0)
    .map((e) => { const r = e.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2, text: e.textContent }; }), id);
}

/* every hotspot hovered and clicked, every text element read */
async function visit(page) {
  for (const spot of await skinElements(page, 'hotspottext')) {
    await page.mouse.move(spot.x, spot.y);
    await page.mouse.click(spot.x, spot.y);
    await page.mouse.move(2, 2);
  }
  const texts = {};
  for (const id of ['userdata', 'scripted', 'hotspottext'])
    texts[id] = (await skinElements(page, id)).map((e) => e.text);
  for (let i = 0; ; i++) {
    const shown = await skinElements(page, `received${i}`);
    if (!shown.length) break;
    texts[`received${i}`] = shown.map((e) => e.text);
  }
  return texts;
}

/* what the skin's texts hold that runs or loads: elements and attributes no formatting needs */
function whatRunsOrLoads(page) {
  return page.evaluate(() => {
    const found = [];
    const forbidden = /^(script|iframe|object|embed|meta|base|link|style|form|img|svg|math|video|audio|source|details|noscript|input|button)$/i;
    for (const root of document.querySelectorAll('.wzskin_textdiv')) {
      for (const el of root.querySelectorAll('*')) {
        if (forbidden.test(el.localName)) found.push(`<${el.localName}>`);
        for (const a of el.attributes) {
          if (/^on/i.test(a.name) || a.name === 'srcdoc' || a.name === 'src' || a.name === 'formaction'
            || (a.name === 'style' && /url\s*\(/i.test(a.value))
            || (a.name === 'href' && !/^(https?:|mailto:|[^:/?#]*([/?#]|$))/i.test(a.value)))
            found.push(`<${el.localName} ${a.name}="${a.value}">`);
        }
      }
    }
    return found;
  });
}

/* every frame of the page, and the page itself, untouched by a text's script */
function marks(page) {
  return Promise.all(page.frames().map((f) => f.evaluate(() => window.__hostile).catch(() => undefined)));
}

for (const seed of SEEDS) {
  test(`seed ${seed}: no received text runs, loads or restyles anything in the published page`, async () => {
    const dir = tempDir('rtv-hostile-page-');
    let served;
    const page = await browser.context.newPage();
    const dialogs = [];
    const errors = [];
    const popups = [];
    const onPopup = (p) => { popups.push(p.url()); p.close().catch(() => {}); };
    browser.context.on('page', onPopup);
    page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss().catch(() => {}); });
    page.on('pageerror', (e) => errors.push(e.message));
    reached.length = 0;
    try {
      const texts = writeAndExport(dir, seed);
      served = await serveExport(process.env.RTV_BATCH_OUTPUT, ['serve', path.join(dir, 'out')]);
      const address = served.url + 'index.html';
      await page.setViewportSize({ width: 800, height: 600 });
      await page.goto(address);
      await page.waitForFunction((count) => [...document.querySelectorAll('.wzskin')]
        .filter((e) => e.wzId === 'hotspottext' && e.getClientRects().length > 0).length === count
        && [...document.querySelectorAll('.wzskin')].some((e) => e.wzId === 'received0'),
      texts.hotspots.length, { timeout: 30000 });

      const english = await visit(page);
      assert.ok(!english.received0[0].includes(GERMAN), 'the page starts in the project\'s language');
      await page.evaluate(() => obj.setLanguage('de'));
      await page.waitForFunction((mark) => [...document.querySelectorAll('.wzskin')]
        .some((e) => e.wzId === 'received0' && e.textContent.includes(mark)), GERMAN, { timeout: 10000 });
      const german = await visit(page);
      assert.ok(german.userdata[0].includes(GERMAN), 'the user data shows its translations');

      assert.deepEqual(await whatRunsOrLoads(page), []);
      /* nor anywhere else in the page: the title the template writes, the player's labels */
      assert.equal(await page.evaluate(() => document.querySelectorAll(
        'base, meta[http-equiv="refresh" i], meta[name="referrer" i], iframe, object, embed, link[rel~="stylesheet" i]').length), 0);
      assert.deepEqual((await marks(page)).filter((m) => m !== undefined), []);
      assert.deepEqual(reached, []);
      assert.deepEqual(dialogs, []);
      assert.deepEqual(errors, []);
      assert.equal(page.url(), address, 'the page stays where it was opened');
      assert.ok(popups.every((u) => u === 'about:blank' || u.startsWith(served.url)), popups.join('\n'));
      assert.deepEqual(await page.evaluate(() => [({}).de, [].de, typeof Object.prototype.toString]),
        [undefined, undefined, 'function']);
    } finally {
      browser.context.off('page', onPopup);
      await page.close();
      if (served) await served.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
}
