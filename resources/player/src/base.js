/*
 * Rotavista web player Rotavista-version-###
 * Plays object movies: a grid of photographs (columns x rows x states), as single
 * images or as multi-resolution tiles, with hotspots and a skin API.
 * Plain ASCII on purpose: the exported copy is written as Latin-1.
 *
 * Built from the parts in resources/player/src, in this order: base (helpers),
 * markup (texts as HTML, through DOMPurify), config (reading the XML), language,
 * levels (pyramid and tile cache), view (position, animation, rotation, frame loop),
 * drawing (tiles of the current view), input, hotspots, media, members (the public
 * API) and player (the constructor).
 * The parts share one scope; the constructor hands each part the player's core.
 */
var rotavistaPlayer = (function () {
	'use strict';

	var TIMER_INTERVAL_MS = 50;
	var CLICK_SLOP_PX = 6;
	var STEP_REPEAT_MS = 200;
	var INERTIA_DECAY = 0.997;  /* share of a glide's speed kept per millisecond */
	var DEFAULT_TILE_SIZE = 510;
	var FALLBACK_TILE_SIZE = 512;
	/* what a configuration may claim, which comes with the output from whoever made it: no project
	   holds more cells, the export cuts no larger tiles, and a picture of more pixels is not decoded;
	   a pyramid that halves from the largest picture has far fewer levels and tiles; polygon
	   hotspots are tested and drawn at each frame, with all their vertices */
	var MAX_CELLS = 100000;
	var MAX_HOTSPOTS = 10000;
	var MAX_TILE_SIZE = 4096;
	var MAX_IMAGE_PIXELS = 67108864;
	var MAX_LEVELS = 32;
	var MAX_PYRAMID_TILES = 65536;
	var MAX_POLYGON_VERTICES = 100000;
	var DEFAULT_ROTATION_SPEED = 1;

	/* ---------- small helpers ---------- */

	function num(v, def) {
		if (v === undefined || v === null || v === false || v === '') return def;
		var n = Number(typeof v === 'string' ? v.replace(',', '.') : v);
		return isFinite(n) ? n : def;
	}
	/* A rotation speed of 0 turns nothing: like a speed not given, it takes the fallback. */
	function rotationSpeed(v, fallback) {
		var s = num(v, 0);
		return s !== 0 ? s : fallback;
	}
	/* Tables keyed by names from a document (variables, translations, ids) have no prototype,
	 * so that a name like "__proto__" or "toString" is a key like any other. */
	function table() { return Object.create(null); }
	function has(obj, key) { return Object.prototype.hasOwnProperty.call(obj, key); }
	function clamp(v, lo, hi) { return v < lo ? lo : (v > hi ? hi : v); }
	function mod(a, n) { return ((a % n) + n) % n; }
	function now() { return Date.now(); }
	/* an argument left out or given as an empty action value */
	function isUnset(v) { return v === undefined || v === false || v === ''; }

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

	/* Link fields (hotspot and menu-link URLs) are addresses: http, https, mailto or one
	 * relative to the page. Anything else (javascript:, data:, file: ...) gives '' and is not
	 * opened. Browsers drop tabs and line feeds from an address and trim spaces and control
	 * characters around it, so the scheme is read as they read it. */
	function linkAddress(value) {
		var u = String(value === undefined || value === null ? '' : value);
		var seen = u.replace(/[\t\n\r]/g, '').replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, '');
		var scheme = /^([a-zA-Z][a-zA-Z0-9+.\-]*):/.exec(seen);
		return !scheme || /^(https?|mailto)$/i.test(scheme[1]) ? u : '';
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
			var v = has(values, lower) ? values[lower] : '';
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
