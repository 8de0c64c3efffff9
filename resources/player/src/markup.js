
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

	/* the style attribute's declarations that only format, as the browser reads them */
	function formattingStyle(text) {
		var probe = document.createElement('div').style;
		probe.cssText = text;
		var kept = [];
		for (var i = 0; i < probe.length; i++) {
			var name = probe[i], value = probe.getPropertyValue(name);
			if (!MARKUP_STYLE.test(name) || /url\s*\(|image|\\/i.test(value)) continue;
			kept.push(name + ':' + value + (probe.getPropertyPriority(name) ? ' !important' : ''));
		}
		return kept.join(';');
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
		var fragment = p.sanitize(text, {
			ALLOWED_TAGS: MARKUP_TAGS, ALLOWED_ATTR: MARKUP_ATTRIBUTES, ALLOWED_URI_REGEXP: MARKUP_LINK,
			ALLOW_DATA_ATTR: false, ALLOW_ARIA_ATTR: false, ALLOW_UNKNOWN_PROTOCOLS: false,
			RETURN_DOM_FRAGMENT: true
		});
		while (element.firstChild) element.removeChild(element.firstChild);
		element.appendChild(fragment);
	}
