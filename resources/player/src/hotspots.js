
	/* ---------- hotspots ---------- */

	var SVG_NS = 'http://www.w3.org/2000/svg';

	/* Point hotspots sit in their own layer above the image, as skin templates or our own
	 * markers; polygon hotspots are SVG shapes. Both follow the current image's placement. */
	function installHotspots(core) {
		var player = core.player;
		var hotspotViews = [];
		var polyViews = [];
		var polyVisibility = table();
		var polyColors = table();
		var lastHotspotKey = '';
		/* the default markers' labels, which show their titles in the viewer's language */
		var titleLabels = [];
		var titlesFollowLanguage = false;
		function showTitles() {
			titleLabels.forEach(function (t) { t.label.textContent = player._(t.obj.title); });
		}
		core.polygonMode = 0;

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
			var all = core.cfg.pointHotspots.concat(core.cfg.polyHotspots);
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
			el.addEventListener('click', function (e) {
				e.stopPropagation();
				core.fire('hsproxyclick', args());
				if (obj.url) player.openUrl(player._(obj.url), obj.target);
			});
			el.addEventListener('dblclick', function (e) { e.stopPropagation(); core.fire('hsproxydblclick', args()); });
			el.addEventListener('pointerenter', function () { player.setActiveHotspot(obj); core.fire('hsproxyover', args()); });
			el.addEventListener('pointerleave', function () { if (player.hotspot === obj) player.setActiveHotspot(null); core.fire('hsproxyout', args()); });
		}
		function defaultMarker(obj) {
			var el = document.createElement('div');
			var L = core.cfg.label;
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
				titleLabels.push({ label: label, obj: obj });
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
			titleLabels = [];
		}
		function rebuildHotspots() {
			clearHotspots();
			core.cfg.pointHotspots.forEach(function (h) {
				var obj = makeHotspotObject(h);
				var wrap = document.createElement('div');
				wrap.style.cssText = 'position:absolute;left:0;top:0;width:0;height:0;visibility:hidden;';
				var content = null;
				if (core.skinObj && typeof core.skinObj.addSkinHotspot === 'function') {
					try {
						var inst = core.skinObj.addSkinHotspot(obj);
						if (inst && inst.__div) {
							content = inst.__div;
							content.style.pointerEvents = content.style.pointerEvents || 'auto';
						}
					} catch (e) { console.error('Rotavista: skin hotspot "' + h.id + '" failed:', e); }
				}
				wrap.appendChild(content || defaultMarker(obj));
				core.hotspotLayer.appendChild(wrap);
				hotspotViews.push({ data: h, obj: obj, wrap: wrap, shown: null });
			});
			core.cfg.polyHotspots.forEach(function (h) {
				var obj = makeHotspotObject(h);
				var group = document.createElementNS(SVG_NS, 'g');
				group.setAttribute('data-id', h.id);
				core.polyLayer.appendChild(group);
				var view = { data: h, obj: obj, group: group, shapes: [], hover: false };
				group.addEventListener('pointerenter', function () { view.hover = true; core.dirty = true; });
				group.addEventListener('pointerleave', function () { view.hover = false; core.dirty = true; });
				proxyEvents(group, obj);
				polyViews.push(view);
			});
			showTitles();
			if (!titlesFollowLanguage) {
				titlesFollowLanguage = true;
				player.addListener('languagechanged', showTitles);
			}
			core.dirty = true;
		}
		function polyColorsFor(view) {
			var h = view.data, ps = core.cfg.polyStyle, own = polyColors[h.id] || {};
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
			switch (core.polygonMode) {
				case 1: return true;
				case 2: return view.hover;
				case 3: return anyHover;
				default: return false;
			}
		}
		function updateHotspots(r) {
			var vs = core.viewSize(), img = r ? core.currentImage() : null;
			var key = r ? [img.index, r.x, r.y, r.width, r.height, core.polygonMode, vs.width, vs.height].join(',') : 'none';
			var anyHover = polyViews.some(function (v) { return v.hover; });
			var offX = core.viewDiv.offsetLeft, offY = core.viewDiv.offsetTop;
			var full = core.root.getBoundingClientRect();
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
				var shown = core.polygonMode !== -1 && !!loc;
				if (changed) {
					while (v.group.firstChild) v.group.removeChild(v.group.firstChild);
					if (shown) loc.polygons.forEach(function (poly) {
						var el = document.createElementNS(SVG_NS, 'polygon');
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
			if (changed) core.fire('hotspotsupdated');
		}

		/* ---- public members ---- */
		player.setActiveHotspot = function (h) {
			player.hotspot = h || {};
			core.fire('activehotspotchanged');
		};
		player.getHotspot = function (id) { return findHotspotObject(id) || {}; };
		player.getPointHotspotIds = function () { return core.cfg.pointHotspots.map(function (h) { return h.id; }); };
		player.getPolygonMode = function () { return core.polygonMode; };
		player.changePolygonMode = function (m, alt) {
			var a = Math.round(num(m, 0)), next = a;
			if (arguments.length >= 2 && alt !== undefined && alt !== false) next = core.polygonMode === a ? Math.round(num(alt, 0)) : a;
			next = clamp(next, -1, 3);
			polyVisibility = table();
			if (next === core.polygonMode) { core.dirty = true; return; }
			core.polygonMode = next;
			lastHotspotKey = '';
			core.dirty = true;
			core.fire('polymodechanged');
		};
		player.showOnePolyHotspot = function (id) { polyVisibility[id] = true; core.dirty = true; };
		player.hideOnePolyHotspot = function (id) { polyVisibility[id] = false; core.dirty = true; };
		player.toggleOnePolyHotspot = function (id) {
			var v = polyViews.filter(function (p) { return p.data.id === String(id); })[0];
			var shown = polyVisibility[id] !== undefined ? polyVisibility[id] : (v ? polyShown(v, false) : false);
			polyVisibility[id] = !shown;
			core.dirty = true;
		};
		player.changePolyHotspotColor = function (id, bg, bgAlpha, border, borderAlpha) {
			polyColors[id] = { bg: bg, bgAlpha: num(bgAlpha, 1), border: border, borderAlpha: num(borderAlpha, 1) };
			core.dirty = true;
		};

		core.findHotspotData = findHotspotData;
		core.clearHotspots = clearHotspots;
		core.rebuildHotspots = rebuildHotspots;
		core.updateHotspots = updateHotspots;
		/* a new configuration starts from its own polygon style */
		core.resetHotspotStyle = function () {
			polyVisibility = table();
			polyColors = table();
			core.polygonMode = core.cfg.polyStyle.mode;
			lastHotspotKey = '';
		};
		core.hasHotspots = function () { return hotspotViews.length > 0 || polyViews.length > 0; };
	}
