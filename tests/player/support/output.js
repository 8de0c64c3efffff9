'use strict';
/* Builds an output folder the way the exporter lays it out: page, player script,
 * optional skin, "object.xml" and the images as single files or tiles. Every image
 * is one solid colour that encodes its index, its level and its tile. */
const fs = require('node:fs');
const path = require('node:path');
const { solidPng } = require('./png');

/* the script the build joins from resources/player/src; CTest names it */
const PLAYER_SCRIPT = process.env.RTV_PLAYER_SCRIPT || path.resolve(__dirname, '../../../build/resources/player/rotavista_player.js');
const BORDER = [255, 0, 255];

function playerScript() {
  if (!fs.existsSync(PLAYER_SCRIPT)) throw new Error(`${PLAYER_SCRIPT} is missing: build the project first (or set RTV_PLAYER_SCRIPT)`);
  return PLAYER_SCRIPT;
}

const tileNamers = {
  'tiles/c%c_l%r_%y_%x.jpg': (c, r, l, x, y) => `tiles/c${c}_l${r}_${y}_${x}.jpg`,
  'tiles/cf_%C/l%L/%00Y_%00X.jpg': (c, r, l, x, y) =>
    `tiles/cf_${c + 1}/l${l + 1}/${String(y + 1).padStart(3, '0')}_${String(x + 1).padStart(3, '0')}.jpg`,
  'tiles/cf_%c/l_%l/c_%x/tile_%y.jpg': (c, r, l, x, y) => `tiles/cf_${c}/l_${l}/c_${x}/tile_${y}.jpg`,
};

function colourOf(image, level, x = 0, y = 0) {
  return [20 + 2 * image, 30 + 50 * level, 40 + ((10 * (x + 4 * y)) % 200)];
}
const singleColour = (image) => [20 + 2 * image, 230, 40];

/* the exporter's automatic level list: halve until one tile holds the level */
function levelsFor(width, height, tileSize) {
  const levels = [[width, height]];
  while (tileSize < width || tileSize < height) {
    width = Math.round(width / 2);
    height = Math.round(height / 2);
    levels.push([width, height]);
  }
  return levels;
}

function attrs(obj) {
  return Object.entries(obj).map(([k, v]) => `${k}="${v}"`).join(' ');
}

/* solid tiles repeat a lot in large grids: encode each kind once */
const pngMemo = new Map();
function memoPng(w, h, fill, border, borderWidth) {
  const key = [w, h, fill, border, borderWidth].join('/');
  if (!pngMemo.has(key)) pngMemo.set(key, solidPng(w, h, fill, border, borderWidth));
  return pngMemo.get(key);
}

function writeFile(file, data) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, data);
}

