'use strict';
/* Translations end to end: the program writes the translation templates of a project and of its
 * skin; the gettext tools accept them and make a German translation of each, which the test
 * fills in; the exported output carries them in the player XML and in the skin script, and the
 * player shows the German texts to a German viewer and the project's own texts to anyone else. */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync, spawn } = require('node:child_process');
const readline = require('node:readline');
const { launchBrowser, tempDir, serveExport } = require('../player/support/harness');

const TOOL = process.env.RTV_TRANSLATIONS_EXPORT;
const MSGFMT = process.env.RTV_MSGFMT || 'msgfmt';
const MSGINIT = process.env.RTV_MSGINIT || 'msginit';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

/* the tool's "KEY value" lines */
function templates(dir) {
  const out = execFileSync(TOOL, ['templates', dir], { encoding: 'utf8' });
  return Object.fromEntries(out.trim().split('\n').map((l) => [l.slice(0, l.indexOf(' ')), l.slice(l.indexOf(' ') + 1)]));
}

/* a translation made from the template with msginit, its messages filled in */
function translate(template, file, translations, locale = 'de_DE') {
  execFileSync(MSGINIT, ['--no-translator', `--locale=${locale}.UTF-8`, `--input=${template}`, `--output-file=${file}`],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  let text = fs.readFileSync(file, 'utf8');
  for (const [message, translation] of Object.entries(translations)) {
    const empty = `msgid "${message}"\nmsgstr ""\n`;
    assert.ok(text.includes(empty), `${path.basename(file)} lists "${message}"`);
    text = text.replace(empty, `msgid "${message}"\nmsgstr "${translation}"\n`);
  }
  fs.writeFileSync(file, text);
  execFileSync(MSGFMT, ['--check', '-o', '/dev/null', file]);
}

function exportAndServe(dir) {
  return serveExport(TOOL, ['serve', dir]);
}

/* the texts of the skin's text elements named in want, once they show the wanted ones (or
 * what they show after thirty seconds: a loaded machine starts Chromium slowly) */
async function skinTexts(page, want) {
  const texts = (wanted) => {
    const shown = {};
    for (const el of document.querySelectorAll('.wzskin')) if (el.wzId in wanted) shown[el.wzId] = el.textContent;
    return shown;
  };
  const shownAll = (wanted) => {
    const shown = {};
    for (const el of document.querySelectorAll('.wzskin')) if (el.wzId in wanted) shown[el.wzId] = el.textContent;
    return Object.keys(wanted).every((id) => shown[id] === wanted[id]);
  };
  await page.waitForFunction(shownAll, want, { timeout: 30000 }).catch(() => {});
  return page.evaluate(texts, want);
}

async function viewAs(url, language) {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (language) {
    await page.addInitScript((lang) => {
      Object.defineProperty(Navigator.prototype, 'language', { get: () => lang });
    }, language);
  }
  await page.goto(url + 'index.html');
  return { page, errors };
}

test('translations made from the templates reach the player', async () => {
  const dir = tempDir('rtv-translations-');
  try {
    const written = templates(dir);
    assert.equal(written.PROJECT, path.join(dir, 'translations', 'fixture.pot'));
    assert.ok(written.SKIN.endsWith(path.join('translated_translations', 'translated.pot')), written.SKIN);
    for (const template of [written.PROJECT, written.SKIN]) execFileSync(MSGFMT, ['--check', '-o', '/dev/null', template]);

    translate(written.PROJECT, path.join(dir, 'translations', 'de.po'), { Welcome: 'Willkommen – schön' });
    translate(written.SKIN, path.join(path.dirname(written.SKIN), 'de.po'), { Hello: 'Grüß dich' });
    /* a French translation begun but nothing translated yet: its cells are left out of the tables */
    translate(written.PROJECT, path.join(dir, 'translations', 'fr.po'), {}, 'fr_FR');
    translate(written.SKIN, path.join(path.dirname(written.SKIN), 'fr.po'), {}, 'fr_FR');

    const served = await exportAndServe(dir);
    try {
      const out = path.join(dir, 'out');
      const xml = fs.readFileSync(path.join(out, 'object.xml'), 'utf8');
      const json = xml.match(/<translations>\s*<json>([^<]*)<\/json>/);
      assert.ok(json, 'the player XML has its translations');
      assert.deepEqual(JSON.parse(json[1].replace(/&quot;/g, '"')),
        { languages: ['de', 'fr'], projectLanguage: 'en', translations: { Welcome: ['Willkommen – schön'] } });
      /* attributes come in any order */
      assert.match(xml, /<projecttranslation (?=[^>]*langcode="de")(?=[^>]*langname="Deutsch")[^>]*\/>/);

      const skin = fs.readFileSync(path.join(out, 'skin.js'), 'utf8');
      const call = skin.match(/\tplayer\.addTranslations\((.*)\)\n\tif \(!player\.languageSet\) player\.setLanguage\(window\.navigator\.language\);\n/);
      assert.ok(call, 'the skin script adds its translations');
      assert.deepEqual(JSON.parse(call[1]), { languages: ['de', 'fr'], projectLanguage: 'en', translations: { Hello: ['Grüß dich'] } });

      /* a German viewer gets the German skin text at once; a language switch, as a skin's
       * language menu makes it, also brings the project's text (the user data title) */
      const german = await viewAs(served.url, 'de-DE');
      try {
        assert.deepEqual(await skinTexts(german.page, { greeting: 'Grüß dich' }), { greeting: 'Grüß dich' });
        await german.page.waitForFunction(() => window.obj.getLanguage() === 'de' && window.obj.userdata.title === 'Welcome',
          null, { timeout: 30000 });
        for (const [language, want] of [['en', { greeting: 'Hello', title: 'Welcome' }], ['de', { greeting: 'Grüß dich', title: 'Willkommen – schön' }]]) {
          await german.page.evaluate((code) => window.obj.setLanguage(code), language);
          assert.deepEqual(await skinTexts(german.page, want), want, `texts in ${language}`);
        }
        assert.deepEqual(german.errors, []);
      } finally {
        await german.page.close();
      }

      /* a French viewer, whose cells are missing, sees the texts as written, as anyone else does */
      const french = await viewAs(served.url, 'fr-FR');
      try {
        await french.page.waitForFunction(() => window.obj.getLanguage() === 'fr', null, { timeout: 30000 });
        assert.deepEqual(await skinTexts(french.page, { greeting: 'Hello' }), { greeting: 'Hello' });
        assert.equal(await french.page.evaluate(() => window.obj._('Welcome')), 'Welcome');
        assert.deepEqual(french.errors, []);
      } finally {
        await french.page.close();
      }
      const other = await viewAs(served.url, null);
      try {
        assert.deepEqual(await skinTexts(other.page, { greeting: 'Hello' }), { greeting: 'Hello' });
        assert.equal(await other.page.evaluate(() => window.obj._('Welcome')), 'Welcome');
        assert.deepEqual(other.errors, []);
      } finally {
        await other.page.close();
      }
    } finally {
      await served.stop();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

/* runs the tool in a mode that exports and serves: resolves with the served address once the tool
 * prints it; every line before it goes to onLine */
function serveWith(args, onLine) {
  const child = spawn(TOOL, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const stop = () => new Promise((resolve) => {
    if (child.exitCode !== null) { resolve(); return; }
    child.once('exit', resolve);
    child.stdin.end();
  });
  return new Promise((resolve, reject) => {
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      if (line.startsWith('URL ')) resolve({ url: line.slice(4), stop });
      else onLine(line);
    });
    child.once('exit', (code) => reject(new Error(`${args[0]} ended with ${code} before serving`)));
  });
}

/* the tool's watch mode: resolves with its listing and the served address once a translation
 * file arrives in the folder it watches; arrive(folder) puts one there */
async function watchAndServe(dir, arrive) {
  const listed = [];
  const served = await serveWith(['watch', dir], (line) => {
    const [word, ...rest] = line.split(' ');
    if (word === 'WATCHING') arrive(rest.join(' '));
    else if (word === 'LISTED') listed.push(rest.join(' '));
  });
  return { ...served, listed };
}

test('a translation copied into the watched folder is listed and reaches the player', async () => {
  const dir = tempDir('rtv-translations-watch-');
  try {
    const written = templates(dir);
    const made = path.join(dir, 'de.po');
    translate(written.PROJECT, made, { Welcome: 'Willkommen' });
    const served = await watchAndServe(dir, (folder) => fs.copyFileSync(made, path.join(folder, 'de.po')));
    try {
      assert.deepEqual(served.listed, ['Project en English', 'de.po de Deutsch']);
      const page = await viewAs(served.url, null);
      try {
        await page.page.waitForFunction(() => window.obj && window.obj.getProjectTranslations().length > 0,
          null, { timeout: 30000 });
        const languages = await page.page.evaluate(() => window.obj.getProjectTranslations());
        assert.deepEqual(languages.map((l) => `${l.langCode} ${l.langName}`).sort(), ['de Deutsch', 'en English']);
        await page.page.evaluate(() => window.obj.setLanguage('de'));
        assert.equal(await page.page.evaluate(() => window.obj._('Welcome')), 'Willkommen');
        assert.deepEqual(page.errors, []);
      } finally {
        await page.page.close();
      }
    } finally {
      await served.stop();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

/* the export with the built-in skin: resolves with the served address and the export's warnings */
async function serveBuiltIn(dir) {
  const warnings = [];
  const served = await serveWith(['builtin-serve', dir], (line) => {
    if (line.startsWith('WARNING ')) warnings.push(line.slice(8));
  });
  return { ...served, warnings };
}

test('the built-in skin shows translated hotspot titles and menu entries, and opens only addresses', async () => {
  const dir = tempDir('rtv-translations-builtin-');
  try {
    const out = execFileSync(TOOL, ['builtin-template', dir], { encoding: 'utf8' });
    const template = out.trim().slice('PROJECT '.length);
    execFileSync(MSGFMT, ['--check', '-o', '/dev/null', template]);
    translate(template, path.join(dir, 'translations', 'de.po'), { Tower: 'Turm', Manual: 'Handbuch' });

    const served = await serveBuiltIn(dir);
    try {
      assert.equal(served.warnings.length, 1, served.warnings.join('\n'));
      assert.match(served.warnings[0], /javascript:document\.title='ran'.*"Run".*not a web address/);
      const { page, errors } = await viewAs(served.url, 'de-DE');
      try {
        const label = () => page.evaluate(() => {
          const marker = document.querySelector('[data-rtv-hotspot][data-id="tower"]');
          return marker && marker.lastChild ? marker.lastChild.textContent : null;
        });
        await page.waitForFunction(() => window.obj && window.obj.getLanguage() === 'de'
          && document.querySelector('[data-rtv-hotspot][data-id="tower"]'), null, { timeout: 30000 });
        assert.equal(await label(), 'Turm');
        await page.evaluate(() => window.obj.setLanguage('en'));
        assert.equal(await label(), 'Tower');
        await page.evaluate(() => window.obj.setLanguage('de'));
        assert.equal(await label(), 'Turm');

        /* the label shows on hover, in German */
        const box = await page.evaluate(() => {
          const r = document.querySelector('[data-rtv-hotspot][data-id="tower"]').getBoundingClientRect();
          return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
        });
        await page.mouse.move(box.x, box.y);
        await page.waitForFunction(() => {
          const l = document.querySelector('[data-rtv-hotspot][data-id="tower"]').lastChild;
          return getComputedStyle(l).visibility === 'visible';
        }, null, { timeout: 30000 });

        /* the context menu: the address link in German, the script link left out */
        await page.mouse.click(box.x + 100, box.y + 60, { button: 'right' });
        const entries = await page.evaluate(() => [...document.querySelectorAll('[data-rtv-menu] > div')].map((d) => d.textContent));
        assert.ok(entries.includes('Handbuch') && !entries.includes('Run') && !entries.includes('Manual'), entries.join(', '));
        assert.notEqual(await page.evaluate(() => document.title), 'ran');
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    } finally {
      await served.stop();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
