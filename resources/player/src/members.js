
	/* ---------- the public members ---------- */

	/* Everything a page, a skin or the live-reload helper calls on the player, apart from
	 * the hotspot and media members that live with their parts. */
	function installMembers(core) {
		var player = core.player, pos = core.pos;
		var variables = table();
		var translations = new Translations();
		var skinTranslations = [];
		var language = '';
		var margins = { left: '0px', top: '0px', right: '0px', bottom: '0px' };
		var stepTimes = { pan: 0, tilt: 0 };
		var fullscreenFallback = false;

		/* ---- listeners and events ---- */
		player.addListener = function (name, fn) {
			if (typeof fn !== 'function') return;
			(core.listeners[name] || (core.listeners[name] = [])).push(fn);
		};
		player.removeEventListener = function (name, fn) {
			var list = core.listeners[name];
			if (!list) return;
			var i = list.indexOf(fn);
			if (i >= 0) list.splice(i, 1);
		};
		player.triggerEvent = function (name, args) { core.fire(name, args); };

		/* ---- variables and custom properties ---- */
		player.addVariable = function (name, type, value, options) {
			var opts = options || {};
			var v = { type: num(type, 0), value: coerce(type, value), ignoreInState: !!num(opts.ignoreInState, 0),
				customProperty: opts.customProperty || null };
			variables[name] = v;
			var def = core.cfg.customProperties[name];
			if (def && def.propertyType === 0 && has(core.cfg.userdataProps, name)) v.value = coerce(v.type, core.cfg.userdataProps[name]);
		};
		function hotspotPropValue(hotspotId, name) {
			var def = core.cfg.customProperties[name];
			var hs = core.findHotspotData(hotspotId);
			if (hs && has(hs.props, name)) return coerce(def ? def.variableType : 0, hs.props[name]);
			return def ? coerce(def.variableType, def.defaultValue) : '';
		}
		player.getVariableValue = function (name, hotspotId) {
			var def = core.cfg.customProperties[name];
			var v = variables[name];
			var isHotspotProp = (def && def.propertyType === 1) || (v && v.customProperty && num(v.customProperty.propertyType, 0) === 1);
			if (isHotspotProp && hotspotId !== undefined && hotspotId !== null && hotspotId !== '') return hotspotPropValue(hotspotId, name);
			if (v) return v.value;
			if (def) return coerce(def.variableType, def.propertyType === 0 && has(core.cfg.userdataProps, name) ? core.cfg.userdataProps[name] : def.defaultValue);
			/* an unknown name reads as empty, which also compares equal to 0 and false */
			return '';
		};
		player.setVariableValue = function (name, value) {
			var v = variables[name];
			if (!v) v = variables[name] = { type: typeof value === 'number' ? 1 : (typeof value === 'boolean' ? 2 : 0), value: undefined, ignoreInState: false };
			var nv = coerce(v.type, value);
			if (nv === v.value) return;
			v.value = nv;
			core.fire('varchanged_' + name);
		};
		player.getCustomPropertyDefaultValue = function (name) {
			var def = core.cfg.customProperties[name];
			return def ? coerce(def.variableType, def.defaultValue) : '';
		};
		player.getHotspotPropValue = function (nodeId, hotspotId, name) { return hotspotPropValue(hotspotId, name); };
		player.setHotspotPropValue = function (nodeId, hotspotId, name, value) {
			var hs = core.findHotspotData(hotspotId);
			if (!hs) return;
			var nv = String(value);
			if (hs.props[name] === nv) return;
			hs.props[name] = nv;
			core.fire('varchanged_' + name);
		};
		player.getNodeUserdataPropValue = function (nodeId, name) {
			var def = core.cfg.customProperties[name];
			if (has(core.cfg.userdataProps, name)) return coerce(def ? def.variableType : 0, core.cfg.userdataProps[name]);
			return def ? coerce(def.variableType, def.defaultValue) : '';
		};

		/* ---- translations ---- */
		/* the texts of link fields: their translations must be addresses too */
		var linkTexts = Object.create(null);
		function rebuildTranslations() {
			translations = new Translations();
			translations.merge(core.cfg.translations);
			skinTranslations.forEach(function (t) { translations.merge(t); });
			linkTexts = Object.create(null);
			core.cfg.pointHotspots.concat(core.cfg.polyHotspots, core.cfg.control.menuLinks).forEach(function (l) {
				if (l.url) linkTexts[l.url] = true;
			});
		}
		player._ = function (text, params) {
			if (typeof text !== 'string') return text;
			var out = translations.lookup(text, player.getLanguage());
			if (linkTexts[text] && !linkAddress(out)) out = text;
			if (params && params.length) {
				for (var i = params.length; i >= 1; i--) out = out.split('%' + i).join(String(params[i - 1]));
			}
			return out;
		};
		player.addTranslations = function (obj) {
			skinTranslations.push(obj);
			translations.merge(obj);
		};
		player.setLanguage = function (code) {
			language = code ? String(code) : '';
			player.languageSet = true;
			core.fire('languagechanged');
		};
		player.getLanguage = function () {
			return translations.resolve(language || translations.projectLanguage);
		};
		player.getProjectTranslations = function () { return core.cfg.projectTranslations.slice(); };

		/* ---- layout ---- */
		player.setApiVersion = function (v) { player.apiVersion = num(v, 0); };
		player.setMargins = function (l, t, r, b) {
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
			core.viewDiv.style.transition = player.transitionsDisabled ? 'none' : transition;
			Object.keys(m).forEach(function (k) { core.viewDiv.style[k] = m[k]; });
			core.checkSize();
		};
		player.getViewerSize = function () { return { width: core.root.clientWidth, height: core.root.clientHeight }; };

		/* ---- navigation ---- */
		player.getX = function () { return core.column(); };
		player.getY = function () { return core.row(); };
		player.getState = function () { return pos.state; };
		player.getViewState = function () { return pos.state; };
		player.changeViewState = function (state, speed) {
			var s = clamp(Math.round(num(state, 0)), 0, core.cfg.states - 1);
			if (s === pos.state) return;
			pos.state = s;
			core.dirty = true;
		};
		player.getColumnsCount = function () { return core.cfg.columns; };
		player.getRowsCount = function () { return core.cfg.rows; };
		player.getStatesCount = function () { return core.cfg.states; };
		player.getZoom = function () { return pos.zoom; };
		player.setZoom = function (z) {
			var v = num(z, 0);
			if (v <= 0) return;
			core.animation = null;
			pos.zoom = v;
			core.limitPosition();
		};
		player.getHasZoom = function () { return core.zoomLimits().max > 1.0001 || core.cfg.view.zoomMin < 1; };
		/* a call after a pause moves a whole step, repeated calls (a held button) glide */
		function stepLog(kind, d, apply) {
			var v = num(d, 0), t = now();
			if (!v) return;
			core.userInput();
			var repeating = t - stepTimes[kind] < STEP_REPEAT_MS;
			stepTimes[kind] = t;
			apply(v, repeating);
			core.limitPosition();
		}
		player.changePanLog = function (d) {
			stepLog('pan', d, function (v, repeating) {
				var delta = v * 0.05;
				pos.fx = repeating ? pos.fx + delta : Math.round(pos.fx) + (delta < 0 ? -1 : 1);
			});
		};
		player.changeTiltLog = function (d) {
			stepLog('tilt', d, function (v, repeating) {
				var delta = v * 0.05;
				pos.fy = repeating ? pos.fy + delta : Math.round(pos.fy) + (delta < 0 ? -1 : 1);
			});
		};
		player.changeFovLog = function (d) {
			var v = num(d, 0);
			if (!v) return;
			core.userInput();
			pos.zoom *= Math.pow(1.02, -v);
			core.limitPosition();
		};
		function viewTarget(col, rw, zoomPercent) {
			var t = {};
			if (!isUnset(col)) t.fx = num(col, pos.fx);
			if (!isUnset(rw)) t.fy = num(rw, pos.fy);
			if (!isUnset(zoomPercent) && num(zoomPercent, 0) > 0) t.zoom = num(zoomPercent, 100) / 100;
			return t;
		}
		player.setPanTiltFov = function (col, rw, zoomPercent) {
			core.userInput();
			core.animateTo(viewTarget(col, rw, zoomPercent), 0);
		};
		player.moveTo = function (col, rw, a, b) {
			core.userInput();
			if (arguments.length <= 3) core.animateTo(viewTarget(col, rw), core.speedToDuration(a));
			else core.animateTo(viewTarget(col, rw, a), core.speedToDuration(b));
		};
		function defaultTarget() {
			var v = core.cfg.view, img = core.fullSize();
			return {
				fx: v.column, fy: v.row, zoom: v.zoomDefault || 1,
				cx: 0.5 + (img.width ? v.centerX / img.width : 0), cy: 0.5 + (img.height ? v.centerY / img.height : 0)
			};
		}
		player.setDefaultView = function () {
			core.animateTo(defaultTarget(), 0);
			pos.state = core.cfg.view.state;
			core.limitPosition();
		};
		player.moveToDefaultView = function (speed, curve) {
			core.userInput();
			core.animateTo(defaultTarget(), core.speedToDuration(speed), curve);
		};
		function panAt(c) {
			var v = core.cfg.view;
			return v.panMin + c * (v.panMax - v.panMin) / core.cfg.columns;
		}
		player.getPan = function () { return panAt(core.column()); };
		player.getPanN = player.getPan;
		player.getPanNorth = player.getPan;
		player.getTilt = function () {
			var v = core.cfg.view;
			return core.cfg.rows > 1 ? v.tiltMin + core.row() * (v.tiltMax - v.tiltMin) / (core.cfg.rows - 1) : v.tiltMin;
		};
		player.getFov = function () { return 90 / pos.zoom; };
		player.getRoll = function () { return 0; };
		player.getViewMode = function () { return core.viewMode; };
		player.changeViewMode = function (m) {
			var v = num(m, 0), next = v === 2 ? 1 - core.viewMode : clamp(v, 0, 1);
			if (next === core.viewMode) return;
			core.viewMode = next;
			core.fire('viewmodechanged');
		};
		player.getProjection = function () { return 0; };
		player.changeProjectionEx = function () {};

		/* ---- automatic rotation ---- */
		player.startAutorotate = function (speed, delay) {
			var ar = core.cfg.autorotate;
			var s = rotationSpeed(speed, ar.speed);
			core.autorotate.speed = Math.abs(s);
			core.autorotate.direction = s < 0 ? -1 : 1;
			core.autorotate.delay = isUnset(delay) ? ar.delay : num(delay, ar.delay);
			core.autorotate.onlyOnce = false;
			core.autorotate.set(true);
		};
		player.stopAutorotate = function () { core.autorotate.set(false); };
		player.toggleAutorotate = function () { if (core.autorotate.active) player.stopAutorotate(); else player.startAutorotate(); };
		player.pauseAutorotate = function () { core.autorotate.pause(true); };
		player.resumeAutorotate = function () { core.autorotate.pause(false); };
		player.getIsAutorotating = function () { return core.autorotate.isTurning(); };
		player.setAutorotateNodeFilter = function () {};

		/* ---- full screen ---- */
		function isNativeFullscreen() { return (document.fullscreenElement || document.webkitFullscreenElement) === core.container; }
		/* where the browser refuses full screen, cover the window instead */
		var savedContainerStyle = null;
		function setPseudoFullscreen(on) {
			fullscreenFallback = on;
			if (on) {
				savedContainerStyle = core.container.getAttribute('style');
				core.container.style.cssText += ';position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:2147483000;';
			} else if (savedContainerStyle === null) {
				core.container.removeAttribute('style');
			} else {
				core.container.setAttribute('style', savedContainerStyle);
			}
			core.fire(on ? 'fullscreenenter' : 'fullscreenexit');
			core.forceSizeChanged();
		}
		player.getIsFullscreen = function () { return fullscreenFallback || isNativeFullscreen(); };
		player.enterFullscreen = function () {
			if (player.getIsFullscreen()) return;
			var req = core.container.requestFullscreen || core.container.webkitRequestFullscreen;
			var fallback = function () { nativeRequested = false; if (!player.getIsFullscreen()) setPseudoFullscreen(true); };
			if (!req) { fallback(); return; }
			try {
				nativeRequested = true;
				var p = req.call(core.container);
				if (p && p.catch) p.catch(fallback);
			} catch (e) { fallback(); }
		};
		player.exitFullscreen = function () {
			if (fullscreenFallback) { setPseudoFullscreen(false); return; }
			if (isNativeFullscreen()) (document.exitFullscreen || document.webkitExitFullscreen).call(document);
		};
		player.toggleFullscreen = function () { if (player.getIsFullscreen()) player.exitFullscreen(); else player.enterFullscreen(); };
		/* one change event per change: count them, the state may already have moved on */
		var inNative = false, nativeRequested = false;
		function onFullscreenChange() {
			if (!isNativeFullscreen() && !inNative && !nativeRequested) return;
			nativeRequested = false;
			inNative = !inNative;
			core.fire(inNative ? 'fullscreenenter' : 'fullscreenexit');
			core.forceSizeChanged();
		}
		document.addEventListener('onfullscreenchange' in document ? 'fullscreenchange' : 'webkitfullscreenchange', onFullscreenChange);

		/* ---- loading ---- */
		player.getPercentLoaded = function () { return core.percentLoaded(); };
		player.getIsTileLoading = function () { return core.cache.busy(); };
		player.getIsLoading = function () {
			var skinLoading = player.checkLoaded.some(function (n) { return n && n.complete === false; });
			return skinLoading || core.configRequested || (core.cfg.hasImages && !core.currentComplete);
		};

		/* ---- a single implicit node ---- */
		player.getCurrentNode = function () { return ''; };
		player.getNodeIds = function () { return [player.getCurrentNode()]; };
		player.getNodesCount = function () { return 1; };
		player.getNodeUserdata = function () { return player.userdata; };
		player.nodeVisited = function (id) { return String(id) === player.getCurrentNode(); };
		player.getNodeDistance = function () { return 0; };
		player.getIsTour = function () { return false; };
		player.openNext = function (url, target) {
			var u = String(url === undefined ? '' : url);
			if (!u || u.charAt(0) === '{') return;
			player.openUrl(u, target);
		};
		player.goBack = function () {};
		player.hasMap = function () { return false; };
		player.hasFloorplan = function () { return false; };
		player.getMapsContainingNode = function () { return []; };
		player.getFloorplanIDs = function () { return []; };
		player.getMapDetails = function () { return { title: '' }; };
		player.setTransition = function () {};
		player.setStartNode = function () { /* one implicit node: nothing to choose */ };

		/* ---- panorama and VR only ---- */
		['enterVR', 'exitVR', 'toggleVR', 'setVRSkinVisibility', 'setUseGyro', 'videoPanoPlay', 'videoPanoStop',
			'videoPanoPause', 'setVideoPanoTime', 'changeLensflares', 'startAnimation', 'resumeAnimation'].forEach(function (name) {
			player[name] = function () {};
		});
		['hasVR', 'isInVR', 'getGyroAvailable', 'getUseGyro'].forEach(function (name) {
			player[name] = function () { return false; };
		});
		player.getVideoPanoTime = function () { return 0; };

		/* ---- environment ---- */
		var os = detectOS(), browser = detectBrowser();
		player.getOS = function () { return os; };
		player.getBrowser = function () { return browser; };
		player.getBrowserTheme = function () {
			return window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches ? 1 : 0;
		};
		player.getIsMobile = function () { return os === 4 || os === 5 || os === 6 || /Mobi/.test(navigator.userAgent || ''); };
		player.getHasTouch = function () { return core.hasTouch; };
		player.getLastActivity = function () { return core.lastActivity; };
		player.getLockedKeyboard = function () { return core.cfg.control.lockedKeyboard; };
		player.openUrl = function (url, target) {
			var u = String(url === undefined || url === null ? '' : url);
			if (!u) return;
			var t = target ? String(target) : '_blank';
			if (t === '_self') window.location.href = u;
			/* the opened page gets no hold on this one */
			else window.open(u, t, 'noopener');
		};
		player.getTitle = function () { return player.userdata.title; };
		/* the skin's texts reach the page only through this */
		player.setSanitizedHtml = setSanitizedHtml;

		/* ---- state kept across a live reload ---- */
		player.getPlayerState = function () {
			var vars = table();
			Object.keys(variables).forEach(function (k) { if (!variables[k].ignoreInState) vars[k] = variables[k].value; });
			return { node: player.getCurrentNode(), column: core.column(), row: core.row(), state: pos.state, zoom: pos.zoom,
				cx: pos.cx, cy: pos.cy, language: language, variables: vars };
		};
		player.setPlayerState = function (s) {
			if (!s || typeof s !== 'object') return;
			if (!core.configApplied) { core.pendingState = s; return; }
			pos.fx = num(s.column, pos.fx); pos.fy = num(s.row, pos.fy); pos.state = num(s.state, pos.state);
			pos.zoom = num(s.zoom, pos.zoom); pos.cx = num(s.cx, pos.cx); pos.cy = num(s.cy, pos.cy);
			core.limitPosition();
			if (s.language) player.setLanguage(s.language);
			Object.keys(s.variables || {}).forEach(function (k) { player.setVariableValue(k, s.variables[k]); });
		};

		/* a new configuration: its translations, and its user data values for custom-property variables */
		core.rebuildTranslations = rebuildTranslations;
		core.applyUserdataProps = function () {
			var cfg = core.cfg;
			Object.keys(variables).forEach(function (name) {
				var def = cfg.customProperties[name];
				if (def && def.propertyType === 0) player.setVariableValue(name, has(cfg.userdataProps, name) ? cfg.userdataProps[name] : def.defaultValue);
			});
		};
	}