/* the exported copy: version filled in, lines starting with // dropped, header added, Latin-1 */
function exportedPlayer() {
  const text = fs.readFileSync(playerScript(), 'utf8')
    .replace(/Rotavista-version-###/g, '4.0beta/20533')
    .split('\n').filter((l) => !l.startsWith('//')).join('\n');
  const header = '// Rotavista player\n// 4.0beta/20533\n// (c) test\n// generated\n\n';
  return Buffer.from(header + text, 'latin1');
}

/* layout: 'full' (one player filling the window), 'two' (two players side by side, obj and obj2)
 * or 'article' (a 400 x 300 player inside a page taller than the window) */
function pageHtml({ page, skin, xml, layout = 'full' }) {
  const ts = '?ts=4711';
  const load = {
    async: `\twindow.addEventListener("load", function() {\n\t\tobj.readConfigUrlAsync("object.xml${ts}");\n\t});`,
    url: '\tobj.readConfigUrl("object.xml");',
    embedded: '\tobj.readConfigString(' +
      xml.split('\n').map((l) => JSON.stringify(l + '\n')).join('+\n\t\t') + ');',
  }[page];
  const body = {
    full: { style: 'height:100%; margin:0; padding:0; overflow:hidden;', before: '', container: 'width:100%;height:100%;', after: '' },
    two: { style: 'height:100%; margin:0; padding:0; overflow:hidden;', before: '',
      container: 'position:absolute;left:0;top:0;width:50%;height:100%;',
      after: '<div id="container2" style="position:absolute;left:50%;top:0;width:50%;height:100%;"></div>\n' },
    article: { style: 'margin:0; padding:0;', before: '<p id="intro" style="height:100px;margin:0;">An article around the object.</p>\n',
      container: 'width:400px;height:300px;', after: '<p id="more" style="height:3000px;margin:0;">More of the article.</p>\n' },
  }[layout];
  const second = layout === 'two' ? '\tvar obj2 = new rotavistaPlayer("container2");\n\tobj2.readConfigUrl("object.xml");\n' : '';
  return `<!DOCTYPE html>
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8" />
<title>Fixture object</title>
<meta name="viewport" content="width=device-width, initial-scale=1.0, minimum-scale=1.0, maximum-scale=1.0" />
<meta name="apple-mobile-web-app-capable" content="yes" />
<meta name="apple-mobile-web-app-status-bar-style" content="black" />
<meta property="og:image" content="preview.jpg" />
<style type="text/css">
html { height:100%; }
body { ${body.style} background-color:#ffffff; }
</style>
</head>
<body>
<script type="text/javascript" src="rotavista_player.js${page === 'url' ? '' : ts}"></script>
${skin ? `<script type="text/javascript" src="skin.js${page === 'url' ? '' : ts}"></script>\n` : ''}${body.before}<div id="container" style="${body.container}">
This content requires HTML5 &amp; Javascript.
</div>
${body.after}<script type="text/javascript">
\tvar obj = new rotavistaPlayer("container");
${skin ? '\tvar skin = new rotavistaSkin(obj);\n' : ''}${load}
${second}</script>
<noscript><p><b>Please enable Javascript!</b></p></noscript>
</body>
</html>
`;
}

/* o: columns, rows, states, image [w,h], tileSize, overlap, pattern (null: single images),
 * control/view/autorotate/userdata attribute objects, controlXml (children of control), extraXml, hotspotsXml,
 * skin source, page, layout */
function writeOutput(dir, o) {
  const columns = o.columns ?? 8, rows = o.rows ?? 1, states = o.states ?? 1;
  const [width, height] = o.image ?? [1000, 750];
  const tileSize = o.tileSize ?? 250;
  const overlap = o.overlap ?? 1;
  const levels = o.pattern ? levelsFor(width, height, tileSize) : [[width, height]];
  const count = columns * rows * states;
  for (let i = 0; i < count; i++) {
    const c = i % columns, r = Math.floor(i / columns) % rows, s = Math.floor(i / (columns * rows));
    if (!o.pattern) {
      writeFile(path.join(dir, `images/img_${s}_${r}_${c}.png`), solidPng(width, height, singleColour(i)));
      continue;
    }
    levels.forEach(([lw, lh], level) => {
      for (let y = 0; y * tileSize < lh; y++) {
        for (let x = 0; x * tileSize < lw; x++) {
          const tw = Math.min(tileSize, lw - x * tileSize) + 2 * overlap;
          const th = Math.min(tileSize, lh - y * tileSize) + 2 * overlap;
          const name = tileNamers[o.pattern](i, level, levels.length - 1 - level, x, y);
          writeFile(path.join(dir, name), memoPng(tw, th, colourOf(i, level, x, y), BORDER, overlap));
        }
      }
    });
  }
  const input = { columns, rows, states, windowwidth: 800, windowheight: 600,
    fileextension: 'png', imagepath: 'images', preload: o.preload ?? 1, preview: 4 };
  let levelXml = '';
  if (o.pattern) {
    Object.assign(input, { width: levels[0][0], height: levels[0][1], leveltilesize: tileSize,
      levelbias: '0.4000000059604645', overlap, leveltileurl: o.pattern,
      levelmemraw: 300, levelmembmp: 200, levelqueueraw: 20, levelqueuebmp: 5 });
    levelXml = levels.map(([w, h], i) =>
      `\t\t<level width="${w}" height="${h}" preload="${i === levels.length - 1 ? 1 : 0}"/>\n`).join('');
  } else {
    Object.assign(input, { width, height });
  }
  const control = { wrapx: 1, wrapy: 0, revx: 0, revy: 0, swapxy: 0, controller: 1, sensitivity: 10,
    simulatemass: 1, lockedmouse: 0, lockedkeyboard: 0, lockedwheel: 0, invertwheel: 0, trapwheel: 1,
    speedwheel: 1, automovemode: 1, dblclickfullscreen: 0, contextfullscreen: 0, hideabout: 0, ...o.control };
  const view = { column: 0, row: 0, state: 0, ...o.view };
  const autorotate = { speed: 1, start: 0, delay: 5, ...o.autorotate };
  const xml = `<?xml version="1.0" encoding="UTF-8"?>
<!-- Rotavista test output -->
<vrobject>
${o.customXml ?? ''}\t<input ${attrs(input)}>
${levelXml}\t</input>
\t<control ${attrs(control)}>${o.controlXml ?? ''}</control>
\t<view>
\t\t<start column="${view.column}" row="${view.row}" state="${view.state}"/>
\t\t<zoom min="1" default="1" maxpixel="${view.maxpixel ?? 2}" centerx="0" centery="0"/>
\t\t<limits panmin="0" panmax="360" tiltmin="0" tiltmax="90"/>
\t\t<viewer background="1" backgroundcolor="0xffffff" imagescaling="1"/>
\t</view>
\t<autorotate ${attrs(autorotate)}/>
\t<userdata title="Fixture" description="" author="" datetime="" copyright="" source="" info="Info text" comment="">${o.userdataXml ?? ''}</userdata>
\t<qthotspots><label enabled="1" width="180" height="20"/></qthotspots>
\t<hotspots>
\t\t<label enabled="1" width="180" height="20"/>
${o.hotspotsXml ?? ''}\t</hotspots>
${o.extraXml ?? ''}</vrobject>
`;
  writeFile(path.join(dir, 'object.xml'), xml);
  writeFile(path.join(dir, 'rotavista_player.js'),
    o.rawPlayer ? fs.readFileSync(playerScript()) : exportedPlayer());
  if (o.skin) writeFile(path.join(dir, 'skin.js'), o.skin);
  writeFile(path.join(dir, 'index.html'), pageHtml({ page: o.page ?? 'async', skin: !!o.skin, xml, layout: o.layout }));
  return { xml, levels };
}

module.exports = { playerScript, writeOutput, colourOf, singleColour, levelsFor, tileNamers, exportedPlayer, pageHtml };
