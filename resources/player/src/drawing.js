
	/* ---------- drawing the current image from its levels ---------- */

	/* Adds to the core the rendering of the current view: it asks the cache for the visible
	 * tiles of the level that suits the display, draws what is loaded over the smaller
	 * levels, and tells when the picture is complete. A tile the cache gave up on counts as
	 * settled: the next smaller level is fetched for its place and drawn there. */
	function installDrawing(core) {
		var ctx = core.ctx, canvas = core.canvas, cache = core.cache;
		var lastDrawnImage = -1, lastWanted = null, imagesReadyFired = false, preloadStarted = false;
		core.currentComplete = false;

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
			var pyramid = core.pyramid, L = pyramid.levels[level], g = pyramid.grid(level);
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
			var pyramid = core.pyramid, L = pyramid.levels[0];
			if (pyramid.isTiled() || !L) return;
			if (!L.width) L.width = entry.img.naturalWidth;
			if (!L.height) L.height = entry.img.naturalHeight;
			if (!core.naturalAspect && entry.img.naturalWidth) core.naturalAspect = entry.img.naturalHeight / entry.img.naturalWidth;
		}
		function drawLevel(img, level, r, vs, dpr) {
			var pyramid = core.pyramid, L = pyramid.levels[level], range = visibleTiles(r, level, vs), o = core.cfg.overlap;
			forTiles(range, function (x, y) {
				var e = cache.get(pyramid.tileUrl(img, level, x, y));
				if (!e) return;
				var d = tileDestination(r, L, x, y, range.grid, dpr);
				var nw = e.img.naturalWidth, nh = e.img.naturalHeight;
				if (nw >= d.cw + 2 * o && nh >= d.ch + 2 * o) ctx.drawImage(e.img, o, o, d.cw, d.ch, d.x, d.y, d.w, d.h);
				else ctx.drawImage(e.img, 0, 0, nw, nh, d.x, d.y, d.w, d.h);
			});
		}
		/* visible tiles of one level: loaded, given up, still to come */
		function levelState(img, level, r, vs) {
			var pyramid = core.pyramid, st = { ready: 0, failed: 0, pending: 0 };
			forTiles(visibleTiles(r, level, vs), function (x, y) {
				var url = pyramid.tileUrl(img, level, x, y);
				if (cache.get(url)) st.ready++;
				else if (cache.failed(url)) st.failed++;
				else st.pending++;
			});
			return st;
		}
		function anyTile(img, level, r, vs) {
			var pyramid = core.pyramid, range = visibleTiles(r, level, vs), found = false;
			forTiles(range, function (x, y) { if (!found && cache.get(pyramid.tileUrl(img, level, x, y))) found = true; });
			return found;
		}
		/* requests the visible tiles of one level, nearest the centre first */
		function requestView(img, level, r, vs, wanted) {
			var pyramid = core.pyramid, range = visibleTiles(r, level, vs);
			var cxT = (range.x0 + range.x1) / 2, cyT = (range.y0 + range.y1) / 2;
			forTiles(range, function (x, y) {
				var url = pyramid.tileUrl(img, level, x, y);
				wanted[url] = true;
				cache.request(url, Math.abs(x - cxT) + Math.abs(y - cyT), false);
			});
		}
		function ensureCanvasSize(vs, dpr) {
			var w = Math.max(1, Math.round(vs.width * dpr)), h = Math.max(1, Math.round(vs.height * dpr));
			if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; lastDrawnImage = -1; }
		}
		/* the first complete picture makes the player ready: images of the other views follow */
		function settle(complete) {
			core.currentComplete = complete;
			if (!complete) { imagesReadyFired = false; return; }
			if (imagesReadyFired) return;
			imagesReadyFired = true;
			core.firstFrameShown = true;
			core.fire('imagesready');
			startPreload();
		}
		function render() {
			var cfg = core.cfg, pyramid = core.pyramid;
			var vs = core.viewSize(), dpr = window.devicePixelRatio || 1;
			ensureCanvasSize(vs, dpr);
			cache.clock++;
			if (!cfg.hasImages || !pyramid.levels.length) {
				ctx.clearRect(0, 0, canvas.width, canvas.height);
				core.updateHotspots(null);
				return;
			}
			var img = core.currentImage();
			if (!pyramid.isTiled()) {
				var whole = cache.get(pyramid.tileUrl(img, 0, 0, 0));
				if (whole) learnSize(whole);
			}
			var r = core.imageRect();
			if (!(r.width > 0) || !pyramid.levels[0].width) {
				/* size still unknown: fetch the image that tells it */
				var first = pyramid.tileUrl(img, 0, 0, 0);
				cache.request(first, 0, true);
				cache.pump();
				settle(cache.failed(first));
				return;
			}
			var level = pyramid.chooseLevel(r.width * dpr), smallest = pyramid.levels.length - 1;
			var wanted = {}, complete = true, sharp = true;
			for (var l = level; ; l++) {
				requestView(img, l, r, vs, wanted);
				var st = levelState(img, l, r, vs);
				if (st.pending) complete = false;
				if (st.pending || st.failed) sharp = false;
				/* a tile given up leaves its place to the next smaller level */
				if (!st.failed || l >= smallest) break;
			}
			var key = img.index + '/' + level;
			if (lastWanted && lastWanted.key !== key) cache.dropQueued(function (url) { return wanted[url]; });
			lastWanted = { key: key };
			var anything = false;
			for (l = sharp ? level : smallest; l >= level; l--) {
				if (!sharp && !anyTile(img, l, r, vs)) continue;
				if (!anything) { ctx.clearRect(0, 0, canvas.width, canvas.height); anything = true; }
				drawLevel(img, l, r, vs, dpr);
			}
			/* without anything to show, keep the previous picture until this one has some */
			if (!anything && lastDrawnImage === img.index) ctx.clearRect(0, 0, canvas.width, canvas.height);
			if (anything) lastDrawnImage = img.index;
			core.updateHotspots(r);
			settle(complete);
		}
		/* the smallest level of every image, so turning never shows an empty view */
		function startPreload() {
			var cfg = core.cfg, pyramid = core.pyramid;
			if (preloadStarted || !cfg.hasImages) return;
			preloadStarted = true;
			var level = pyramid.levels.length - 1;
			if (!pyramid.levels[level].preload && pyramid.isTiled()) return;
			var here = core.currentImage(), list = [];
			for (var s = 0; s < cfg.states; s++) for (var r = 0; r < cfg.rows; r++) for (var c = 0; c < cfg.columns; c++) {
				var dc = Math.abs(c - here.c);
				if (cfg.control.wrapX) dc = Math.min(dc, cfg.columns - dc);
				var near = dc <= 2 && Math.abs(r - here.r) <= 1 && s === here.s;
				if (!cfg.preloadAll && !near) continue;
				list.push({ img: pyramid.imageIndex(c, r, s), prio: 1000 + dc + 100 * Math.abs(r - here.r) + 1000 * Math.abs(s - here.s) });
			}
			var g = pyramid.grid(level);
			list.forEach(function (it) {
				for (var y = 0; y < g.rows; y++) for (var x = 0; x < g.cols; x++) {
					cache.request(pyramid.tileUrl(it.img, level, x, y), it.prio, true);
				}
			});
		}
		/* share of the visible tiles of the current level that are settled */
		function percentLoaded() {
			if (!core.cfg.hasImages) return 1;
			var r = core.imageRect(), vs = core.viewSize();
			if (!(r.width > 0)) return core.currentComplete ? 1 : 0;
			var level = core.pyramid.chooseLevel(r.width * (window.devicePixelRatio || 1));
			var st = levelState(core.currentImage(), level, r, vs), total = st.ready + st.failed + st.pending;
			return total ? (st.ready + st.failed) / total : 1;
		}
		function resetDrawing() {
			lastDrawnImage = -1;
			lastWanted = null;
			imagesReadyFired = false;
			preloadStarted = false;
			core.currentComplete = false;
			core.firstFrameShown = false;
			core.naturalAspect = 0;
		}

		core.render = render;
		core.percentLoaded = percentLoaded;
		core.resetDrawing = resetDrawing;
	}
