/*
 * Rotavista web player Rotavista-version-###
 * Plays object movies: a grid of photographs (columns x rows x states), as single
 * images or as multi-resolution tiles, with hotspots and a skin API.
 * Plain ASCII on purpose: the exported copy is written as Latin-1.
 */
var rotavistaPlayer = (function () {
	'use strict';

	var TIMER_INTERVAL_MS = 50;
	var CLICK_SLOP_PX = 6;
	var STEP_REPEAT_MS = 200;
	var DEFAULT_TILE_SIZE = 510;
	var FALLBACK_TILE_SIZE = 512;

	/* ---------- small helpers ---------- */

	function num(v, def) {
		if (v === undefined || v === null || v === false || v === '') return def;
		var n = Number(typeof v === 'string' ? v.replace(',', '.') : v);
		return isFinite(n) ? n : def;
	}
	function clamp(v, lo, hi) { return v < lo ? lo : (v > hi ? hi : v); }
	function mod(a, n) { return ((a % n) + n) % n; }
	function now() { return Date.now(); }

	function attr(el, name, def) {
		if (!el || !el.hasAttribute(name)) return def;
		return el.getAttribute(name);
	}
	function attrNum(el, name, def) { return num(attr(el, name, undefined), def); }
	function attrFlag(el, name, def) { return attrNum(el, name, def ? 1 : 0) !== 0; }
	function child(el, name) {
		if (!el) return null;
		for (var n = el.firstElementChild; n; n = n.nextElementSibling) if (n.nodeName === name) return n;
		return null;
	}
	function children(el, name) {
		var out = [];
		if (!el) return out;
		for (var n = el.firstElementChild; n; n = n.nextElementSibling) if (n.nodeName === name) out.push(n);
		return out;
	}

	/* Colours arrive as "0xrrggbb" strings from the XML and as bare numbers from skin actions. */
	function cssColor(value, alpha) {
		var n;
		if (typeof value === 'number') n = value;
		else {
			var s = String(value === undefined || value === null ? '' : value).trim();
			if (s.charAt(0) === '#') s = s.substring(1);
			else if (/^0x/i.test(s)) s = s.substring(2);
			n = parseInt(s, 16);
		}
		if (!isFinite(n)) n = 0;
		var a = alpha === undefined ? 1 : clamp(num(alpha, 1), 0, 1);
		return 'rgba(' + ((n >> 16) & 255) + ',' + ((n >> 8) & 255) + ',' + (n & 255) + ',' + a + ')';
	}

	function coerce(type, value) {
		type = num(type, 0);
		if (type === 1) return num(value, 0);
		if (type === 2) return value === true || value === 1 || value === '1' || value === 'true';
		return value === undefined || value === null ? '' : value;
	}

	/* Tile URL patterns: %, any number of zeros, a letter. Zeros give the padded width,
	 * upper case means the value plus one, an unknown letter gives an empty text. */
	function expandTileUrl(pattern, values) {
		var out = '';
		for (var i = 0; i < pattern.length; i++) {
			var ch = pattern.charAt(i);
			if (ch !== '%') { out += ch; continue; }
			var width = 1;
			while (pattern.charAt(i + 1) === '0') { width++; i++; }
			if (i + 1 >= pattern.length) { out += '0'; break; }
			var letter = pattern.charAt(++i);
			var lower = letter.toLowerCase();
			var v = values.hasOwnProperty(lower) ? values[lower] : '';
			if (letter !== lower && v !== '') v = typeof v === 'number' ? v + 1 : String(v).toUpperCase();
			v = String(v);
			while (v.length < width) v = '0' + v;
			out += v;
		}
		return out;
	}

	function resolveUrl(base, url) {
		if (!url) return '';
		if (/^[a-z][a-z0-9+.-]*:/i.test(url) || url.charAt(0) === '/') return url;
		return base + url;
	}
	function folderOf(url) {
		var clean = String(url).split('#')[0].split('?')[0];
		var slash = clean.lastIndexOf('/');
		return slash < 0 ? '' : clean.substring(0, slash + 1);
	}

	/* ---------- configuration ---------- */

	function defaultConfig() {
		return {
			columns: 1, rows: 1, states: 1, windowWidth: 0, windowHeight: 0,
			hasImages: false, preloadAll: true, width: 0, height: 0,
			tileSize: DEFAULT_TILE_SIZE, levelBias: 0.4, overlap: 0, tileUrl: '', levels: [],
			imagePath: '', fileExtension: 'png', memMB: 200, queue: 20, aliases: {},
			control: {
				wrapX: true, wrapY: false, revX: false, revY: false, swapXY: false, controller: 1,
				sensitivity: 10, mass: true, lockedMouse: false, lockedKeyboard: false, lockedWheel: false,
				invertWheel: false, trapWheel: true, speedWheel: 1, autoMove: true,
				dblClickFullscreen: false, contextFullscreen: false, hideAbout: false, menuLinks: []
			},
			view: {
				column: 0, row: 0, state: 0, zoomMin: 1, zoomDefault: 1, zoomMax: 1, zoomMaxPixel: 0,
				centerX: 0, centerY: 0, panMin: 0, panMax: 360, tiltMin: 0, tiltMax: 90,
				background: true, backgroundColor: 'rgba(255,255,255,1)', scaling: 1
			},
			autorotate: { speed: 1, start: false, delay: 0, pingpong: false, onlyOnce: false },
			userdata: { title: '', description: '', author: '', datetime: '', copyright: '', source: '', information: '', comment: '' },
			userdataProps: {},
			customProperties: {},
			label: { enabled: true, width: 180, height: 20, textColor: 'rgba(0,0,0,1)', background: true,
				backgroundColor: 'rgba(255,255,255,1)', border: true, borderColor: 'rgba(0,0,0,1)', borderRadius: 1, wordWrap: true },
			polyStyle: { mode: 0, backgroundColor: 0x0000ff, backgroundAlpha: 0.25, borderColor: 0x0000ff, borderAlpha: 1 },
			pointHotspots: [], polyHotspots: [],
			translations: null, projectTranslations: []
		};
	}

	function readPropValues(el) {
		var values = {};
		children(el, 'custompropertyvalue').forEach(function (v) {
			values[attr(v, 'variablename', '')] = attr(v, 'value', '');
		});
		return values;
	}

	function readInput(cfg, input, base) {
		if (!input) return;
		cfg.columns = Math.max(1, Math.round(attrNum(input, 'columns', 1)));
		cfg.rows = Math.max(1, Math.round(attrNum(input, 'rows', 1)));
		cfg.states = Math.max(1, Math.round(attrNum(input, 'states', 1)));
		cfg.windowWidth = attrNum(input, 'windowwidth', 0);
		cfg.windowHeight = attrNum(input, 'windowheight', 0);
		cfg.preloadAll = attrFlag(input, 'preload', true);
		cfg.width = attrNum(input, 'width', 0);
		cfg.height = attrNum(input, 'height', 0);
		cfg.memMB = Math.max(32, attrNum(input, 'levelmembmp', 200));
		cfg.queue = clamp(Math.round(attrNum(input, 'levelqueueraw', 20)), 2, 32);
		var levels = children(input, 'level');
		if (levels.length) {
			var size = attrNum(input, 'leveltilesize', DEFAULT_TILE_SIZE);
			/* the tiler cuts with 512 when the stored size is too small to be usable */
			cfg.tileSize = size < 30 ? FALLBACK_TILE_SIZE : size;
			cfg.levelBias = attrNum(input, 'levelbias', 0.4);
			cfg.overlap = attrFlag(input, 'overlap', true) ? 1 : 0;
			cfg.tileUrl = resolveUrl(base, attr(input, 'leveltileurl', 'tiles/c%c_l%r_%y_%x.jpg'));
			var aspect = cfg.width > 0 && cfg.height > 0 ? cfg.height / cfg.width : 0;
			cfg.levels = levels.map(function (l) {
				var w = attrNum(l, 'width', 0);
				var h = attrNum(l, 'height', aspect ? Math.round(w * aspect) : 0);
				return { width: w, height: h, preload: attrFlag(l, 'preload', false) };
			});
			cfg.hasImages = true;
		} else if (input.hasAttribute('imagepath') || input.hasAttribute('fileextension')) {
			cfg.imagePath = resolveUrl(base, attr(input, 'imagepath', 'images'));
			cfg.fileExtension = attr(input, 'fileextension', 'png');
			cfg.tileSize = 0;
			cfg.overlap = 0;
			cfg.levels = [{ width: cfg.width, height: cfg.height, preload: true }];
			cfg.hasImages = true;
		}
		children(child(input, 'aliases'), 'alias').forEach(function (a) {
			cfg.aliases[attr(a, 'id', '')] = attr(a, 'replace', '');
		});
	}

	function readControl(c, el) {
		if (!el) return;
		c.wrapX = attrFlag(el, 'wrapx', true);
		c.wrapY = attrFlag(el, 'wrapy', false);
		c.revX = attrFlag(el, 'revx', false);
		c.revY = attrFlag(el, 'revy', false);
		c.swapXY = attrFlag(el, 'swapxy', false);
		c.controller = attrNum(el, 'controller', 1);
		c.sensitivity = clamp(attrNum(el, 'sensitivity', 10), 1, 20);
		c.mass = attrFlag(el, 'simulatemass', true);
		c.lockedMouse = attrFlag(el, 'lockedmouse', false);
		c.lockedKeyboard = attrFlag(el, 'lockedkeyboard', false);
		c.lockedWheel = attrFlag(el, 'lockedwheel', false);
		c.invertWheel = attrFlag(el, 'invertwheel', false);
		c.trapWheel = attrFlag(el, 'trapwheel', true);
		c.speedWheel = attrNum(el, 'speedwheel', 1);
		c.autoMove = attrFlag(el, 'automovemode', true);
		c.dblClickFullscreen = attrFlag(el, 'dblclickfullscreen', false);
		c.contextFullscreen = attrFlag(el, 'contextfullscreen', false);
		c.hideAbout = attrFlag(el, 'hideabout', false);
		c.menuLinks = children(el, 'menulink').map(function (m) {
			return { text: attr(m, 'text', ''), url: attr(m, 'url', '') };
		});
	}

	function readView(v, el) {
		if (!el) return;
		var start = child(el, 'start');
		v.column = attrNum(start, 'column', 0);
		v.row = attrNum(start, 'row', 0);
		v.state = attrNum(start, 'state', 0);
		var zoom = child(el, 'zoom');
		if (zoom) {
			v.zoomMin = Math.max(0.1, attrNum(zoom, 'min', 1));
			v.zoomDefault = attrNum(zoom, 'default', 1);
			v.zoomMax = attrNum(zoom, 'max', 0);
			v.zoomMaxPixel = attrNum(zoom, 'maxpixel', 0);
			if (!v.zoomMax && !v.zoomMaxPixel) v.zoomMax = 1;
			v.centerX = attrNum(zoom, 'centerx', 0);
			v.centerY = attrNum(zoom, 'centery', 0);
		}
		var limits = child(el, 'limits');
		v.panMin = attrNum(limits, 'panmin', 0);
		v.panMax = attrNum(limits, 'panmax', 360);
		v.tiltMin = attrNum(limits, 'tiltmin', 0);
		v.tiltMax = attrNum(limits, 'tiltmax', 90);
		var viewer = child(el, 'viewer');
		v.background = attrFlag(viewer, 'background', true);
		v.backgroundColor = cssColor(attr(viewer, 'backgroundcolor', '0xffffff'));
		v.scaling = attrNum(viewer, 'imagescaling', 1);
	}

	function readHotspots(cfg, el) {
		var labelEl = child(el, 'label');
		if (labelEl) {
			cfg.label = {
				enabled: attrFlag(labelEl, 'enabled', true),
				width: attrNum(labelEl, 'width', 180),
				height: attrNum(labelEl, 'height', 20),
				textColor: cssColor(attr(labelEl, 'textcolor', '0x000000'), attrNum(labelEl, 'textalpha', 1)),
				background: attrFlag(labelEl, 'background', true),
				backgroundColor: cssColor(attr(labelEl, 'backgroundcolor', '0xffffff'), attrNum(labelEl, 'backgroundalpha', 1)),
				border: attrFlag(labelEl, 'border', true),
				borderColor: cssColor(attr(labelEl, 'bordercolor', '0x000000'), attrNum(labelEl, 'borderalpha', 1)),
				borderRadius: attrNum(labelEl, 'borderradius', 1),
				wordWrap: attrFlag(labelEl, 'wordwrap', true)
			};
		}
		var ps = child(el, 'polystyle');
		if (ps) {
			cfg.polyStyle = {
				mode: attrNum(ps, 'mode', 0),
				backgroundColor: attr(ps, 'backgroundcolor', '0x0000ff'),
				backgroundAlpha: attrNum(ps, 'backgroundalpha', 0.25),
				borderColor: attr(ps, 'bordercolor', '0x0000ff'),
				borderAlpha: attrNum(ps, 'borderalpha', 1)
			};
		}
		var base = cfg.base;
		children(el, 'hotspot').forEach(function (h) {
			cfg.pointHotspots.push({
				id: attr(h, 'id', ''), skinid: attr(h, 'skinid', ''), reuse: attrNum(h, 'reuse', 0),
				title: attr(h, 'title', ''), description: attr(h, 'description', ''),
				url: attr(h, 'url', ''), target: attr(h, 'target', ''),
				customimage: h.hasAttribute('customimage') ? resolveUrl(base, attr(h, 'customimage', '')) : '',
				customimagewidth: attrNum(h, 'customimagewidth', 0), customimageheight: attrNum(h, 'customimageheight', 0),
				vector: attr(h, 'vector', ''),
				locations: children(h, 'location').map(function (l) {
					return { column: attrNum(l, 'column', 0), row: attrNum(l, 'row', 0), state: attrNum(l, 'state', 0),
						x: attrNum(l, 'x', 0), y: attrNum(l, 'y', 0) };
				}),
				props: readPropValues(h)
			});
		});
		children(el, 'polyhotspot').forEach(function (h) {
			cfg.polyHotspots.push({
				id: attr(h, 'id', ''), title: attr(h, 'title', ''), description: attr(h, 'description', ''),
				url: attr(h, 'url', ''), target: attr(h, 'target', ''), reuse: attrNum(h, 'reuse', 0),
				backgroundColor: attr(h, 'backgroundcolor', null), borderColor: attr(h, 'bordercolor', null),
				backgroundAlpha: attr(h, 'backgroundalpha', null), borderAlpha: attr(h, 'borderalpha', null),
				locations: children(h, 'polygon').map(function (p) {
					return { column: attrNum(p, 'column', 0), row: attrNum(p, 'row', 0), state: attrNum(p, 'state', 0),
						polygons: String(attr(p, 'vertices', '')).split('|').map(function (poly) {
							return poly.split(';').filter(function (s) { return s.indexOf(',') > 0; }).map(function (pt) {
								var xy = pt.split(',');
								return { x: num(xy[0], 0), y: num(xy[1], 0) };
							});
						}).filter(function (poly) { return poly.length >= 3; })
					};
				}),
				props: readPropValues(h)
			});
		});
	}

	function parseConfig(text, base) {
		var cfg = defaultConfig();
		cfg.base = base;
		var doc = new DOMParser().parseFromString(String(text).replace(/^\s+/, ''), 'text/xml');
		var root = doc.documentElement;
		if (!root || root.nodeName !== 'vrobject' || doc.getElementsByTagName('parsererror').length) {
			throw new Error('not a player configuration (root "vrobject" expected)');
		}
		children(root, 'customproperty').forEach(function (p) {
			var name = attr(p, 'variablename', '');
			if (name) cfg.customProperties[name] = {
				variableType: attrNum(p, 'variabletype', 1), propertyType: attrNum(p, 'propertytype', 0),
				defaultValue: attr(p, 'defaultvalue', '')
			};
		});
		readInput(cfg, child(root, 'input'), base);
		readControl(cfg.control, child(root, 'control'));
		readView(cfg.view, child(root, 'view'));
		var ar = child(root, 'autorotate');
		if (ar) {
			cfg.autorotate = { speed: attrNum(ar, 'speed', 1), start: attrFlag(ar, 'start', false), delay: attrNum(ar, 'delay', 0),
				pingpong: attrFlag(ar, 'pingpong', false), onlyOnce: attrFlag(ar, 'onlyonce', false) };
		}
		var ud = child(root, 'userdata');
		if (ud) {
			['title', 'description', 'author', 'datetime', 'copyright', 'source', 'comment'].forEach(function (k) {
				cfg.userdata[k] = attr(ud, k, '');
			});
			cfg.userdata.information = attr(ud, 'info', '');
			cfg.userdataProps = readPropValues(ud);
		}
		readHotspots(cfg, child(root, 'hotspots') || child(root, 'qthotspots'));
		var tr = child(root, 'translations');
		if (tr) {
			var json = child(tr, 'json');
			if (json && json.textContent.trim()) {
				try { cfg.translations = JSON.parse(json.textContent); }
				catch (e) { console.error('Rotavista: translations could not be read: ' + e.message); }
			}
			cfg.projectTranslations = children(tr, 'projecttranslation').map(function (p) {
				return { langCode: attr(p, 'langcode', ''), langName: attr(p, 'langname', '') };
			});
		}
		/* a start view outside the grid falls back to its edge */
		cfg.view.column = clamp(Math.round(cfg.view.column), 0, cfg.columns - 1);
		cfg.view.row = clamp(Math.round(cfg.view.row), 0, cfg.rows - 1);
		cfg.view.state = clamp(Math.round(cfg.view.state), 0, cfg.states - 1);
		return cfg;
	}

	/* ---------- image pyramid and tile cache ---------- */

	/* Describes which files make up one image at one level and where each sits. */
	function Pyramid(cfg) {
		this.cfg = cfg;
		this.levels = cfg.levels;
	}
	Pyramid.prototype.isTiled = function () { return this.cfg.tileSize > 0; };
	Pyramid.prototype.imageIndex = function (c, r, s) {
		var cfg = this.cfg;
		var alias = cfg.aliases[c + '.' + r + '.' + s + '.0'];
		if (alias) {
			var p = alias.split('.');
			c = num(p[0], c); r = num(p[1], r); s = num(p[2], s);
		}
		return { index: c + cfg.columns * (r + cfg.rows * s), c: c, r: r, s: s };
	};
	Pyramid.prototype.grid = function (level) {
		var L = this.levels[level];
		if (!this.isTiled()) return { cols: 1, rows: 1, size: Math.max(L.width, L.height, 1) };
		var t = this.cfg.tileSize;
		return { cols: Math.max(1, Math.ceil(L.width / t)), rows: Math.max(1, Math.ceil(L.height / t)), size: t };
	};
	Pyramid.prototype.tileUrl = function (img, level, x, y) {
		var cfg = this.cfg;
		if (!this.isTiled()) {
			return cfg.imagePath + '/img_' + img.s + '_' + img.r + '_' + img.c + '.' + cfg.fileExtension;
		}
		return expandTileUrl(cfg.tileUrl, { c: img.index, s: 'f', r: level, l: this.levels.length - 1 - level, x: x, y: y });
	};
	/* The level whose resolution suits a display width, sharper levels win within the bias. */
	Pyramid.prototype.chooseLevel = function (displayWidth) {
		var factor = Math.pow(2, -clamp(this.cfg.levelBias, 0, 1));
		for (var i = this.levels.length - 1; i > 0; i--) {
			if (this.levels[i].width >= displayWidth * factor) return i;
		}
		return 0;
	};

	/* Loads images with a bounded number of requests in flight and keeps them in an LRU cache. */
	function TileCache(maxBytes, maxActive, onChange) {
		this.entries = new Map();
		this.queue = [];
		this.active = 0;
		this.maxBytes = maxBytes;
		this.maxActive = maxActive;
		this.bytes = 0;
		this.clock = 0;
		this.onChange = onChange;
		this.generation = 0;
	}
	TileCache.prototype.get = function (url) {
		var e = this.entries.get(url);
		if (e) e.used = this.clock;
		return e && e.state === 'ready' ? e : null;
	};
	TileCache.prototype.has = function (url) { return this.entries.has(url); };
	TileCache.prototype.request = function (url, priority, pinned) {
		var e = this.entries.get(url);
		if (e) {
			e.used = this.clock;
			if (pinned) e.pinned = true;
			if (e.state === 'queued' && priority < e.priority) { e.priority = priority; this.sorted = false; }
			return;
		}
		e = { url: url, state: 'queued', priority: priority, pinned: !!pinned, used: this.clock, img: null, bytes: 0 };
		this.entries.set(url, e);
		this.queue.push(e);
		this.sorted = false;
	};
	/* Drops queued requests that the view no longer wants (a fast drag passes many images). */
	TileCache.prototype.dropQueued = function (keep) {
		var self = this;
		this.queue = this.queue.filter(function (e) {
			if (e.pinned || keep(e.url)) return true;
			self.entries.delete(e.url);
			return false;
		});
	};
	TileCache.prototype.pump = function () {
		if (!this.sorted) {
			this.queue.sort(function (a, b) { return a.priority - b.priority; });
			this.sorted = true;
		}
		var started = 0;
		while (this.active < this.maxActive && this.queue.length) {
			this.start(this.queue.shift());
			started++;
		}
		return started;
	};
	TileCache.prototype.start = function (e) {
		var self = this, gen = this.generation;
		e.state = 'loading';
		this.active++;
		var img = new Image();
		var done = function (ok) {
			if (gen !== self.generation) return;
			self.active--;
			if (self.entries.get(e.url) !== e) { self.onChange(); return; }
			if (ok) {
				e.state = 'ready';
				e.img = img;
				e.bytes = Math.max(1, img.naturalWidth * img.naturalHeight * 4);
				self.bytes += e.bytes;
				self.evict();
			} else {
				e.state = 'error';
			}
			self.onChange();
		};
		img.onload = function () {
			if (img.decode) img.decode().then(function () { done(true); }, function () { done(img.naturalWidth > 0); });
			else done(true);
		};
		img.onerror = function () { done(false); };
		img.src = e.url;
	};
	TileCache.prototype.evict = function () {
		if (this.bytes <= this.maxBytes) return;
		var ready = [];
		this.entries.forEach(function (e) { if (e.state === 'ready' && !e.pinned) ready.push(e); });
		ready.sort(function (a, b) { return a.used - b.used; });
		for (var i = 0; i < ready.length && this.bytes > this.maxBytes; i++) {
			if (ready[i].used >= this.clock) break;
			this.bytes -= ready[i].bytes;
			this.entries.delete(ready[i].url);
		}
	};
	TileCache.prototype.clear = function () {
		this.generation++;
		this.entries.clear();
		this.queue = [];
		this.active = 0;
		this.bytes = 0;
	};

	/* ---------- translations ---------- */

	function Translations() {
		this.table = {};
		this.languages = [];
		this.projectLanguage = '';
	}
	Translations.prototype.merge = function (obj) {
		if (!obj || typeof obj !== 'object') return;
		var langs = Array.isArray(obj.languages) ? obj.languages : [];
		var self = this;
		if (obj.projectLanguage) this.projectLanguage = obj.projectLanguage;
		langs.forEach(function (l) { if (self.languages.indexOf(l) < 0) self.languages.push(l); });
		var tr = obj.translations || {};
		Object.keys(tr).forEach(function (source) {
			var row = self.table[source] || (self.table[source] = {});
			(tr[source] || []).forEach(function (text, i) { if (text) row[langs[i]] = text; });
		});
	};
	/* "de-DE" finds "de" and "de" finds "de-CH" when no exact table exists. */
	Translations.prototype.resolve = function (code) {
		if (!code) return '';
		var c = String(code).toLowerCase(), main = c.split(/[-_]/)[0];
		var list = this.languages.concat(this.projectLanguage ? [this.projectLanguage] : []);
		for (var i = 0; i < list.length; i++) if (list[i].toLowerCase() === c) return list[i];
		for (i = 0; i < list.length; i++) if (list[i].toLowerCase() === main) return list[i];
		for (i = 0; i < list.length; i++) if (list[i].toLowerCase().split(/[-_]/)[0] === main) return list[i];
		return code;
	};
	Translations.prototype.lookup = function (text, lang) {
		var row = this.table[text];
		return row && row[lang] ? row[lang] : text;
	};

	/* ---------- environment ---------- */

	function detectOS() {
		var ua = navigator.userAgent || '';
		if (/iPad/.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 1)) return 6;
		if (/iPhone|iPod/.test(ua)) return 4;
		if (/Android/.test(ua)) return 5;
		if (/Windows/.test(ua)) return 1;
		if (/Mac OS X|Macintosh/.test(ua)) return 2;
		if (/Linux|X11/.test(ua)) return 3;
		return 0;
	}
	function detectBrowser() {
		var ua = navigator.userAgent || '';
		if (/OculusBrowser/.test(ua)) return 6;
		if (/Edg\//.test(ua)) return 4;
		if (/Trident|MSIE/.test(ua)) return 5;
		if (/Firefox\//.test(ua)) return 2;
		if (/Chrome\/|Chromium\/|CriOS\//.test(ua)) return 1;
		if (/Safari\//.test(ua)) return 3;
		return 0;
	}

	function installSkinStyle() {
		if (document.getElementById('rtv-player-style')) return;
		var style = document.createElement('style');
		style.id = 'rtv-player-style';
		style.textContent = '.rtv-skin{pointer-events:none}.rtv-skin>*,.rtv-permeable>*{pointer-events:auto}.rtv-skin .rtv-permeable{pointer-events:none}';
		(document.head || document.documentElement).appendChild(style);
	}

	var EASINGS = [
		function (t) { return 1 - Math.pow(1 - t, 3); },
		function (t) { return t < 0.5 ? 4 * t * t * t : 1 - Math.pow(-2 * t + 2, 3) / 2; },
		function (t) { var c = 1.70158; return 1 + (c + 1) * Math.pow(t - 1, 3) + c * Math.pow(t - 1, 2); },
		function (t) { return t; }
	];

	/* ---------- the player ---------- */

	function Player(containerId) {
		var player = this;
		var container = typeof containerId === 'string' ? document.getElementById(containerId) : containerId;
		if (!container) throw new Error('rotavistaPlayer: no element with id "' + containerId + '"');

		var cfg = defaultConfig();
		var pyramid = new Pyramid(cfg);
		var listeners = {};
		var variables = {};
		var translations = new Translations();
		var skinTranslations = [];
		var language = '';
		var media = {};
		var volumes = { _all: 1 };
		var polyVisibility = {};
		var polyColors = {};
		var hotspotViews = [];
		var polyViews = [];
		var configGeneration = 0;
		var pendingState = null;
		var configApplied = false;

		/* the view position: fractional column and row keep drags and rotation smooth */
		var pos = { fx: 0, fy: 0, state: 0, zoom: 1, cx: 0.5, cy: 0.5 };
		var lastReported = null;
		var viewMode = 0;
		var polygonMode = 0;
		var hasTouch = false;
		var lastActivity = now();
		var fullscreenFallback = false;
		var margins = { left: '0px', top: '0px', right: '0px', bottom: '0px' };
		var dirty = true;
		var lastDrawnImage = -1;
		var imagesReadyFired = false;
		var firstFrameShown = false;
		var tilesBusy = false;
		var animation = null;
		var inertia = null;
		var stepTimes = { pan: 0, tilt: 0 };
		var naturalAspect = 0;

		/* ---- DOM ---- */
		while (container.firstChild) container.removeChild(container.firstChild);
		var root = document.createElement('div');
		root.style.cssText = 'position:relative;width:100%;height:100%;overflow:hidden;touch-action:none;' +
			'user-select:none;-webkit-user-select:none;-webkit-tap-highlight-color:transparent;outline:none;';
		root.tabIndex = -1;
		var viewDiv = document.createElement('div');
		viewDiv.style.cssText = 'position:absolute;left:0;top:0;right:0;bottom:0;overflow:hidden;';
		var canvas = document.createElement('canvas');
		canvas.style.cssText = 'position:absolute;left:0;top:0;width:100%;height:100%;display:block;';
		var ctx = canvas.getContext('2d');
		var svgNS = 'http://www.w3.org/2000/svg';
		var polyLayer = document.createElementNS(svgNS, 'svg');
		polyLayer.setAttribute('style', 'position:absolute;left:0;top:0;width:100%;height:100%;overflow:visible;pointer-events:none;');
		var hotspotLayer = document.createElement('div');
		hotspotLayer.style.cssText = 'position:absolute;left:0;top:0;width:100%;height:100%;pointer-events:none;';
		var messageDiv = document.createElement('div');
		messageDiv.style.cssText = 'position:absolute;left:0;right:0;top:45%;text-align:center;font:14px sans-serif;color:#a00;display:none;';
		viewDiv.appendChild(canvas);
		viewDiv.appendChild(polyLayer);
		viewDiv.appendChild(hotspotLayer);
		viewDiv.appendChild(messageDiv);
		var divSkin = document.createElement('div');
		divSkin.className = 'rtv-skin';
		divSkin.style.cssText = 'position:absolute;left:0;top:0;width:100%;height:100%;';
		installSkinStyle();
		/* permeable skin containers let pointers through to the view and hotspots below */
		function markPermeable() {
			var all = divSkin.getElementsByTagName('*');
			for (var i = 0; i < all.length; i++) {
				if (all[i].wzPermeable === true) all[i].classList.add('rtv-permeable');
			}
		}
		if (window.MutationObserver) new MutationObserver(markPermeable).observe(divSkin, { childList: true, subtree: true });
		root.appendChild(viewDiv);
		root.appendChild(divSkin);
		container.appendChild(root);

		var cache = new TileCache(cfg.memMB * 1048576, cfg.queue, function () { dirty = true; });

		/* ---- public data members the skin reads or writes ---- */
		this.divSkin = divSkin;
		this.userdata = makeUserdata();
		this.hotspot = {};
		this.mouse = { x: 0, y: 0 };
		this.checkLoaded = [];
		this.transitionsDisabled = false;
		this.languageSet = false;
		var skinObj = null;
		Object.defineProperty(this, 'skinObj', {
			get: function () { return skinObj; },
			set: function (s) { skinObj = s; rebuildHotspots(); markPermeable(); },
			enumerable: true
		});

		/* ---- events ---- */
		function fire(name, args) {
			var list = listeners[name];
			if (!list) return;
			list.slice().forEach(function (fn) {
				try { if (args === undefined) fn(); else fn(args); }
				catch (e) { console.error('Rotavista: listener for "' + name + '" failed:', e); }
			});
		}
		this.addListener = function (name, fn) {
			if (typeof fn !== 'function') return;
			(listeners[name] || (listeners[name] = [])).push(fn);
		};
		this.removeEventListener = function (name, fn) {
			var list = listeners[name];
			if (!list) return;
			var i = list.indexOf(fn);
			if (i >= 0) list.splice(i, 1);
		};
		this.triggerEvent = function (name, args) { fire(name, args); };

		/* ---- variables and custom properties ---- */
		this.addVariable = function (name, type, value, options) {
			var opts = options || {};
			var v = { type: num(type, 0), value: coerce(type, value), ignoreInState: !!num(opts.ignoreInState, 0),
				customProperty: opts.customProperty || null };
			variables[name] = v;
			var def = cfg.customProperties[name];
			if (def && def.propertyType === 0 && cfg.userdataProps.hasOwnProperty(name)) v.value = coerce(v.type, cfg.userdataProps[name]);
		};
		function hotspotPropValue(hotspotId, name) {
			var def = cfg.customProperties[name];
			var hs = findHotspotData(hotspotId);
			if (hs && hs.props.hasOwnProperty(name)) return coerce(def ? def.variableType : 0, hs.props[name]);
			return def ? coerce(def.variableType, def.defaultValue) : '';
		}
		this.getVariableValue = function (name, hotspotId) {
			var def = cfg.customProperties[name];
			var v = variables[name];
			var isHotspotProp = (def && def.propertyType === 1) || (v && v.customProperty && num(v.customProperty.propertyType, 0) === 1);
			if (isHotspotProp && hotspotId !== undefined && hotspotId !== null && hotspotId !== '') return hotspotPropValue(hotspotId, name);
			if (v) return v.value;
			if (def) return coerce(def.variableType, def.propertyType === 0 && cfg.userdataProps.hasOwnProperty(name) ? cfg.userdataProps[name] : def.defaultValue);
			return undefined;
		};
		this.setVariableValue = function (name, value) {
			var v = variables[name];
			if (!v) v = variables[name] = { type: typeof value === 'number' ? 1 : (typeof value === 'boolean' ? 2 : 0), value: undefined, ignoreInState: false };
			var nv = coerce(v.type, value);
			if (nv === v.value) return;
			v.value = nv;
			fire('varchanged_' + name);
		};
		this.getCustomPropertyDefaultValue = function (name) {
			var def = cfg.customProperties[name];
			return def ? coerce(def.variableType, def.defaultValue) : '';
		};
		this.getHotspotPropValue = function (nodeId, hotspotId, name) { return hotspotPropValue(hotspotId, name); };
		this.setHotspotPropValue = function (nodeId, hotspotId, name, value) {
			var hs = findHotspotData(hotspotId);
			if (!hs) return;
			var nv = String(value);
			if (hs.props[name] === nv) return;
			hs.props[name] = nv;
			fire('varchanged_' + name);
		};
		this.getNodeUserdataPropValue = function (nodeId, name) {
			var def = cfg.customProperties[name];
			if (cfg.userdataProps.hasOwnProperty(name)) return coerce(def ? def.variableType : 0, cfg.userdataProps[name]);
			return def ? coerce(def.variableType, def.defaultValue) : '';
		};

		/* ---- translations ---- */
		function rebuildTranslations() {
			translations = new Translations();
			translations.merge(cfg.translations);
			skinTranslations.forEach(function (t) { translations.merge(t); });
		}
		this._ = function (text, params) {
			if (typeof text !== 'string') return text;
			var out = translations.lookup(text, player.getLanguage());
			if (params && params.length) {
				for (var i = params.length; i >= 1; i--) out = out.split('%' + i).join(String(params[i - 1]));
			}
			return out;
		};
		this.addTranslations = function (obj) {
			skinTranslations.push(obj);
			translations.merge(obj);
		};
		this.setLanguage = function (code) {
			language = code ? String(code) : '';
			player.languageSet = true;
			fire('languagechanged');
		};
		this.getLanguage = function () {
			return translations.resolve(language || translations.projectLanguage);
		};
		this.getProjectTranslations = function () { return cfg.projectTranslations.slice(); };

		/* ---- geometry ---- */
		function viewSize() {
			return { width: viewDiv.clientWidth || 0, height: viewDiv.clientHeight || 0 };
		}
		function fullSize() {
			var L = pyramid.levels[0];
			var w = L && L.width ? L.width : (cfg.windowWidth || 0);
			var h = L && L.height ? L.height : 0;
			if (!h && w) h = naturalAspect ? w * naturalAspect : (cfg.windowHeight ? cfg.windowHeight * w / (cfg.windowWidth || w) : w * 0.75);
			return { width: w, height: h };
		}
		/* CSS pixels per full-resolution image pixel at zoom 1 */
		function baseScale() {
			var img = fullSize(), vs = viewSize();
			if (!img.width || !img.height || !vs.width || !vs.height) return 0;
			var sx = vs.width / img.width, sy = vs.height / img.height;
			switch (cfg.view.scaling) {
				case 0: return cfg.windowWidth ? cfg.windowWidth / img.width : 1;
				case 2: return Math.max(sx, sy);
				case 3: return sx;
				case 4: return sy;
				default: return Math.min(sx, sy);
			}
		}
		function zoomLimits() {
			var v = cfg.view, max = v.zoomMax || 1;
			if (v.zoomMaxPixel) {
				var bs = baseScale();
				max = bs > 0 ? v.zoomMaxPixel / bs : 1;
			}
			return { min: Math.min(v.zoomMin, 1), max: Math.max(max, v.zoomMin, 1) };
		}
		/* where the image lies in the view, in CSS pixels */
		function imageRect() {
			var img = fullSize(), vs = viewSize(), s = baseScale() * pos.zoom;
			var w = img.width * s, h = img.height * s;
			clampCentre(w, h, vs);
			return { x: vs.width / 2 - pos.cx * w, y: vs.height / 2 - pos.cy * h, width: w, height: h };
		}
		function clampCentre(w, h, vs) {
			pos.cx = w <= vs.width ? 0.5 : clamp(pos.cx, vs.width / 2 / w, 1 - vs.width / 2 / w);
			pos.cy = h <= vs.height ? 0.5 : clamp(pos.cy, vs.height / 2 / h, 1 - vs.height / 2 / h);
		}

		/* ---- grid position ---- */
		function column() { return cfg.control.wrapX ? mod(Math.round(pos.fx), cfg.columns) : clamp(Math.round(pos.fx), 0, cfg.columns - 1); }
		function row() { return cfg.control.wrapY ? mod(Math.round(pos.fy), cfg.rows) : clamp(Math.round(pos.fy), 0, cfg.rows - 1); }
		function limitPosition() {
			if (!cfg.control.wrapX) pos.fx = clamp(pos.fx, 0, cfg.columns - 1);
			else if (Math.abs(pos.fx) > cfg.columns * 1000) pos.fx = mod(pos.fx, cfg.columns);
			if (!cfg.control.wrapY) pos.fy = clamp(pos.fy, 0, cfg.rows - 1);
			pos.state = clamp(Math.round(pos.state), 0, cfg.states - 1);
			var lim = zoomLimits();
			pos.zoom = clamp(pos.zoom, lim.min, lim.max);
			dirty = true;
		}
		function currentImage() { return pyramid.imageIndex(column(), row(), pos.state); }

		function touchActivity() { lastActivity = now(); }
		function userInput() {
			touchActivity();
			animation = null;
			autorotate.interrupt();
		}

		/* ---- animation towards a target view ---- */
		function speedToDuration(speed) {
			var s = num(speed, 0);
			return s <= 0 ? 0 : clamp(2000 / s, 50, 10000);
		}
		function animateTo(target, duration, curve) {
			inertia = null;
			if (!duration) {
				Object.keys(target).forEach(function (k) { pos[k] = target[k]; });
				animation = null;
				limitPosition();
				return;
			}
			var from = {};
			Object.keys(target).forEach(function (k) { from[k] = pos[k]; });
			/* take the short way round when the columns wrap */
			if (target.fx !== undefined && cfg.control.wrapX) {
				var d = mod(target.fx - from.fx, cfg.columns);
				if (d > cfg.columns / 2) d -= cfg.columns;
				target.fx = from.fx + d;
			}
			animation = { from: from, to: target, start: now(), duration: duration, ease: EASINGS[clamp(num(curve, 0), 0, 3)] || EASINGS[0] };
		}
		function stepAnimation(t) {
			if (!animation) return;
			var k = clamp((t - animation.start) / animation.duration, 0, 1), e = animation.ease(k);
			Object.keys(animation.to).forEach(function (key) {
				pos[key] = animation.from[key] + (animation.to[key] - animation.from[key]) * e;
			});
			if (k >= 1) {
				if (animation.to.fx !== undefined) pos.fx = Math.round(pos.fx);
				if (animation.to.fy !== undefined) pos.fy = Math.round(pos.fy);
				animation = null;
			}
			limitPosition();
		}

		/* ---- automatic rotation ---- */
		var autorotate = {
			active: false, paused: false, interrupted: false, direction: 1, travelled: 0,
			speed: 1, delay: 0, onlyOnce: false, pingpong: false,
			set: function (on) {
				on = !!on;
				if (on === this.active) return;
				this.active = on;
				this.interrupted = false;
				this.travelled = 0;
				fire('autorotatechanged');
			},
			interrupt: function () {
				if (this.active) this.interrupted = true;
			},
			/* columns per millisecond: speed is degrees per frame at 60 frames a second */
			columnsPerMs: function () {
				var range = Math.abs(cfg.view.panMax - cfg.view.panMin) || 360;
				return this.speed * 0.06 / (range / cfg.columns);
			},
			step: function (dt) {
				/* wait for the first picture, turning blank frames helps nobody */
				if (!this.active || this.paused || dragging || animation || !firstFrameShown) return;
				if (this.interrupted) {
					if (this.delay > 0 && now() - lastActivity >= this.delay * 1000) this.interrupted = false;
					else return;
				}
				var d = this.columnsPerMs() * dt * this.direction;
				pos.fx += d;
				this.travelled += Math.abs(d);
				var last = cfg.columns - 1;
				if (this.pingpong || !cfg.control.wrapX) {
					if (pos.fx > last || pos.fx < 0) {
						if (!this.pingpong) { pos.fx = clamp(pos.fx, 0, last); this.set(false); }
						else { pos.fx = clamp(pos.fx, 0, last); this.direction = -this.direction; }
					}
				}
				if (this.onlyOnce && this.travelled >= cfg.columns) {
					pos.fx = Math.round(pos.fx);
					this.set(false);
				}
				limitPosition();
			}
		};

		/* ---- pointer input ---- */
		var pointers = new Map();
		var dragging = false;
		var drag = null;
		/* pointers on skin elements belong to the skin, those on hotspots to the hotspot */
		function reachesView(target) {
			if (!target || target === divSkin || !root.contains(target)) return true;
			if (menu && menu.contains(target)) return false;
			if (divSkin.contains(target)) return target.wzPermeable === true;
			for (var n = target; n && n !== root; n = n.parentNode) if (n.parentNode === hotspotLayer) return false;
			return true;
		}
		function localPoint(e) {
			var r = root.getBoundingClientRect();
			return { x: e.clientX - r.left, y: e.clientY - r.top };
		}
		function pxPerColumn() {
			var vs = viewSize();
			return Math.max(2, vs.width / cfg.columns) * 10 / cfg.control.sensitivity;
		}
		function pxPerRow() {
			var vs = viewSize();
			return Math.max(2, Math.min(vs.height / cfg.rows, 120)) * 10 / cfg.control.sensitivity;
		}
		function movesImage() {
			return viewMode === 1 || (cfg.control.autoMove && pos.zoom > 1.001);
		}
		function applyDrag(dx, dy) {
			var c = cfg.control;
			if (c.swapXY) { var t = dx; dx = dy; dy = t; }
			if (movesImage()) {
				var r = imageRect();
				if (r.width > 0) { pos.cx -= dx / r.width; pos.cy -= dy / r.height; }
				return { vx: 0, vy: 0 };
			}
			var colDelta = (c.revX ? -dx : dx) / pxPerColumn();
			var rowDelta = (c.revY ? -dy : dy) / pxPerRow();
			pos.fx += colDelta;
			pos.fy += rowDelta;
			return { vx: colDelta, vy: rowDelta };
		}
		function onPointerDown(e) {
			if (!reachesView(e.target)) return;
			if (e.pointerType === 'touch' && !hasTouch) { hasTouch = true; fire('hastouch'); }
			pointers.set(e.pointerId, localPoint(e));
			userInput();
			inertia = null;
			fire('playerdown');
			if (cfg.control.lockedMouse) return;
			if (pointers.size === 2) {
				if (!drag) return;
				var p = Array.from(pointers.values());
				drag.pinch = { dist: Math.hypot(p[0].x - p[1].x, p[0].y - p[1].y), zoom: pos.zoom };
				return;
			}
			dragging = true;
			var pt = pointers.get(e.pointerId);
			drag = { start: pt, last: pt, moved: 0, samples: [], pinch: null, captured: false, id: e.pointerId };
			if (cfg.control.controller === 3) absoluteMove(pt);
			if (e.pointerType === 'mouse') e.preventDefault();
		}
		function absoluteMove(pt) {
			var vs = viewSize();
			if (!vs.width) return;
			var fx = clamp(pt.x / vs.width, 0, 0.9999) * cfg.columns;
			var fy = clamp(pt.y / vs.height, 0, 0.9999) * cfg.rows;
			pos.fx = cfg.control.revX ? cfg.columns - 1 - Math.floor(fx) : Math.floor(fx);
			if (cfg.rows > 1) pos.fy = cfg.control.revY ? cfg.rows - 1 - Math.floor(fy) : Math.floor(fy);
			limitPosition();
		}
		function onPointerMove(e) {
			var pt = localPoint(e);
			player.mouse = { x: pt.x, y: pt.y };
			if (!pointers.has(e.pointerId)) return;
			pointers.set(e.pointerId, pt);
			touchActivity();
			if (!drag || cfg.control.lockedMouse) return;
			if (drag.pinch && pointers.size >= 2) {
				var p = Array.from(pointers.values());
				var dist = Math.hypot(p[0].x - p[1].x, p[0].y - p[1].y);
				if (drag.pinch.dist > 0) zoomAround(drag.pinch.zoom * dist / drag.pinch.dist, (p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2);
				drag.moved = CLICK_SLOP_PX + 1;
				return;
			}
			if (e.pointerId !== drag.id) return;
			drag.moved = Math.max(drag.moved, Math.hypot(pt.x - drag.start.x, pt.y - drag.start.y));
			/* captured only once it is a drag, so clicks still reach hotspots and polygons */
			if (drag.moved > CLICK_SLOP_PX && !drag.captured) {
				drag.captured = true;
				try { root.setPointerCapture(e.pointerId); } catch (err) { /* pointer already gone */ }
			}
			if (cfg.control.controller === 3) { absoluteMove(pt); return; }
			if (cfg.control.controller === 2) { drag.last = pt; return; }
			var v = applyDrag(pt.x - drag.last.x, pt.y - drag.last.y);
			drag.last = pt;
			var t = now();
			drag.samples.push({ t: t, vx: v.vx, vy: v.vy });
			while (drag.samples.length && t - drag.samples[0].t > 100) drag.samples.shift();
			limitPosition();
		}
		function onPointerUp(e) {
			if (!pointers.has(e.pointerId)) return;
			pointers.delete(e.pointerId);
			fire('playerup');
			if (!drag) return;
			if (drag.pinch) {
				if (pointers.size < 2) drag.pinch = null;
				if (pointers.size) return;
			}
			if (pointers.size) return;
			var wasClick = drag.moved <= CLICK_SLOP_PX;
			if (!wasClick && cfg.control.mass && cfg.control.controller === 1 && drag.samples.length > 1) {
				var first = drag.samples[0], span = Math.max(16, now() - first.t);
				var vx = 0, vy = 0;
				drag.samples.forEach(function (s) { vx += s.vx; vy += s.vy; });
				if (now() - drag.samples[drag.samples.length - 1].t < 60) inertia = { vx: vx / span, vy: vy / span };
			}
			dragging = false;
			drag = null;
			if (!inertia) snapToGrid();
			if (wasClick) fire('playerclick');
		}
		function snapToGrid() {
			if (Math.abs(pos.fx - Math.round(pos.fx)) > 1e-6 || Math.abs(pos.fy - Math.round(pos.fy)) > 1e-6) {
				animateTo({ fx: Math.round(pos.fx), fy: Math.round(pos.fy) }, 120, 0);
			}
		}
		function stepInertia(dt) {
			if (drag && cfg.control.controller === 2 && !drag.pinch) {
				var dx = drag.last.x - drag.start.x, dy = drag.last.y - drag.start.y;
				applyDrag(dx * dt / 250, dy * dt / 250);
				limitPosition();
				return;
			}
			if (!inertia) return;
			pos.fx += inertia.vx * dt;
			pos.fy += inertia.vy * dt;
			var decay = Math.pow(0.997, dt);
			inertia.vx *= decay;
			inertia.vy *= decay;
			if (!cfg.control.wrapY && (pos.fy <= 0 || pos.fy >= cfg.rows - 1)) inertia.vy = 0;
			if (!cfg.control.wrapX && (pos.fx <= 0 || pos.fx >= cfg.columns - 1)) inertia.vx = 0;
			if (Math.abs(inertia.vx) < 0.0008 && Math.abs(inertia.vy) < 0.0008) {
				inertia = null;
				snapToGrid();
			}
			limitPosition();
		}
		function zoomAround(newZoom, x, y) {
			var before = imageRect();
			var lim = zoomLimits();
			newZoom = clamp(newZoom, lim.min, lim.max);
			if (before.width > 0) {
				var vr = viewDiv.getBoundingClientRect(), rr = root.getBoundingClientRect();
				var lx = x - (vr.left - rr.left), ly = y - (vr.top - rr.top);
				var ix = (lx - before.x) / before.width, iy = (ly - before.y) / before.height;
				var vs = viewSize(), s = newZoom / pos.zoom;
				var w = before.width * s, h = before.height * s;
				pos.cx = (vs.width / 2 - lx) / w + ix;
				pos.cy = (vs.height / 2 - ly) / h + iy;
			}
			pos.zoom = newZoom;
			limitPosition();
		}
		function onWheel(e) {
			if (!reachesView(e.target)) return;
			var canZoom = player.getHasZoom() && !cfg.control.lockedWheel;
			if (cfg.control.trapWheel || canZoom) e.preventDefault();
			if (!canZoom) return;
			userInput();
			var dy = e.deltaMode === 1 ? e.deltaY * 16 : (e.deltaMode === 2 ? e.deltaY * 400 : e.deltaY);
			if (cfg.control.invertWheel) dy = -dy;
			var p = localPoint(e);
			zoomAround(pos.zoom * Math.exp(-dy * 0.002 * clamp(cfg.control.speedWheel || 1, 0.01, 100)), p.x, p.y);
		}
		function onKeyDown(e) {
			if (cfg.control.lockedKeyboard || e.defaultPrevented || e.ctrlKey || e.metaKey || e.altKey) return;
			var t = e.target;
			if (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.nodeName))) return;
			if (!root.isConnected) return;
			var handled = true;
			switch (e.key) {
				case 'ArrowLeft': stepColumns(-1); break;
				case 'ArrowRight': stepColumns(1); break;
				case 'ArrowUp': stepRows(-1); break;
				case 'ArrowDown': stepRows(1); break;
				case '+': case '=': zoomBy(1.25); break;
				case '-': case '_': zoomBy(0.8); break;
				case 'Home': player.setDefaultView(); break;
				default: handled = false;
			}
			if (handled) e.preventDefault();
		}
		function stepColumns(n) {
			userInput();
			var target = Math.round(pos.fx) + (cfg.control.revX ? -n : n);
			animateTo({ fx: target }, 0);
		}
		function stepRows(n) {
			userInput();
			animateTo({ fy: Math.round(pos.fy) + (cfg.control.revY ? -n : n) }, 0);
		}
		function zoomBy(factor) {
			userInput();
			var vr = viewDiv.getBoundingClientRect(), rr = root.getBoundingClientRect();
			zoomAround(pos.zoom * factor, vr.left - rr.left + vr.width / 2, vr.top - rr.top + vr.height / 2);
		}
		function onDblClick(e) {
			if (!reachesView(e.target)) return;
			fire('playerdblclick');
			if (cfg.control.dblClickFullscreen) player.toggleFullscreen();
		}

		/* context menu with the configured entries */
		var menu = null;
		function closeMenu() { if (menu && menu.parentNode) menu.parentNode.removeChild(menu); menu = null; }
		function onContextMenu(e) {
			closeMenu();
			if (!reachesView(e.target)) return;
			var c = cfg.control, items = [];
			if (c.contextFullscreen) items.push({ text: 'Fullscreen', action: function () { player.toggleFullscreen(); } });
			c.menuLinks.forEach(function (m) { items.push({ text: m.text || m.url, action: function () { player.openUrl(m.url, '_blank'); } }); });
			if (!c.hideAbout) items.push({ text: 'Created with Rotavista', action: function () {} });
			if (!items.length) return;
			e.preventDefault();
			var p = localPoint(e);
			menu = document.createElement('div');
			menu.style.cssText = 'position:absolute;z-index:10;min-width:160px;background:#fff;color:#222;border:1px solid #999;' +
				'box-shadow:0 2px 8px rgba(0,0,0,.3);font:13px sans-serif;padding:4px 0;left:' + p.x + 'px;top:' + p.y + 'px;';
			items.forEach(function (it) {
				var d = document.createElement('div');
				d.textContent = it.text;
				d.style.cssText = 'padding:4px 14px;cursor:pointer;white-space:nowrap;';
				d.onmouseenter = function () { d.style.background = '#ddd'; };
				d.onmouseleave = function () { d.style.background = ''; };
				d.onclick = function (ev) { ev.stopPropagation(); closeMenu(); it.action(); };
				menu.appendChild(d);
			});
			root.appendChild(menu);
		}

		root.addEventListener('pointerdown', onPointerDown);
		root.addEventListener('pointermove', onPointerMove);
		root.addEventListener('pointerup', onPointerUp);
		root.addEventListener('pointercancel', onPointerUp);
		/* a press that ends outside the player before it became a drag */
		window.addEventListener('pointerup', onPointerUp);
		window.addEventListener('pointercancel', onPointerUp);
		root.addEventListener('wheel', onWheel, { passive: false });
		root.addEventListener('dblclick', onDblClick);
		root.addEventListener('contextmenu', onContextMenu);
		document.addEventListener('pointerdown', function (e) { if (menu && !menu.contains(e.target)) closeMenu(); });
		document.addEventListener('keydown', onKeyDown);

		/* ---- drawing ---- */
		function tileDestination(r, L, x, y, grid, dpr) {
			var t = grid.size;
			var x0 = x * t, y0 = y * t;
			var x1 = Math.min(L.width, x0 + t), y1 = Math.min(L.height, y0 + t);
			/* rounded edges shared by neighbours leave no seams */
			var sx = r.width / L.width, sy = r.height / L.height;
			var dx0 = Math.round((r.x + x0 * sx) * dpr), dy0 = Math.round((r.y + y0 * sy) * dpr);
			var dx1 = Math.round((r.x + x1 * sx) * dpr), dy1 = Math.round((r.y + y1 * sy) * dpr);
			return { x: dx0, y: dy0, w: dx1 - dx0, h: dy1 - dy0, cw: x1 - x0, ch: y1 - y0 };
		}
		function visibleTiles(r, level, vs) {
			var L = pyramid.levels[level], g = pyramid.grid(level);
			if (!L.width || !L.height || r.width <= 0) return { x0: 0, y0: 0, x1: 0, y1: 0, grid: g };
			var sx = L.width / r.width, sy = L.height / r.height;
			var lx0 = clamp((0 - r.x) * sx, 0, L.width), lx1 = clamp((vs.width - r.x) * sx, 0, L.width);
			var ly0 = clamp((0 - r.y) * sy, 0, L.height), ly1 = clamp((vs.height - r.y) * sy, 0, L.height);
			return {
				x0: Math.floor(lx0 / g.size), x1: Math.min(g.cols - 1, Math.floor(Math.max(lx1 - 0.001, 0) / g.size)),
				y0: Math.floor(ly0 / g.size), y1: Math.min(g.rows - 1, Math.floor(Math.max(ly1 - 0.001, 0) / g.size)),
				grid: g
			};
		}
		function forTiles(range, fn) {
			for (var y = range.y0; y <= range.y1; y++) for (var x = range.x0; x <= range.x1; x++) fn(x, y);
		}
		/* single images carry their size; the first one tells it when the XML does not */
		function learnSize(entry) {
			var L = pyramid.levels[0];
			if (pyramid.isTiled() || !L) return;
			if (!L.width) L.width = entry.img.naturalWidth;
			if (!L.height) L.height = entry.img.naturalHeight;
			if (!naturalAspect && entry.img.naturalWidth) naturalAspect = entry.img.naturalHeight / entry.img.naturalWidth;
		}
		function drawLevel(img, level, r, vs, dpr) {
			var L = pyramid.levels[level], range = visibleTiles(r, level, vs), o = cfg.overlap, drawn = 0;
			forTiles(range, function (x, y) {
				var e = cache.get(pyramid.tileUrl(img, level, x, y));
				if (!e) return;
				var d = tileDestination(r, L, x, y, range.grid, dpr);
				var nw = e.img.naturalWidth, nh = e.img.naturalHeight;
				if (nw >= d.cw + 2 * o && nh >= d.ch + 2 * o) ctx.drawImage(e.img, o, o, d.cw, d.ch, d.x, d.y, d.w, d.h);
				else ctx.drawImage(e.img, 0, 0, nw, nh, d.x, d.y, d.w, d.h);
				drawn++;
			});
			return drawn;
		}
		function levelComplete(img, level, r, vs) {
			var range = visibleTiles(r, level, vs), complete = true;
			forTiles(range, function (x, y) { if (!cache.get(pyramid.tileUrl(img, level, x, y))) complete = false; });
			return complete;
		}
		function requestView(img, level, r, vs) {
			var range = visibleTiles(r, level, vs), wanted = {};
			var cxT = (range.x0 + range.x1) / 2, cyT = (range.y0 + range.y1) / 2;
			forTiles(range, function (x, y) {
				var url = pyramid.tileUrl(img, level, x, y);
				wanted[url] = true;
				cache.request(url, Math.abs(x - cxT) + Math.abs(y - cyT), false);
			});
			return wanted;
		}
		function ensureCanvasSize(vs, dpr) {
			var w = Math.max(1, Math.round(vs.width * dpr)), h = Math.max(1, Math.round(vs.height * dpr));
			if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; lastDrawnImage = -1; }
		}
		var lastWanted = null;
		function render() {
			var vs = viewSize(), dpr = window.devicePixelRatio || 1;
			ensureCanvasSize(vs, dpr);
			cache.clock++;
			if (!cfg.hasImages || !pyramid.levels.length) {
				ctx.clearRect(0, 0, canvas.width, canvas.height);
				updateHotspots(null);
				return;
			}
			var img = currentImage();
			if (!pyramid.isTiled()) {
				var whole = cache.get(pyramid.tileUrl(img, 0, 0, 0));
				if (whole) learnSize(whole);
			}
			var r = imageRect();
			if (!(r.width > 0) || !pyramid.levels[0].width) {
				/* size still unknown: fetch the image that tells it */
				cache.request(pyramid.tileUrl(img, 0, 0, 0), 0, true);
				cache.pump();
				return;
			}
			var level = pyramid.chooseLevel(r.width * dpr);
			var wanted = requestView(img, level, r, vs);
			var key = img.index + '/' + level;
			if (lastWanted && lastWanted.key !== key) cache.dropQueued(function (url) { return wanted[url]; });
			lastWanted = { key: key };
			var complete = levelComplete(img, level, r, vs);
			var smallest = pyramid.levels.length - 1, anything = false;
			for (var l = complete ? level : smallest; l >= level; l--) {
				if (!complete && !anyTile(img, l, r, vs)) continue;
				if (!anything) { ctx.clearRect(0, 0, canvas.width, canvas.height); anything = true; }
				drawLevel(img, l, r, vs, dpr);
			}
			if (!anything && lastDrawnImage !== img.index) {
				/* keep the previous picture until this one has something to show */
			} else if (!anything) {
				ctx.clearRect(0, 0, canvas.width, canvas.height);
			}
			if (anything) lastDrawnImage = img.index;
			updateHotspots(r);
			if (complete) {
				if (!imagesReadyFired) { imagesReadyFired = true; firstFrameShown = true; fire('imagesready'); startPreload(); }
			} else {
				imagesReadyFired = false;
			}
			currentComplete = complete;
		}
		var currentComplete = false;
		function anyTile(img, level, r, vs) {
			var range = visibleTiles(r, level, vs), found = false;
			forTiles(range, function (x, y) { if (!found && cache.get(pyramid.tileUrl(img, level, x, y))) found = true; });
			return found;
		}
		/* the smallest level of every image, so turning never shows an empty view */
		var preloadStarted = false;
		function startPreload() {
			if (preloadStarted || !cfg.hasImages) return;
			preloadStarted = true;
			var level = pyramid.levels.length - 1;
			if (!pyramid.levels[level].preload && pyramid.isTiled()) return;
			var here = currentImage(), list = [];
			for (var s = 0; s < cfg.states; s++) for (var r = 0; r < cfg.rows; r++) for (var c = 0; c < cfg.columns; c++) {
				var dc = Math.abs(c - here.c);
				if (cfg.control.wrapX) dc = Math.min(dc, cfg.columns - dc);
				var near = dc <= 2 && Math.abs(r - here.r) <= 1 && s === here.s;
				if (!cfg.preloadAll && !near) continue;
				list.push({ img: pyramid.imageIndex(c, r, s), prio: 1000 + dc + 100 * Math.abs(r - here.r) + 1000 * Math.abs(s - here.s) });
			}
			list.forEach(function (it) {
				var g = pyramid.grid(level);
				for (var y = 0; y < g.rows; y++) for (var x = 0; x < g.cols; x++) {
					cache.request(pyramid.tileUrl(it.img, level, x, y), it.prio, true);
				}
			});
		}

		/* ---- hotspots ---- */
		/* reused dimensions are written as 0, so they must match any image */
		function placementApplies(loc, c, r, s, reuse) {
			return (loc.column === c || (reuse & 1) !== 0) && (loc.row === r || (reuse & 2) !== 0) && (loc.state === s || (reuse & 4) !== 0);
		}
		function findPlacement(h, img) {
			for (var i = 0; i < h.locations.length; i++) {
				if (placementApplies(h.locations[i], img.c, img.r, img.s, h.reuse)) return h.locations[i];
			}
			return null;
		}
		function makeHotspotObject(h) {
			return {
				id: h.id, skinid: h.skinid, url: h.url, target: h.target, title: h.title, description: h.description,
				customimage: h.customimage, customimagewidth: h.customimagewidth, customimageheight: h.customimageheight,
				use3D: false, distance3D: 0, pan: 0, tilt: 0, distance: 0, pxp: 0, pyp: 0
			};
		}
		function findHotspotData(id) {
			var all = cfg.pointHotspots.concat(cfg.polyHotspots);
			for (var i = 0; i < all.length; i++) if (all[i].id === String(id)) return all[i];
			return null;
		}
		function findHotspotObject(id) {
			for (var i = 0; i < hotspotViews.length; i++) if (hotspotViews[i].obj.id === String(id)) return hotspotViews[i].obj;
			for (i = 0; i < polyViews.length; i++) if (polyViews[i].obj.id === String(id)) return polyViews[i].obj;
			return null;
		}
		function proxyEvents(el, obj) {
			var args = function () { return { id: obj.id, url: obj.url }; };
			el.addEventListener('click', function (e) { e.stopPropagation(); fire('hsproxyclick', args()); if (obj.url) player.openUrl(obj.url, obj.target); });
			el.addEventListener('dblclick', function (e) { e.stopPropagation(); fire('hsproxydblclick', args()); });
			el.addEventListener('pointerenter', function () { player.setActiveHotspot(obj); fire('hsproxyover', args()); });
			el.addEventListener('pointerleave', function () { if (player.hotspot === obj) player.setActiveHotspot(null); fire('hsproxyout', args()); });
		}
		function defaultMarker(obj) {
			var el = document.createElement('div');
			var L = cfg.label;
			el.style.cssText = 'position:absolute;left:-12px;top:-12px;width:24px;height:24px;pointer-events:auto;cursor:pointer;';
			el.setAttribute('data-rtv-hotspot', '');
			el.setAttribute('data-id', obj.id);
			var dot = document.createElement('div');
			if (obj.customimage) {
				var w = obj.customimagewidth || 32, h = obj.customimageheight || 32;
				dot.style.cssText = 'position:absolute;left:' + (12 - w / 2) + 'px;top:' + (12 - h / 2) + 'px;width:' + w + 'px;height:' + h + 'px;' +
					'background:url("' + encodeURI(obj.customimage) + '") center/contain no-repeat;';
			} else {
				dot.style.cssText = 'position:absolute;left:4px;top:4px;width:12px;height:12px;border-radius:50%;' +
					'border:2px solid #fff;background:rgba(0,120,255,.85);box-shadow:0 0 4px rgba(0,0,0,.6);';
			}
			el.appendChild(dot);
			if (L.enabled && obj.title) {
				var label = document.createElement('div');
				label.textContent = obj.title;
				label.style.cssText = 'position:absolute;top:28px;left:' + (12 - L.width / 2) + 'px;width:' + L.width + 'px;' +
					(L.height ? 'height:' + L.height + 'px;' : '') + 'font:12px sans-serif;text-align:center;box-sizing:border-box;padding:2px 4px;' +
					'color:' + L.textColor + ';background:' + (L.background ? L.backgroundColor : 'transparent') + ';' +
					'border:' + (L.border ? '1px solid ' + L.borderColor : 'none') + ';border-radius:' + L.borderRadius + 'px;' +
					'white-space:' + (L.wordWrap ? 'normal' : 'nowrap') + ';overflow:hidden;visibility:hidden;';
				el.appendChild(label);
				el.addEventListener('pointerenter', function () { label.style.visibility = 'inherit'; });
				el.addEventListener('pointerleave', function () { label.style.visibility = 'hidden'; });
			}
			proxyEvents(el, obj);
			return el;
		}
		function clearHotspots() {
			hotspotViews.forEach(function (v) { if (v.wrap.parentNode) v.wrap.parentNode.removeChild(v.wrap); });
			polyViews.forEach(function (v) { if (v.group.parentNode) v.group.parentNode.removeChild(v.group); });
			hotspotViews = [];
			polyViews = [];
		}
		function rebuildHotspots() {
			clearHotspots();
			cfg.pointHotspots.forEach(function (h) {
				var obj = makeHotspotObject(h);
				var wrap = document.createElement('div');
				wrap.style.cssText = 'position:absolute;left:0;top:0;width:0;height:0;visibility:hidden;';
				var content = null;
				if (skinObj && typeof skinObj.addSkinHotspot === 'function') {
					try {
						var inst = skinObj.addSkinHotspot(obj);
						if (inst && inst.__div) {
							content = inst.__div;
							content.style.pointerEvents = content.style.pointerEvents || 'auto';
						}
					} catch (e) { console.error('Rotavista: skin hotspot "' + h.id + '" failed:', e); }
				}
				wrap.appendChild(content || defaultMarker(obj));
				hotspotLayer.appendChild(wrap);
				hotspotViews.push({ data: h, obj: obj, wrap: wrap, shown: null });
			});
			cfg.polyHotspots.forEach(function (h) {
				var obj = makeHotspotObject(h);
				var group = document.createElementNS(svgNS, 'g');
				group.setAttribute('data-id', h.id);
				polyLayer.appendChild(group);
				var view = { data: h, obj: obj, group: group, shapes: [], hover: false };
				group.addEventListener('pointerenter', function () { view.hover = true; dirty = true; });
				group.addEventListener('pointerleave', function () { view.hover = false; dirty = true; });
				proxyEvents(group, obj);
				polyViews.push(view);
			});
			dirty = true;
		}
		function polyColorsFor(view) {
			var h = view.data, ps = cfg.polyStyle, own = polyColors[h.id] || {};
			return {
				fill: cssColor(own.bg !== undefined ? own.bg : (h.backgroundColor !== null ? h.backgroundColor : ps.backgroundColor),
					own.bgAlpha !== undefined ? own.bgAlpha : (h.backgroundAlpha !== null ? h.backgroundAlpha : ps.backgroundAlpha)),
				stroke: cssColor(own.border !== undefined ? own.border : (h.borderColor !== null ? h.borderColor : ps.borderColor),
					own.borderAlpha !== undefined ? own.borderAlpha : (h.borderAlpha !== null ? h.borderAlpha : ps.borderAlpha))
			};
		}
		function polyShown(view, anyHover) {
			var forced = polyVisibility[view.data.id];
			if (forced !== undefined) return forced;
			switch (polygonMode) {
				case 1: return true;
				case 2: return view.hover;
				case 3: return anyHover;
				default: return false;
			}
		}
		var lastHotspotKey = '';
		function updateHotspots(r) {
			var vs = viewSize(), img = r ? currentImage() : null;
			var key = r ? [img.index, r.x, r.y, r.width, r.height, polygonMode, vs.width, vs.height].join(',') : 'none';
			var anyHover = polyViews.some(function (v) { return v.hover; });
			var offX = viewDiv.offsetLeft, offY = viewDiv.offsetTop;
			var full = root.getBoundingClientRect();
			var changed = key !== lastHotspotKey;
			lastHotspotKey = key;
			if (changed) hotspotViews.forEach(function (v) {
				var loc = img ? findPlacement(v.data, img) : null;
				if (!loc) { v.wrap.style.visibility = 'hidden'; v.shown = null; return; }
				var x = r.x + loc.x * r.width, y = r.y + loc.y * r.height;
				v.wrap.style.transform = 'translate(' + x + 'px,' + y + 'px)';
				v.wrap.style.visibility = 'inherit';
				v.obj.pxp = full.width ? (x + offX) * 100 / full.width : 0;
				v.obj.pyp = full.height ? (y + offY) * 100 / full.height : 0;
			});
			polyViews.forEach(function (v) {
				var loc = img ? findPlacement(v.data, img) : null;
				var shown = polygonMode !== -1 && !!loc;
				if (changed) {
					while (v.group.firstChild) v.group.removeChild(v.group.firstChild);
					if (shown) loc.polygons.forEach(function (poly) {
						var el = document.createElementNS(svgNS, 'polygon');
						el.setAttribute('points', poly.map(function (p) { return (r.x + p.x * r.width) + ',' + (r.y + p.y * r.height); }).join(' '));
						el.style.pointerEvents = 'auto';
						el.style.cursor = v.data.url ? 'pointer' : 'default';
						v.group.appendChild(el);
					});
				}
				var colors = polyColorsFor(v), visible = shown && polyShown(v, anyHover);
				for (var p = v.group.firstChild; p; p = p.nextSibling) {
					p.setAttribute('fill', visible ? colors.fill : 'rgba(0,0,0,0)');
					p.setAttribute('stroke', visible ? colors.stroke : 'none');
				}
			});
			if (changed) fire('hotspotsupdated');
		}

		/* ---- frame loop ---- */
		var lastFrame = 0;
		function frame(t) {
			var dt = lastFrame ? Math.min(100, t - lastFrame) : 16;
			lastFrame = t;
			var busy = !!(animation || inertia || (drag && cfg.control.controller === 2));
			stepAnimation(now());
			stepInertia(dt);
			autorotate.step(dt);
			if (busy || dirty) {
				dirty = false;
				limitPosition();
				dirty = false;
				render();
				reportPosition();
			}
			var started = cache.pump();
			if (started && !tilesBusy) { tilesBusy = true; fire('tilesrequested'); }
			if (tilesBusy && cache.active === 0 && cache.queue.length === 0) { tilesBusy = false; fire('tilesready'); }
			window.requestAnimationFrame(frame);
		}
		function reportPosition() {
			var state = [column(), row(), pos.state, pos.zoom.toFixed(4), pos.cx.toFixed(4), pos.cy.toFixed(4)].join(',');
			if (state === lastReported) return;
			var stateChanged = lastReported !== null && lastReported.split(',')[2] !== String(pos.state);
			lastReported = state;
			fire('positionchanged');
			if (stateChanged) fire('viewstatechanged');
		}

		var progressSeen = -1;
		window.setInterval(function () {
			fire('timer');
			var p = player.getPercentLoaded();
			if (p !== progressSeen) { progressSeen = p; fire('downloadprogress'); }
		}, TIMER_INTERVAL_MS);

		var lastSize = '';
		function checkSize() {
			var s = root.clientWidth + 'x' + root.clientHeight + '/' + viewDiv.clientWidth + 'x' + viewDiv.clientHeight;
			if (s === lastSize) return;
			lastSize = s;
			dirty = true;
			fire('sizechanged');
		}
		if (window.ResizeObserver) new ResizeObserver(checkSize).observe(viewDiv);
		window.addEventListener('resize', checkSize);

		/* ---- configuration ---- */
		function makeUserdata() {
			var u = {};
			Object.keys(cfg.userdata).forEach(function (k) { u[k] = cfg.userdata[k]; });
			u.tags = [];
			u.altitude = 0;
			u.nodeid = player.getCurrentNode ? player.getCurrentNode() : '';
			u.customnodeid = '';
			return u;
		}
		function showMessage(text) {
			messageDiv.textContent = text;
			messageDiv.style.display = text ? 'block' : 'none';
		}
		function applyConfig(newCfg) {
			if (hotspotViews.length || polyViews.length) fire('hotspotsremoved');
			clearHotspots();
			fire('beforechangenode');
			configGeneration++;
			cfg = newCfg;
			pyramid = new Pyramid(cfg);
			cache.clear();
			cache.maxBytes = cfg.memMB * 1048576;
			cache.maxActive = cfg.queue;
			preloadStarted = false;
			imagesReadyFired = false;
			firstFrameShown = false;
			naturalAspect = 0;
			lastDrawnImage = -1;
			lastWanted = null;
			animation = null;
			inertia = null;
			polyVisibility = {};
			polyColors = {};
			polygonMode = cfg.polyStyle.mode;
			rebuildTranslations();
			root.style.background = cfg.view.background ? cfg.view.backgroundColor : 'transparent';
			Object.keys(variables).forEach(function (name) {
				var def = cfg.customProperties[name];
				if (def && def.propertyType === 0) player.setVariableValue(name, cfg.userdataProps.hasOwnProperty(name) ? cfg.userdataProps[name] : def.defaultValue);
			});
			player.setDefaultView();
			var ar = cfg.autorotate;
			autorotate.delay = ar.delay;
			autorotate.pingpong = ar.pingpong;
			autorotate.onlyOnce = ar.onlyOnce;
			autorotate.direction = ar.speed < 0 ? -1 : 1;
			autorotate.speed = Math.abs(ar.speed);
			autorotate.set(ar.start || ar.onlyOnce);
			player.userdata = makeUserdata();
			rebuildHotspots();
			showMessage('');
			dirty = true;
			lastReported = null;
			fire('configloaded');
			fire('changenode');
			fire('viewerinit');
			forceSizeChanged();
			configApplied = true;
			if (pendingState) { player.setPlayerState(pendingState); pendingState = null; }
		}
		function loadFailed(what, err) {
			console.error('Rotavista: ' + what + ': ' + (err && err.message ? err.message : err));
			showMessage('The object movie could not be loaded.');
		}
		this.readConfigString = function (text, base) {
			try { applyConfig(parseConfig(text, base || '')); }
			catch (e) { loadFailed('configuration could not be read', e); }
		};
		function fetchConfig(url) {
			var generation = ++configGeneration;
			var xhr = new XMLHttpRequest();
			xhr.open('GET', url, true);
			xhr.onload = function () {
				if (generation !== configGeneration) return;
				if (xhr.status !== 0 && (xhr.status < 200 || xhr.status >= 300)) { loadFailed('configuration "' + url + '"', 'HTTP ' + xhr.status); return; }
				player.readConfigString(xhr.responseText, folderOf(url));
			};
			xhr.onerror = function () { loadFailed('configuration "' + url + '"', 'network error'); };
			xhr.send();
		}
		this.readConfigUrl = fetchConfig;
		this.readConfigUrlAsync = fetchConfig;
		this.getBasePath = function () { return cfg.base || ''; };

		/* ---- layout ---- */
		this.setApiVersion = function (v) { player.apiVersion = num(v, 0); };
		this.setMargins = function (l, t, r, b) {
			var m = {}, transition = '';
			if (l !== null && typeof l === 'object') {
				['left', 'top', 'right', 'bottom'].forEach(function (k) {
					var v = l[k];
					if (v === undefined) { m[k] = margins[k]; return; }
					m[k] = typeof v === 'object' ? num(v.value, 0) + (v.unit === '%' ? '%' : 'px') : num(v, 0) + 'px';
				});
				if (l.transition) {
					transition = 'left,top,right,bottom'.split(',').map(function (p) {
						return p + ' ' + num(l.transition.duration, 0) + 'ms ' + (l.transition.timingfunction || 'ease') + ' ' + num(l.transition.delay, 0) + 'ms';
					}).join(',');
				}
			} else {
				m = { left: num(l, 0) + 'px', top: num(t, 0) + 'px', right: num(r, 0) + 'px', bottom: num(b, 0) + 'px' };
			}
			margins = m;
			viewDiv.style.transition = player.transitionsDisabled ? 'none' : transition;
			Object.keys(m).forEach(function (k) { viewDiv.style[k] = m[k]; });
			checkSize();
		};
		this.getViewerSize = function () { return { width: root.clientWidth, height: root.clientHeight }; };

		/* ---- navigation ---- */
		this.getX = function () { return column(); };
		this.getY = function () { return row(); };
		this.getState = function () { return pos.state; };
		this.getViewState = function () { return pos.state; };
		this.changeViewState = function (state, speed) {
			var s = clamp(Math.round(num(state, 0)), 0, cfg.states - 1);
			if (s === pos.state) return;
			pos.state = s;
			dirty = true;
		};
		this.getColumnsCount = function () { return cfg.columns; };
		this.getRowsCount = function () { return cfg.rows; };
		this.getStatesCount = function () { return cfg.states; };
		this.getZoom = function () { return pos.zoom; };
		this.setZoom = function (z) {
			var v = num(z, 0);
			if (v <= 0) return;
			animation = null;
			pos.zoom = v;
			limitPosition();
		};
		this.getHasZoom = function () { return zoomLimits().max > 1.0001 || cfg.view.zoomMin < 1; };
		/* a call after a pause moves a whole step, repeated calls (a held button) glide */
		function stepLog(kind, d, apply) {
			var v = num(d, 0), t = now();
			if (!v) return;
			userInput();
			var repeating = t - stepTimes[kind] < STEP_REPEAT_MS;
			stepTimes[kind] = t;
			apply(v, repeating);
			limitPosition();
		}
		this.changePanLog = function (d) {
			stepLog('pan', d, function (v, repeating) {
				var delta = v * 0.05;
				pos.fx = repeating ? pos.fx + delta : Math.round(pos.fx) + (delta < 0 ? -1 : 1);
			});
		};
		this.changeTiltLog = function (d) {
			stepLog('tilt', d, function (v, repeating) {
				var delta = v * 0.05;
				pos.fy = repeating ? pos.fy + delta : Math.round(pos.fy) + (delta < 0 ? -1 : 1);
			});
		};
		this.changeFovLog = function (d) {
			var v = num(d, 0);
			if (!v) return;
			userInput();
			pos.zoom *= Math.pow(1.02, -v);
			limitPosition();
		};
		function viewTarget(col, rw, zoomPercent) {
			var t = {};
			if (col !== undefined && col !== false && col !== '') t.fx = num(col, pos.fx);
			if (rw !== undefined && rw !== false && rw !== '') t.fy = num(rw, pos.fy);
			if (zoomPercent !== undefined && zoomPercent !== false && zoomPercent !== '' && num(zoomPercent, 0) > 0) t.zoom = num(zoomPercent, 100) / 100;
			return t;
		}
		this.setPanTiltFov = function (col, rw, zoomPercent) {
			userInput();
			animateTo(viewTarget(col, rw, zoomPercent), 0);
		};
		this.moveTo = function (col, rw, a, b) {
			userInput();
			if (arguments.length <= 3) animateTo(viewTarget(col, rw), speedToDuration(a));
			else animateTo(viewTarget(col, rw, a), speedToDuration(b));
		};
		function defaultTarget() {
			var v = cfg.view, img = fullSize();
			return {
				fx: v.column, fy: v.row, zoom: v.zoomDefault || 1,
				cx: 0.5 + (img.width ? v.centerX / img.width : 0), cy: 0.5 + (img.height ? v.centerY / img.height : 0)
			};
		}
		this.setDefaultView = function () {
			animateTo(defaultTarget(), 0);
			pos.state = cfg.view.state;
			limitPosition();
		};
		this.moveToDefaultView = function (speed, curve) {
			userInput();
			animateTo(defaultTarget(), speedToDuration(speed), curve);
		};
		function panAt(c) {
			var v = cfg.view;
			return v.panMin + c * (v.panMax - v.panMin) / cfg.columns;
		}
		this.getPan = function () { return panAt(column()); };
		this.getPanN = this.getPan;
		this.getPanNorth = this.getPan;
		this.getTilt = function () {
			var v = cfg.view;
			return cfg.rows > 1 ? v.tiltMin + row() * (v.tiltMax - v.tiltMin) / (cfg.rows - 1) : v.tiltMin;
		};
		this.getFov = function () { return 90 / pos.zoom; };
		this.getRoll = function () { return 0; };
		this.getViewMode = function () { return viewMode; };
		this.changeViewMode = function (m) {
			var v = num(m, 0), next = v === 2 ? 1 - viewMode : clamp(v, 0, 1);
			if (next === viewMode) return;
			viewMode = next;
			fire('viewmodechanged');
		};
		this.getProjection = function () { return 0; };
		this.changeProjectionEx = function () {};

		/* ---- automatic rotation ---- */
		this.startAutorotate = function (speed, delay) {
			var ar = cfg.autorotate;
			var s = speed === undefined || speed === false || speed === '' ? ar.speed : num(speed, ar.speed);
			autorotate.speed = Math.abs(s);
			autorotate.direction = s < 0 ? -1 : 1;
			autorotate.delay = delay === undefined || delay === false || delay === '' ? ar.delay : num(delay, ar.delay);
			autorotate.onlyOnce = false;
			autorotate.paused = false;
			autorotate.set(true);
		};
		this.stopAutorotate = function () { autorotate.set(false); };
		this.toggleAutorotate = function () { if (autorotate.active) player.stopAutorotate(); else player.startAutorotate(); };
		this.pauseAutorotate = function () { autorotate.paused = true; };
		this.resumeAutorotate = function () { autorotate.paused = false; };
		this.getIsAutorotating = function () { return autorotate.active && !autorotate.paused; };
		this.setAutorotateNodeFilter = function () {};

		/* ---- full screen ---- */
		function isNativeFullscreen() { return (document.fullscreenElement || document.webkitFullscreenElement) === container; }
		/* where the browser refuses full screen, cover the window instead */
		var savedContainerStyle = null;
		function setPseudoFullscreen(on) {
			fullscreenFallback = on;
			if (on) {
				savedContainerStyle = container.getAttribute('style');
				container.style.cssText += ';position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:2147483000;';
			} else if (savedContainerStyle === null) {
				container.removeAttribute('style');
			} else {
				container.setAttribute('style', savedContainerStyle);
			}
			fire(on ? 'fullscreenenter' : 'fullscreenexit');
			forceSizeChanged();
		}
		function forceSizeChanged() {
			lastSize = '';
			checkSize();
		}
		this.getIsFullscreen = function () { return fullscreenFallback || isNativeFullscreen(); };
		this.enterFullscreen = function () {
			if (player.getIsFullscreen()) return;
			var req = container.requestFullscreen || container.webkitRequestFullscreen;
			var fallback = function () { nativeRequested = false; if (!player.getIsFullscreen()) setPseudoFullscreen(true); };
			if (!req) { fallback(); return; }
			try {
				nativeRequested = true;
				var p = req.call(container);
				if (p && p.catch) p.catch(fallback);
			} catch (e) { fallback(); }
		};
		this.exitFullscreen = function () {
			if (fullscreenFallback) { setPseudoFullscreen(false); return; }
			if (isNativeFullscreen()) (document.exitFullscreen || document.webkitExitFullscreen).call(document);
		};
		this.toggleFullscreen = function () { if (player.getIsFullscreen()) player.exitFullscreen(); else player.enterFullscreen(); };
		/* one change event per change: count them, the state may already have moved on */
		var inNative = false, nativeRequested = false;
		function onFullscreenChange() {
			if (!isNativeFullscreen() && !inNative && !nativeRequested) return;
			nativeRequested = false;
			inNative = !inNative;
			fire(inNative ? 'fullscreenenter' : 'fullscreenexit');
			forceSizeChanged();
		}
		document.addEventListener('onfullscreenchange' in document ? 'fullscreenchange' : 'webkitfullscreenchange', onFullscreenChange);

		/* ---- loading ---- */
		this.getPercentLoaded = function () {
			if (!cfg.hasImages) return 1;
			var r = imageRect(), vs = viewSize();
			if (!(r.width > 0)) return 0;
			var img = currentImage(), level = pyramid.chooseLevel(r.width * (window.devicePixelRatio || 1));
			var range = visibleTiles(r, level, vs), total = 0, ready = 0;
			forTiles(range, function (x, y) { total++; if (cache.get(pyramid.tileUrl(img, level, x, y))) ready++; });
			return total ? ready / total : 1;
		};
		this.getIsTileLoading = function () { return cache.active > 0 || cache.queue.length > 0; };
		this.getIsLoading = function () {
			var skinLoading = player.checkLoaded.some(function (n) { return n && n.complete === false; });
			return skinLoading || (cfg.hasImages && !currentComplete);
		};

		/* ---- hotspots ---- */
		this.setActiveHotspot = function (h) {
			player.hotspot = h || {};
			fire('activehotspotchanged');
		};
		this.getHotspot = function (id) { return findHotspotObject(id) || {}; };
		this.getPointHotspotIds = function () { return cfg.pointHotspots.map(function (h) { return h.id; }); };
		this.getPolygonMode = function () { return polygonMode; };
		this.changePolygonMode = function (m, alt) {
			var a = Math.round(num(m, 0)), next = a;
			if (arguments.length >= 2 && alt !== undefined && alt !== false) next = polygonMode === a ? Math.round(num(alt, 0)) : a;
			next = clamp(next, -1, 3);
			polyVisibility = {};
			if (next === polygonMode) { dirty = true; return; }
			polygonMode = next;
			lastHotspotKey = '';
			dirty = true;
			fire('polymodechanged');
		};
		this.showOnePolyHotspot = function (id) { polyVisibility[id] = true; dirty = true; };
		this.hideOnePolyHotspot = function (id) { polyVisibility[id] = false; dirty = true; };
		this.toggleOnePolyHotspot = function (id) {
			var v = polyViews.filter(function (p) { return p.data.id === String(id); })[0];
			var shown = polyVisibility[id] !== undefined ? polyVisibility[id] : (v ? polyShown(v, false) : false);
			polyVisibility[id] = !shown;
			dirty = true;
		};
		this.changePolyHotspotColor = function (id, bg, bgAlpha, border, borderAlpha) {
			polyColors[id] = { bg: bg, bgAlpha: num(bgAlpha, 1), border: border, borderAlpha: num(borderAlpha, 1) };
			dirty = true;
		};

		/* ---- media ---- */
		function mediaNodes(id) {
			if (id === '_all') return Object.keys(media).map(function (k) { return media[k].node; });
			return media[id] ? [media[id].node] : [];
		}
		function applyVolume(id) {
			var all = volumes._all;
			Object.keys(media).forEach(function (k) {
				if (id !== '_all' && k !== id) return;
				var v = volumes.hasOwnProperty(k) ? volumes[k] : 1;
				try { media[k].node.volume = clamp(v * all, 0, 1); } catch (e) { /* not a media element */ }
			});
		}
		var soundsPermitted = true;
		function playNode(entry, loop) {
			var node = entry.node, n = num(loop, 1);
			entry.remaining = n <= 0 ? Infinity : n;
			if ('loop' in node) node.loop = n === 0;
			var p;
			try { p = node.play(); } catch (e) { return; }
			if (p && p.catch) p.catch(function () {
				entry.blocked = true;
				if (soundsPermitted) { soundsPermitted = false; fire('soundspermittedchanged'); }
			});
		}
		this.registerVideoElement = function (id, node) {
			if (!node) return null;
			var entry = { node: node, remaining: 1, blocked: false };
			media[id] = entry;
			node.addEventListener('play', function () { fire('videostarted', { video: node }); });
			node.addEventListener('pause', function () { fire('videopaused', { video: node }); });
			node.addEventListener('ended', function () {
				entry.remaining--;
				if (entry.remaining > 0) { try { node.currentTime = 0; node.play(); } catch (e) { /* gone */ } return; }
				fire('videoended', { video: node });
			});
			applyVolume(id);
			return node;
		};
		this.getMediaObject = function (id) { return media[id] ? media[id].node : null; };
		this.isPlaying = function (id) {
			var n = media[id] && media[id].node;
			return !!n && n.paused === false && n.ended !== true;
		};
		this.playSound = function (id, loop) { if (media[id]) playNode(media[id], loop); };
		this.playPauseSound = function (id, loop) { if (player.isPlaying(id)) player.pauseSound(id); else player.playSound(id, loop); };
		this.playStopSound = function (id, loop) { if (player.isPlaying(id)) player.stopSound(id); else player.playSound(id, loop); };
		this.pauseSound = function (id) { mediaNodes(id).forEach(function (n) { if (n.pause) n.pause(); }); };
		this.stopSound = function (id) {
			mediaNodes(id).forEach(function (n) { if (n.pause) n.pause(); try { n.currentTime = 0; } catch (e) { /* not seekable */ } });
		};
		this.soundGetTime = function (id) { var n = player.getMediaObject(id); return n ? num(n.currentTime, 0) : 0; };
		this.soundSetTime = function (id, s) { var n = player.getMediaObject(id); if (n) { try { n.currentTime = Math.max(0, num(s, 0)); } catch (e) { /* not seekable */ } } };
		this.soundSetPlaybackRate = function (id, rate) { var n = player.getMediaObject(id); if (n) { try { n.playbackRate = num(rate, 1) || 1; } catch (e) { /* unsupported rate */ } } };
		this.activateSound = function (id, mode) {
			var m = num(mode, 1);
			if (m === 2) m = player.isPlaying(id) ? 0 : 1;
			if (m === 1) player.playSound(id, 1); else player.pauseSound(id);
		};
		this.setMediaVisibility = function (id, mode, ms) {
			var n = player.getMediaObject(id);
			if (!n || !n.style) return;
			var m = num(mode, 1), hidden = n.style.visibility === 'hidden';
			if (m === 2) m = hidden ? 1 : 0;
			var d = num(ms, -1);
			n.style.transition = d >= 0 ? 'opacity ' + d + 'ms' : 'none';
			n.style.opacity = m ? '1' : '0';
			n.style.visibility = m ? 'inherit' : 'hidden';
		};
		this.startAutoplayMedia = function () {
			Object.keys(media).forEach(function (k) { if (media[k].blocked) { media[k].blocked = false; playNode(media[k], media[k].remaining === Infinity ? 0 : 1); } });
			if (!soundsPermitted) { soundsPermitted = true; fire('soundspermittedchanged'); }
		};
		this.setVolume = function (id, v) { volumes[id] = clamp(num(v, 1), 0, 1); applyVolume(id); };
		this.changeVolume = function (id, delta) {
			var cur = volumes.hasOwnProperty(id) ? volumes[id] : 1;
			player.setVolume(id, cur + num(delta, 0));
		};
		this.mute = function (id) { mediaNodes(id).forEach(function (n) { n.muted = true; }); };
		this.unmute = function (id) { mediaNodes(id).forEach(function (n) { n.muted = false; }); };
		this.toggleMuted = function (id) { mediaNodes(id).forEach(function (n) { n.muted = !n.muted; }); };
		this.getMediaBufferSourceObject = function () { return null; };
		this.getHasSounds = function () { return Object.keys(media).length > 0; };
		this.getSoundsPermitted = function () { return soundsPermitted; };

		/* ---- a single implicit node ---- */
		this.getCurrentNode = function () { return ''; };
		this.getNodeIds = function () { return [player.getCurrentNode()]; };
		this.getNodesCount = function () { return 1; };
		this.getNodeUserdata = function () { return player.userdata; };
		this.nodeVisited = function (id) { return String(id) === player.getCurrentNode(); };
		this.getNodeDistance = function () { return 0; };
		this.getIsTour = function () { return false; };
		this.openNext = function (url, target) {
			var u = String(url === undefined ? '' : url);
			if (!u || u.charAt(0) === '{') return;
			player.openUrl(u, target);
		};
		this.goBack = function () {};
		this.hasMap = function () { return false; };
		this.hasFloorplan = function () { return false; };
		this.getMapsContainingNode = function () { return []; };
		this.getFloorplanIDs = function () { return []; };
		this.getMapDetails = function () { return { title: '' }; };
		this.setTransition = function () {};
		this.setStartNode = function () { /* one implicit node: nothing to choose */ };

		/* ---- panorama and VR only ---- */
		['enterVR', 'exitVR', 'toggleVR', 'setVRSkinVisibility', 'setUseGyro', 'videoPanoPlay', 'videoPanoStop',
			'videoPanoPause', 'setVideoPanoTime', 'changeLensflares', 'startAnimation', 'resumeAnimation'].forEach(function (name) {
			player[name] = function () {};
		});
		['hasVR', 'isInVR', 'getGyroAvailable', 'getUseGyro'].forEach(function (name) {
			player[name] = function () { return false; };
		});
		this.getVideoPanoTime = function () { return 0; };

		/* ---- environment ---- */
		var os = detectOS(), browser = detectBrowser();
		this.getOS = function () { return os; };
		this.getBrowser = function () { return browser; };
		this.getBrowserTheme = function () {
			return window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches ? 1 : 0;
		};
		this.getIsMobile = function () { return os === 4 || os === 5 || os === 6 || /Mobi/.test(navigator.userAgent || ''); };
		this.getHasTouch = function () { return hasTouch; };
		this.getLastActivity = function () { return lastActivity; };
		this.getLockedKeyboard = function () { return cfg.control.lockedKeyboard; };
		this.openUrl = function (url, target) {
			var u = String(url === undefined || url === null ? '' : url);
			if (!u) return;
			var t = target ? String(target) : '_blank';
			if (t === '_self') window.location.href = u;
			else window.open(u, t);
		};
		this.getTitle = function () { return player.userdata.title; };

		/* ---- state kept across a live reload ---- */
		this.getPlayerState = function () {
			var vars = {};
			Object.keys(variables).forEach(function (k) { if (!variables[k].ignoreInState) vars[k] = variables[k].value; });
			return { node: player.getCurrentNode(), column: column(), row: row(), state: pos.state, zoom: pos.zoom,
				cx: pos.cx, cy: pos.cy, language: language, variables: vars };
		};
		this.setPlayerState = function (s) {
			if (!s || typeof s !== 'object') return;
			if (!configApplied) { pendingState = s; return; }
			pos.fx = num(s.column, pos.fx); pos.fy = num(s.row, pos.fy); pos.state = num(s.state, pos.state);
			pos.zoom = num(s.zoom, pos.zoom); pos.cx = num(s.cx, pos.cx); pos.cy = num(s.cy, pos.cy);
			limitPosition();
			if (s.language) player.setLanguage(s.language);
			Object.keys(s.variables || {}).forEach(function (k) { player.setVariableValue(k, s.variables[k]); });
		};

		/* the page's live-reload helper looks for the player under this name */
		if (window.pano === undefined) window.pano = this;

		window.requestAnimationFrame(frame);
	}

	return Player;
})();
