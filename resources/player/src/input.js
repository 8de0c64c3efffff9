
	/* ---------- input: pointers, pinch, wheel, keys, context menu ---------- */

	/* Keys go to one player of the page: the one holding the focus, else the one the user
	 * last pressed, wheeled or focused. Before any such interaction a player that fills
	 * the window takes them (a page that is only the object movie); otherwise the page
	 * keeps its keys, so arrows still scroll a page that embeds a player. */
	var keyboardRoots = [];
	var keyboardOwner;
	function keyboardRootOf(node) {
		for (var i = 0; i < keyboardRoots.length; i++) if (node && keyboardRoots[i].contains(node)) return keyboardRoots[i];
		return null;
	}
	function coversWindow(root) {
		var r = root.getBoundingClientRect(), d = document.documentElement;
		return r.width > 0 && r.left <= 0 && r.top <= 0 && r.right >= d.clientWidth - 1 && r.bottom >= d.clientHeight - 1;
	}
	function keyboardOwnerFor(target) {
		var focused = keyboardRootOf(target);
		if (focused) return focused;
		if (keyboardOwner !== undefined) return keyboardOwner && keyboardOwner.isConnected ? keyboardOwner : null;
		for (var i = 0; i < keyboardRoots.length; i++) if (keyboardRoots[i].isConnected && coversWindow(keyboardRoots[i])) return keyboardRoots[i];
		return null;
	}
	function registerKeyboardRoot(root) {
		if (!keyboardRoots.length) {
			var interacted = function (e) { keyboardOwner = keyboardRootOf(e.target); };
			document.addEventListener('pointerdown', interacted, true);
			document.addEventListener('focusin', interacted, true);
		}
		keyboardRoots.push(root);
		root.addEventListener('wheel', function () { keyboardOwner = root; }, { capture: true, passive: true });
	}

	function installInput(core) {
		var player = core.player, root = core.root, pos = core.pos;
		var pointers = new Map();
		var drag = null;
		var menu = null;
		core.dragging = false;

		/* pointers on skin elements belong to the skin, those on hotspots to the hotspot */
		function reachesView(target) {
			if (!target || target === core.divSkin || !root.contains(target)) return true;
			if (menu && menu.contains(target)) return false;
			if (core.divSkin.contains(target)) return target.wzPermeable === true;
			for (var n = target; n && n !== root; n = n.parentNode) if (n.parentNode === core.hotspotLayer) return false;
			return true;
		}
		function localPoint(e) {
			var r = root.getBoundingClientRect();
			return { x: e.clientX - r.left, y: e.clientY - r.top };
		}
		function pxPerColumn() {
			var cfg = core.cfg, vs = core.viewSize();
			return Math.max(2, vs.width / cfg.columns) * 10 / cfg.control.sensitivity;
		}
		function pxPerRow() {
			var cfg = core.cfg, vs = core.viewSize();
			return Math.max(2, Math.min(vs.height / cfg.rows, 120)) * 10 / cfg.control.sensitivity;
		}
		function movesImage() {
			return core.viewMode === 1 || (core.cfg.control.autoMove && pos.zoom > 1.001);
		}
		function applyDrag(dx, dy) {
			var c = core.cfg.control;
			if (c.swapXY) { var t = dx; dx = dy; dy = t; }
			if (movesImage()) {
				var r = core.imageRect();
				if (r.width > 0) { pos.cx -= dx / r.width; pos.cy -= dy / r.height; }
				return { vx: 0, vy: 0 };
			}
			var colDelta = (c.revX ? -dx : dx) / pxPerColumn();
			var rowDelta = (c.revY ? -dy : dy) / pxPerRow();
			pos.fx += colDelta;
			pos.fy += rowDelta;
			return { vx: colDelta, vy: rowDelta };
		}
		function pinchSpan() {
			var p = Array.from(pointers.values());
			return { dist: Math.hypot(p[0].x - p[1].x, p[0].y - p[1].y), x: (p[0].x + p[1].x) / 2, y: (p[0].y + p[1].y) / 2 };
		}
		/* after a pinch the finger still down goes on dragging from where it is now */
		function followRemainingPointer() {
			var id = pointers.keys().next().value, pt = pointers.get(id);
			drag.id = id;
			drag.start = pt;
			drag.last = pt;
			drag.samples = [];
			drag.captured = false;
		}
		function onPointerDown(e) {
			if (!reachesView(e.target)) return;
			if (e.pointerType === 'touch' && !core.hasTouch) { core.hasTouch = true; core.fire('hastouch'); }
			pointers.set(e.pointerId, localPoint(e));
			core.userInput();
			core.inertia = null;
			core.fire('playerdown');
			if (core.cfg.control.lockedMouse) return;
			if (pointers.size >= 2) {
				if (!drag) return;
				drag.pinch = { dist: pinchSpan().dist, zoom: pos.zoom };
				drag.moved = CLICK_SLOP_PX + 1;
				return;
			}
			core.dragging = true;
			var pt = pointers.get(e.pointerId);
			drag = { start: pt, last: pt, moved: 0, samples: [], pinch: null, captured: false, id: e.pointerId };
			if (core.cfg.control.controller === 3) absoluteMove(pt);
			if (e.pointerType === 'mouse') e.preventDefault();
		}
		function absoluteMove(pt) {
			var cfg = core.cfg, vs = core.viewSize();
			if (!vs.width) return;
			var fx = clamp(pt.x / vs.width, 0, 0.9999) * cfg.columns;
			var fy = clamp(pt.y / vs.height, 0, 0.9999) * cfg.rows;
			pos.fx = cfg.control.revX ? cfg.columns - 1 - Math.floor(fx) : Math.floor(fx);
			if (cfg.rows > 1) pos.fy = cfg.control.revY ? cfg.rows - 1 - Math.floor(fy) : Math.floor(fy);
			core.limitPosition();
		}
		function onPointerMove(e) {
			var pt = localPoint(e);
			player.mouse = { x: pt.x, y: pt.y };
			if (!pointers.has(e.pointerId)) return;
			pointers.set(e.pointerId, pt);
			core.touchActivity();
			var control = core.cfg.control;
			if (!drag || control.lockedMouse) return;
			if (drag.pinch && pointers.size >= 2) {
				var span = pinchSpan();
				if (drag.pinch.dist > 0) core.zoomAround(drag.pinch.zoom * span.dist / drag.pinch.dist, span.x, span.y);
				return;
			}
			if (e.pointerId !== drag.id) return;
			drag.moved = Math.max(drag.moved, Math.hypot(pt.x - drag.start.x, pt.y - drag.start.y));
			/* captured only once it is a drag, so clicks still reach hotspots and polygons */
			if (drag.moved > CLICK_SLOP_PX && !drag.captured) {
				drag.captured = true;
				try { root.setPointerCapture(e.pointerId); } catch (err) { /* pointer already gone */ }
			}
			if (control.controller === 3) { absoluteMove(pt); return; }
			if (control.controller === 2) { drag.last = pt; return; }
			var v = applyDrag(pt.x - drag.last.x, pt.y - drag.last.y);
			drag.last = pt;
			var t = now();
			drag.samples.push({ t: t, vx: v.vx, vy: v.vy });
			while (drag.samples.length && t - drag.samples[0].t > 100) drag.samples.shift();
			core.limitPosition();
		}
		function onPointerUp(e) {
			if (!pointers.has(e.pointerId)) return;
			pointers.delete(e.pointerId);
			core.fire('playerup');
			if (!drag) return;
			if (drag.pinch) {
				/* the pinch goes on with the fingers left, or ends in a drag by the last one */
				if (pointers.size >= 2) drag.pinch = { dist: pinchSpan().dist, zoom: pos.zoom };
				else drag.pinch = null;
				if (pointers.size === 1) followRemainingPointer();
			}
			if (pointers.size) return;
			var control = core.cfg.control;
			var wasClick = drag.moved <= CLICK_SLOP_PX;
			if (!wasClick && control.mass && control.controller === 1 && drag.samples.length > 1) {
				var first = drag.samples[0], span = Math.max(16, now() - first.t);
				var vx = 0, vy = 0;
				drag.samples.forEach(function (s) { vx += s.vx; vy += s.vy; });
				if (now() - drag.samples[drag.samples.length - 1].t < 60) core.inertia = { vx: vx / span, vy: vy / span };
			}
			core.dragging = false;
			drag = null;
			if (!core.inertia) core.snapToGrid();
			if (wasClick) core.fire('playerclick');
		}
		/* a joystick drag turns while held */
		function steering() { return !!drag && core.cfg.control.controller === 2 && !drag.pinch; }
		function stepInertia(dt) {
			var cfg = core.cfg;
			if (steering()) {
				var dx = drag.last.x - drag.start.x, dy = drag.last.y - drag.start.y;
				applyDrag(dx * dt / 250, dy * dt / 250);
				core.limitPosition();
				return;
			}
			var inertia = core.inertia;
			if (!inertia) return;
			/* the exact distance of a decaying speed, so the glide does not depend on the frame rate */
			var decay = Math.pow(INERTIA_DECAY, dt), travel = (1 - decay) / -Math.log(INERTIA_DECAY);
			pos.fx += inertia.vx * travel;
			pos.fy += inertia.vy * travel;
			inertia.vx *= decay;
			inertia.vy *= decay;
			if (!cfg.control.wrapY && (pos.fy <= 0 || pos.fy >= cfg.rows - 1)) inertia.vy = 0;
			if (!cfg.control.wrapX && (pos.fx <= 0 || pos.fx >= cfg.columns - 1)) inertia.vx = 0;
			if (Math.abs(inertia.vx) < 0.0008 && Math.abs(inertia.vy) < 0.0008) {
				core.inertia = null;
				core.snapToGrid();
			}
			core.limitPosition();
		}
		function onWheel(e) {
			if (!reachesView(e.target)) return;
			var control = core.cfg.control;
			var canZoom = player.getHasZoom() && !control.lockedWheel;
			if (control.trapWheel || canZoom) e.preventDefault();
			if (!canZoom) return;
			core.userInput();
			var dy = e.deltaMode === 1 ? e.deltaY * 16 : (e.deltaMode === 2 ? e.deltaY * 400 : e.deltaY);
			if (control.invertWheel) dy = -dy;
			var p = localPoint(e);
			core.zoomAround(pos.zoom * Math.exp(-dy * 0.002 * clamp(control.speedWheel || 1, 0.01, 100)), p.x, p.y);
		}
		function onKeyDown(e) {
			if (core.cfg.control.lockedKeyboard || e.defaultPrevented || e.ctrlKey || e.metaKey || e.altKey) return;
			var t = e.target;
			if (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.nodeName))) return;
			if (keyboardOwnerFor(t) !== root) return;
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
			core.userInput();
			core.animateTo({ fx: Math.round(pos.fx) + (core.cfg.control.revX ? -n : n) }, 0);
		}
		function stepRows(n) {
			core.userInput();
			core.animateTo({ fy: Math.round(pos.fy) + (core.cfg.control.revY ? -n : n) }, 0);
		}
		function zoomBy(factor) {
			core.userInput();
			var vr = core.viewDiv.getBoundingClientRect(), rr = root.getBoundingClientRect();
			core.zoomAround(pos.zoom * factor, vr.left - rr.left + vr.width / 2, vr.top - rr.top + vr.height / 2);
		}
		function onDblClick(e) {
			if (!reachesView(e.target)) return;
			core.fire('playerdblclick');
			if (core.cfg.control.dblClickFullscreen) player.toggleFullscreen();
		}

		/* context menu with the configured entries */
		function closeMenu() { if (menu && menu.parentNode) menu.parentNode.removeChild(menu); menu = null; }
		function onContextMenu(e) {
			closeMenu();
			if (!reachesView(e.target)) return;
			var c = core.cfg.control, items = [];
			if (c.contextFullscreen) {
				items.push({ text: player._(player.getIsFullscreen() ? 'Exit Fullscreen' : 'Enter Fullscreen'),
					action: function () { player.toggleFullscreen(); } });
			}
			/* a link whose address was refused has nothing to open */
			c.menuLinks.forEach(function (m) {
				if (m.url) items.push({ text: player._(m.text || m.url), action: function () { player.openUrl(player._(m.url), '_blank'); } });
			});
			if (!c.hideAbout) items.push({ text: 'Created with Rotavista', action: function () {} });
			if (!items.length) return;
			e.preventDefault();
			var p = localPoint(e);
			menu = document.createElement('div');
			menu.setAttribute('data-rtv-menu', '');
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
		registerKeyboardRoot(root);

		core.steering = steering;
		core.stepInertia = stepInertia;
	}
