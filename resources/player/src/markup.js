
	/* ---------- texts as HTML ---------- */

	/* Every text the player or a skin shows as HTML comes from someone else: a project's titles and
	 * descriptions, a skin's text elements, a translator's table. setSanitizedHtml is the one way such a
	 * text enters the page: formatting stays, and pictures of the output itself; anything that runs,
	 * loads from elsewhere or leaves its element goes.
	 * DOMPurify, joined in below by the build, does the parsing; this part names what may stay. */
	var DOMPurify = (function () {
		var module = { exports: {} }, exports = module.exports;
/* DOMPurify goes here */
		return module.exports;
	})();

	var MARKUP_TAGS = ['a', 'abbr', 'b', 'bdi', 'bdo', 'big', 'blockquote', 'br', 'caption', 'center', 'cite',
		'code', 'col', 'colgroup', 'dd', 'del', 'dfn', 'div', 'dl', 'dt', 'em', 'font', 'h1', 'h2', 'h3', 'h4',
		'h5', 'h6', 'hr', 'i', 'ins', 'kbd', 'li', 'mark', 'ol', 'p', 'pre', 'q', 'rp', 'rt', 'ruby', 's', 'samp',
		'small', 'span', 'strike', 'strong', 'sub', 'sup', 'table', 'tbody', 'td', 'tfoot', 'th', 'thead', 'tr',
		'tt', 'u', 'ul', 'var', 'wbr', 'img'];
	var MARKUP_ATTRIBUTES = ['align', 'alt', 'class', 'color', 'colspan', 'dir', 'face', 'height', 'href', 'lang',
		'rowspan', 'size', 'src', 'style', 'target', 'title', 'valign', 'width'];
	/* A picture of the output itself: an address relative to the page, below its folder. No scheme, no
	 * host, no way up, nothing a browser reads as a separator or a dot once decoded. */
	function isOwnPicture(address) {
		var decoded;
		try { decoded = decodeURIComponent(String(address)); } catch (e) { return false; }
		var path = decoded.split(/[?#]/)[0];
		if (!path || decoded !== decoded.trim() || /[\\\u0000-\u001f\u007f]/.test(decoded) || path.charAt(0) === '/'
			|| /^[^\/]*:/.test(path))
			return false;
		return path.split('/').indexOf('..') < 0;
	}
	/* http, https, mailto, or an address relative to the page (no scheme before its first / ? or #) */
	var MARKUP_LINK = /^(?:(?:https?|mailto):|[^:\/?#]*(?:[\/?#]|$))/i;
	/* Style properties that only format: none takes an address, none places the text outside its box. */
	var MARKUP_STYLE = /^(?:color|background-color|opacity|display|vertical-align|white-space(?:-collapse)?|text-wrap(?:-mode|-style)?|line-height|letter-spacing|word-spacing|font-(?:family|size|style|weight|stretch|variant(?:-[a-z-]+)?|kerning)|text-(?:align|indent|transform|shadow|decoration(?:-[a-z]+)?)|(?:margin|padding)-(?:top|right|bottom|left)|border-(?:top|right|bottom|left)-(?:width|style|color)|border-(?:top|bottom)-(?:left|right)-radius|border-collapse|border-spacing|list-style-type)$/;

	var markupPurifier = null;
	/* the style properties left out of the text being sanitised */
	var markupStylesLeftOut = [];

	/* the style attribute's declarations that only format, as the browser reads them */
	function formattingStyle(text) {
		var probe = document.createElement('div').style;
		probe.cssText = text;
		var kept = [];
		for (var i = 0; i < probe.length; i++) {
			var name = probe[i], value = probe.getPropertyValue(name);
			if (!MARKUP_STYLE.test(name) || /url\s*\(|image|\\/i.test(value)) {
				markupStylesLeftOut.push(name);
				continue;
			}
			kept.push(name + ':' + value + (probe.getPropertyPriority(name) ? ' !important' : ''));
		}
		return kept.join(';');
	}

	/* What the allow-list leaves out of a text the page writes while it runs is told on the console,
	 * a line a part in one fixed form, which the program's previews read and name to the user:
	 * MARKUP_LEFT_OUT, then the skin element's id, the kind of part and the part, separated by tabs.
	 * Each part of each element is told once, and a page tells at most MARKUP_TOLD_MOST parts. */
	var MARKUP_LEFT_OUT = 'rotavista-left-out';
	var MARKUP_TOLD_MOST = 200;
	var MARKUP_SHOWN_LENGTH = 200;
	var markupTold = Object.create(null);
	var markupToldCount = 0;

	/* the id of the skin element that shows the text, once it is in the page */
	function markupElementId(element) {
		for (var node = element; node; node = node.parentNode) {
			if (node.wzId !== undefined && node.wzId !== null && String(node.wzId) !== '') return String(node.wzId);
		}
		return '';
	}

	function markupField(text) {
		var field = String(text).replace(/[\u0000-\u001f\u007f]+/g, ' ');
		return field.length > MARKUP_SHOWN_LENGTH ? field.substring(0, MARKUP_SHOWN_LENGTH) : field;
	}

	function tellLeftOut(element, kind, part) {
		var line = [MARKUP_LEFT_OUT, markupField(markupElementId(element)), kind, markupField(part)].join('\t');
		if (markupTold[line] || markupToldCount >= MARKUP_TOLD_MOST || !window.console || !console.warn) return;
		markupTold[line] = true;
		markupToldCount++;
		console.warn(line);
	}

	/* names what the last sanitize call removed, as the program names it at export */
	function tellRemoved(element, removed) {
		for (var i = 0; i < removed.length; i++) {
			var entry = removed[i];
			if (entry.attribute) {
				var name = String(entry.attribute.name).toLowerCase(), from = entry.from;
				if (name === 'style') continue;
				if (name === 'href') tellLeftOut(element, 'link', entry.attribute.value);
				else if (name === 'src' && from && from.nodeName === 'IMG') tellLeftOut(element, 'picture', entry.attribute.value);
				else tellLeftOut(element, 'attribute', name);
			} else if (entry.element && entry.element.nodeType === 1) {
				/* the document the sanitiser parses the text into is no part of it */
				var tag = String(entry.element.nodeName).toLowerCase();
				if (tag !== 'html' && tag !== 'head' && tag !== 'body') tellLeftOut(element, 'element', tag);
			}
		}
		for (var j = 0; j < markupStylesLeftOut.length; j++) tellLeftOut(element, 'style', markupStylesLeftOut[j]);
	}

	function purifier() {
		if (markupPurifier) return markupPurifier;
		markupPurifier = DOMPurify(window);
		markupPurifier.addHook('uponSanitizeAttribute', function (node, data) {
			/* a picture's address is one of the output's own pictures, on a picture only */
			if (data.attrName === 'src') {
				if (node.nodeName !== 'IMG' || !isOwnPicture(data.attrValue)) data.keepAttr = false;
				return;
			}
			if (data.attrName !== 'style') return;
			data.attrValue = formattingStyle(data.attrValue);
			if (!data.attrValue) data.keepAttr = false;
		});
		/* a link opened elsewhere gets no hold on the page and learns nothing of its address */
		markupPurifier.addHook('afterSanitizeAttributes', function (node) {
			if (node.nodeName === 'A' && node.hasAttribute('target')) node.setAttribute('rel', 'noopener noreferrer');
			if (node.nodeName === 'IMG' && !node.hasAttribute('src') && node.parentNode) node.parentNode.removeChild(node);
		});
		return markupPurifier;
	}

	/* Puts the formatting of html into element, in place of what it held. A browser the sanitiser
	 * cannot work in gets the text as it is, shown as text. */
	function setSanitizedHtml(element, html) {
		if (!element) return;
		var text = html === undefined || html === null ? '' : String(html);
		var p = purifier();
		if (!p.isSupported) {
			element.textContent = text;
			return;
		}
		markupStylesLeftOut = [];
		var fragment = p.sanitize(text, {
			ALLOWED_TAGS: MARKUP_TAGS, ALLOWED_ATTR: MARKUP_ATTRIBUTES, ALLOWED_URI_REGEXP: MARKUP_LINK,
			ALLOW_DATA_ATTR: false, ALLOW_ARIA_ATTR: false, ALLOW_UNKNOWN_PROTOCOLS: false,
			RETURN_DOM_FRAGMENT: true
		});
		tellRemoved(element, p.removed || []);
		while (element.firstChild) element.removeChild(element.firstChild);
		element.appendChild(fragment);
	}
