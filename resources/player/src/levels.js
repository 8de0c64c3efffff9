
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
		return expandTileUrl(cfg.tileUrl, { c: img.index, s: 'f', r: cfg.levelsLeftOut + level, l: this.levels.length - 1 - level, x: x, y: y });
	};
	/* The level whose resolution suits a display width, sharper levels win within the bias. */
	Pyramid.prototype.chooseLevel = function (displayWidth) {
		var factor = Math.pow(2, -clamp(this.cfg.levelBias, 0, 1));
		for (var i = this.levels.length - 1; i > 0; i--) {
			if (this.levels[i].width >= displayWidth * factor) return i;
		}
		return 0;
	};

	/* A request that fails is tried again after these pauses, then given up: the view
	 * draws the next smaller level in its place and stops waiting for it. */
	var RETRY_DELAYS_MS = [300, 1200];

	/* Loads images with a bounded number of requests in flight and keeps them in an LRU cache.
	 * An entry is 'queued', 'loading', 'waiting' (for its next try), 'ready' or 'failed'. */
	function TileCache(maxBytes, maxActive, onChange) {
		this.entries = new Map();
		this.queue = [];
		this.active = 0;
		this.waiting = 0;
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
	TileCache.prototype.failed = function (url) {
		var e = this.entries.get(url);
		return !!e && e.state === 'failed';
	};
	/* nothing more will happen to it: loaded, or given up */
	TileCache.prototype.settled = function (url) {
		var e = this.entries.get(url);
		return !!e && (e.state === 'ready' || e.state === 'failed');
	};
	TileCache.prototype.busy = function () { return this.active > 0 || this.waiting > 0 || this.queue.length > 0; };
	TileCache.prototype.request = function (url, priority, pinned) {
		var e = this.entries.get(url);
		if (e) {
			e.used = this.clock;
			if (pinned) e.pinned = true;
			if (e.state === 'queued' && priority < e.priority) { e.priority = priority; this.sorted = false; }
			return;
		}
		e = { url: url, state: 'queued', priority: priority, pinned: !!pinned, used: this.clock, img: null, bytes: 0, attempts: 0 };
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
		e.attempts++;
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
			} else if (e.attempts <= RETRY_DELAYS_MS.length) {
				self.retryLater(e, RETRY_DELAYS_MS[e.attempts - 1]);
			} else {
				e.state = 'failed';
				console.error('Rotavista: could not load "' + e.url + '" after ' + e.attempts + ' tries');
			}
			self.onChange();
		};
		img.onload = function () {
			/* the header tells the size before anything is decoded: a picture larger than any the
			   export writes is given up at once */
			if (img.naturalWidth * img.naturalHeight > MAX_IMAGE_PIXELS) {
				e.attempts = RETRY_DELAYS_MS.length + 1;
				done(false);
				return;
			}
			if (img.decode) img.decode().then(function () { done(true); }, function () { done(img.naturalWidth > 0); });
			else done(true);
		};
		img.onerror = function () { done(false); };
		/* a retry must reach the server again, not the browser's memory of the failure */
		img.src = e.attempts > 1 ? e.url + (e.url.indexOf('?') < 0 ? '?' : '&') + 'retry=' + e.attempts : e.url;
	};
	TileCache.prototype.retryLater = function (e, delay) {
		var self = this, gen = this.generation;
		e.state = 'waiting';
		this.waiting++;
		window.setTimeout(function () {
			if (gen !== self.generation) return;
			self.waiting--;
			if (self.entries.get(e.url) !== e) return;
			e.state = 'queued';
			self.queue.push(e);
			self.sorted = false;
			self.onChange();
		}, delay);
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
		this.waiting = 0;
		this.bytes = 0;
	};
