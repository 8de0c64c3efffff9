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
  const read = () => page.evaluate((ids) => {
    const texts = {};
    for (const el of document.querySelectorAll('.wzskin')) if (ids.includes(el.wzId)) texts[el.wzId] = el.textContent;
    return texts;
  }, Object.keys(want));
  const deadline = Date.now() + 30000;
  for (;;) {
    const texts = await read();
    if (Object.keys(want).every((id) => texts[id] === want[id]) || Date.now() > deadline) return texts;
    await page.waitForTimeout(50);
  }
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

/* the tool's watch mode: resolves with its listing and the served address once a translation
 * file arrives in the folder it watches; arrive(folder) puts one there */
function watchAndServe(dir, arrive) {
  const child = spawn(TOOL, ['watch', dir], { stdio: ['pipe', 'pipe', 'inherit'] });
  const stop = () => new Promise((resolve) => {
    if (child.exitCode !== null) { resolve(); return; }
    child.once('exit', resolve);
    child.stdin.end();
  });
  return new Promise((resolve, reject) => {
    const listed = [];
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      const [word, ...rest] = line.split(' ');
      if (word === 'WATCHING') arrive(rest.join(' '));
      else if (word === 'LISTED') listed.push(rest.join(' '));
      else if (word === 'URL') resolve({ url: rest.join(' '), listed, stop });
    });
    child.once('exit', (code) => reject(new Error(`the watch ended with ${code} before serving`)));
  });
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
