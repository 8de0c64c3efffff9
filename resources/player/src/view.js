
	/* ---------- the view: geometry, position, animation, rotation, frame loop ---------- */

	/* Adds to the core what places the image in the view and moves it: the position is a
	 * fractional column and row (drags and rotation stay smooth) with a state, a zoom and
	 * the image point at the view's centre (cx, cy in 0..1). */
	function installView(core) {
		var pos = core.pos;

		/* ---- geometry ---- */
		function viewSize() {
			return { width: core.viewDiv.clientWidth || 0, height: core.viewDiv.clientHeight || 0 };
		}
		/* size of the largest level, or what the configuration and the first image tell */
		function fullSize() {
			var cfg = core.cfg, L = core.pyramid.levels[0];
			var w = L && L.width ? L.width : (cfg.windowWidth || 0);
			var h = L && L.height ? L.height : 0;
			if (!h && w) h = core.naturalAspect ? w * core.naturalAspect : (cfg.windowHeight ? cfg.windowHeight * w / (cfg.windowWidth || w) : w * 0.75);
			return { width: w, height: h };
		}
		/* CSS pixels per full-resolution image pixel at zoom 1 */
		function baseScale() {
			var cfg = core.cfg, img = fullSize(), vs = viewSize();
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
			var v = core.cfg.view, max = v.zoomMax || 1;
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
		function column() {
			var cfg = core.cfg;
			return cfg.control.wrapX ? mod(Math.round(pos.fx), cfg.columns) : clamp(Math.round(pos.fx), 0, cfg.columns - 1);
		}
		function row() {
			var cfg = core.cfg;
			return cfg.control.wrapY ? mod(Math.round(pos.fy), cfg.rows) : clamp(Math.round(pos.fy), 0, cfg.rows - 1);
		}
		function limitPosition() {
			var cfg = core.cfg;
			if (!cfg.control.wrapX) pos.fx = clamp(pos.fx, 0, cfg.columns - 1);
			else if (Math.abs(pos.fx) > cfg.columns * 1000) pos.fx = mod(pos.fx, cfg.columns);
			if (!cfg.control.wrapY) pos.fy = clamp(pos.fy, 0, cfg.rows - 1);
			pos.state = clamp(Math.round(pos.state), 0, cfg.states - 1);
			var lim = zoomLimits();
			pos.zoom = clamp(pos.zoom, lim.min, lim.max);
			core.dirty = true;
		}
		function currentImage() { return core.pyramid.imageIndex(column(), row(), pos.state); }

		/* zooms keeping the image point under (x, y) of the player in place */
		function zoomAround(newZoom, x, y) {
			var before = imageRect();
			var lim = zoomLimits();
			newZoom = clamp(newZoom, lim.min, lim.max);
			if (before.width > 0) {
				var vr = core.viewDiv.getBoundingClientRect(), rr = core.root.getBoundingClientRect();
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

		function touchActivity() { core.lastActivity = now(); }
		function userInput() {
			touchActivity();
			core.animation = null;
			autorotate.interrupt();
		}

		/* ---- animation towards a target view ---- */
		function speedToDuration(speed) {
			var s = num(speed, 0);
			return s <= 0 ? 0 : clamp(2000 / s, 50, 10000);
		}
		function animateTo(target, duration, curve) {
			var cfg = core.cfg;
			core.inertia = null;
			if (!duration) {
				Object.keys(target).forEach(function (k) { pos[k] = target[k]; });
				core.animation = null;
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
			core.animation = { from: from, to: target, start: now(), duration: duration, ease: EASINGS[clamp(num(curve, 0), 0, 3)] || EASINGS[0] };
		}
		function stepAnimation(t) {
			var a = core.animation;
			if (!a) return;
			var k = clamp((t - a.start) / a.duration, 0, 1), e = a.ease(k);
			Object.keys(a.to).forEach(function (key) {
				pos[key] = a.from[key] + (a.to[key] - a.from[key]) * e;
			});
			if (k >= 1) {
				if (a.to.fx !== undefined) pos.fx = Math.round(pos.fx);
				if (a.to.fy !== undefined) pos.fy = Math.round(pos.fy);
				core.animation = null;
			}
			limitPosition();
		}
		function snapToGrid() {
			if (Math.abs(pos.fx - Math.round(pos.fx)) > 1e-6 || Math.abs(pos.fy - Math.round(pos.fy)) > 1e-6) {
				animateTo({ fx: Math.round(pos.fx), fy: Math.round(pos.fy) }, 120, 0);
			}
		}

		/* ---- automatic rotation ---- */
		/* Paused rotation is still switched on (resume goes on); a user interruption only
		 * waits for the configured delay. Every change of what getIsAutorotating() or the
		 * switch tell fires one "autorotatechanged". */
		var autorotate = {
			active: false, paused: false, interrupted: false, direction: 1, travelled: 0,
			speed: 1, delay: 0, onlyOnce: false, pingpong: false,
			set: function (on) {
				on = !!on;
				if (on === this.active && !this.paused) return;
				this.active = on;
				this.paused = false;
				this.interrupted = false;
				this.travelled = 0;
				core.fire('autorotatechanged');
			},
			pause: function (paused) {
				paused = !!paused;
				if (paused === this.paused || !this.active) return;
				this.paused = paused;
				core.fire('autorotatechanged');
			},
			isTurning: function () { return this.active && !this.paused; },
			interrupt: function () {
				if (this.active) this.interrupted = true;
			},
			/* columns per millisecond: speed is degrees per frame at 60 frames a second */
			columnsPerMs: function () {
				var cfg = core.cfg;
				var range = Math.abs(cfg.view.panMax - cfg.view.panMin) || 360;
				return this.speed * 0.06 / (range / cfg.columns);
			},
			step: function (dt) {
				var cfg = core.cfg;
				/* wait for the first picture, turning blank frames helps nobody */
				if (!this.isTurning() || core.dragging || core.animation || !core.firstFrameShown) return;
				if (this.interrupted) {
					if (this.delay > 0 && now() - core.lastActivity >= this.delay * 1000) this.interrupted = false;
					else return;
				}
				/* a single turn never goes past its end, however late the frame */
				var d = this.columnsPerMs() * dt;
				if (this.onlyOnce) d = Math.min(d, cfg.columns - this.travelled);
				pos.fx += d * this.direction;
				this.travelled += d;
				var last = cfg.columns - 1;
				if (this.pingpong || !cfg.control.wrapX) {
					if (pos.fx > last || pos.fx < 0) {
						pos.fx = clamp(pos.fx, 0, last);
						if (this.pingpong) this.direction = -this.direction;
						else this.set(false);
					}
				}
				if (this.onlyOnce && this.travelled >= cfg.columns - 1e-9) {
					pos.fx = Math.round(pos.fx);
					this.set(false);
				}
				limitPosition();
			}
		};

		/* ---- frame loop ---- */
		var lastFrame = 0, tilesBusy = false, lastReported = null;
		function frame(t) {
			var cache = core.cache;
			var dt = lastFrame ? Math.min(100, t - lastFrame) : 16;
			lastFrame = t;
			var busy = !!(core.animation || core.inertia || core.steering());
			stepAnimation(now());
			core.stepInertia(dt);
			autorotate.step(dt);
			if (busy || core.dirty) {
				limitPosition();
				core.dirty = false;
				core.render();
				reportPosition();
			}
			var started = cache.pump();
			if (started && !tilesBusy) { tilesBusy = true; core.fire('tilesrequested'); }
			if (tilesBusy && !cache.busy()) { tilesBusy = false; core.fire('tilesready'); }
			window.requestAnimationFrame(frame);
		}
		function reportPosition() {
			var state = [column(), row(), pos.state, pos.zoom.toFixed(4), pos.cx.toFixed(4), pos.cy.toFixed(4)].join(',');
			if (state === lastReported) return;
			var stateChanged = lastReported !== null && lastReported.split(',')[2] !== String(pos.state);
			lastReported = state;
			core.fire('positionchanged');
			if (stateChanged) core.fire('viewstatechanged');
		}
		/* a new configuration reports its first position afresh */
		function resetReports() { lastReported = null; }

		/* ---- size ---- */
		var lastSize = '';
		function checkSize() {
			var s = core.root.clientWidth + 'x' + core.root.clientHeight + '/' + core.viewDiv.clientWidth + 'x' + core.viewDiv.clientHeight;
			if (s === lastSize) return;
			lastSize = s;
			core.dirty = true;
			core.fire('sizechanged');
		}
		function forceSizeChanged() {
			lastSize = '';
			checkSize();
		}

		function start() {
			if (window.ResizeObserver) new ResizeObserver(checkSize).observe(core.viewDiv);
			window.addEventListener('resize', checkSize);
			var progressSeen = -1;
			window.setInterval(function () {
				core.fire('timer');
				var p = core.player.getPercentLoaded();
				if (p !== progressSeen) { progressSeen = p; core.fire('downloadprogress'); }
			}, TIMER_INTERVAL_MS);
			window.requestAnimationFrame(frame);
		}

		core.viewSize = viewSize;
		core.fullSize = fullSize;
		core.zoomLimits = zoomLimits;
		core.imageRect = imageRect;
		core.column = column;
		core.row = row;
		core.limitPosition = limitPosition;
		core.currentImage = currentImage;
		core.zoomAround = zoomAround;
		core.touchActivity = touchActivity;
		core.userInput = userInput;
		core.speedToDuration = speedToDuration;
		core.animateTo = animateTo;
		core.snapToGrid = snapToGrid;
		core.autorotate = autorotate;
		core.resetReports = resetReports;
		core.checkSize = checkSize;
		core.forceSizeChanged = forceSizeChanged;
		core.startView = start;
	}
