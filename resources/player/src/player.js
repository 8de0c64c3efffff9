
	/* ---------- the player ---------- */

	/* Builds the layers inside the container, gathers the player's shared state in one core
	 * object that every part receives, lets each part add its functions and public members,
	 * and applies configurations. */
	function Player(containerId) {
		var player = this;
		var container = typeof containerId === 'string' ? document.getElementById(containerId) : containerId;
		if (!container) throw new Error('rotavistaPlayer: no element with id "' + containerId + '"');

		/* ---- layers ---- */
		while (container.firstChild) container.removeChild(container.firstChild);
		var root = document.createElement('div');
		root.style.cssText = 'position:relative;width:100%;height:100%;overflow:hidden;touch-action:none;' +
			'user-select:none;-webkit-user-select:none;-webkit-tap-highlight-color:transparent;outline:none;';
		root.tabIndex = -1;
		var viewDiv = document.createElement('div');
		viewDiv.style.cssText = 'position:absolute;left:0;top:0;right:0;bottom:0;overflow:hidden;';
		var canvas = document.createElement('canvas');
		canvas.style.cssText = 'position:absolute;left:0;top:0;width:100%;height:100%;display:block;';
		var polyLayer = document.createElementNS(SVG_NS, 'svg');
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

		/* ---- the state the parts share ---- */
		var cfg = defaultConfig();
		var core = {
			player: player, container: container, root: root, viewDiv: viewDiv, canvas: canvas, ctx: canvas.getContext('2d'),
			polyLayer: polyLayer, hotspotLayer: hotspotLayer, divSkin: divSkin,
			cfg: cfg, pyramid: new Pyramid(cfg), cache: null, listeners: table(),
			/* fractional column and row, state, zoom and the image point at the view's centre */
			pos: { fx: 0, fy: 0, state: 0, zoom: 1, cx: 0.5, cy: 0.5 },
			dirty: true, animation: null, inertia: null, viewMode: 0, hasTouch: false, lastActivity: now(),
			naturalAspect: 0, firstFrameShown: false, skinObj: null, configApplied: false, pendingState: null,
			/* a configuration request is on its way: the player is loading before it knows its images */
			configRequested: false,
			fire: function (name, args) {
				var list = core.listeners[name];
				if (!list) return;
				list.slice().forEach(function (fn) {
					try { if (args === undefined) fn(); else fn(args); }
					catch (e) { console.error('Rotavista: listener for "' + name + '" failed:', e); }
				});
			}
		};
		core.cache = new TileCache(cfg.memMB * 1048576, cfg.queue, function () { core.dirty = true; });

		/* ---- public data members the skin reads or writes ---- */
		this.divSkin = divSkin;
		this.hotspot = {};
		this.mouse = { x: 0, y: 0 };
		this.checkLoaded = [];
		this.transitionsDisabled = false;
		this.languageSet = false;
		Object.defineProperty(this, 'skinObj', {
			get: function () { return core.skinObj; },
			set: function (s) { core.skinObj = s; core.rebuildHotspots(); markPermeable(); },
			enumerable: true
		});

		installView(core);
		installDrawing(core);
		installInput(core);
		installHotspots(core);
		installMedia(core);
		installMembers(core);
		this.userdata = makeUserdata();

		/* ---- configuration ---- */
		var configGeneration = 0;
		function makeUserdata() {
			var u = {};
			Object.keys(core.cfg.userdata).forEach(function (k) { u[k] = core.cfg.userdata[k]; });
			u.tags = [];
			u.altitude = 0;
			u.nodeid = player.getCurrentNode();
			u.customnodeid = '';
			return u;
		}
		function showMessage(text) {
			messageDiv.textContent = text;
			messageDiv.style.display = text ? 'block' : 'none';
		}
		function applyConfig(newCfg) {
			if (core.hasHotspots()) core.fire('hotspotsremoved');
			core.clearHotspots();
			core.fire('beforechangenode');
			configGeneration++;
			core.configRequested = false;
			core.cfg = newCfg;
			core.pyramid = new Pyramid(newCfg);
			core.cache.clear();
			core.cache.maxBytes = newCfg.memMB * 1048576;
			core.cache.maxActive = newCfg.queue;
			core.resetDrawing();
			core.animation = null;
			core.inertia = null;
			core.resetHotspotStyle();
			core.rebuildTranslations();
			/* the project's texts in the visitor's language, also where the skin brings no translations
			 * of its own to choose it */
			if (!player.languageSet && newCfg.translations) player.setLanguage(window.navigator.language);
			root.style.background = newCfg.view.background ? newCfg.view.backgroundColor : 'transparent';
			core.applyUserdataProps();
			player.setDefaultView();
			var ar = newCfg.autorotate, rotation = core.autorotate;
			rotation.delay = ar.delay;
			rotation.pingpong = ar.pingpong;
			rotation.onlyOnce = ar.onlyOnce;
			rotation.direction = ar.speed < 0 ? -1 : 1;
			rotation.speed = Math.abs(ar.speed);
			rotation.set(ar.start || ar.onlyOnce);
			player.userdata = makeUserdata();
			core.rebuildHotspots();
			showMessage('');
			core.dirty = true;
			core.resetReports();
			core.fire('configloaded');
			core.fire('changenode');
			core.fire('viewerinit');
			core.forceSizeChanged();
			core.configApplied = true;
			if (core.pendingState) { player.setPlayerState(core.pendingState); core.pendingState = null; }
		}
		function loadFailed(what, err, why) {
			console.error('Rotavista: ' + what + ': ' + (err && err.message ? err.message : err));
			showMessage('The object movie could not be loaded.' + (why ? ' ' + why : ''));
		}
		/* A page opened from a file may not read other files: browsers block the request. */
		function blockedOnDisk() {
			if (window.location.protocol !== 'file:') return '';
			return 'This page was opened from a file on disk, and the browser does not let such a page read its ' +
				'configuration. Open it through a web server (the program that made it serves it in its preview), ' +
				'or export it with "Embedded XML", which puts the configuration into the page.';
		}
		this.readConfigString = function (text, base) {
			try { applyConfig(parseConfig(text, base || '')); }
			catch (e) { loadFailed('configuration could not be read', e); }
		};
		function fetchConfig(url) {
			var generation = ++configGeneration;
			core.configRequested = true;
			var xhr = new XMLHttpRequest();
			xhr.open('GET', url, true);
			xhr.onload = function () {
				if (generation !== configGeneration) return;
				core.configRequested = false;
				if (xhr.status !== 0 && (xhr.status < 200 || xhr.status >= 300)) { loadFailed('configuration "' + url + '"', 'HTTP ' + xhr.status); return; }
				player.readConfigString(xhr.responseText, folderOf(url));
			};
			xhr.onerror = function () {
				if (generation === configGeneration) core.configRequested = false;
				loadFailed('configuration "' + url + '"', 'network error', blockedOnDisk());
			};
			xhr.send();
		}
		this.readConfigUrl = fetchConfig;
		this.readConfigUrlAsync = fetchConfig;
		this.getBasePath = function () { return core.cfg.base || ''; };

		/* the page's live-reload helper looks for the player under this name */
		if (window.pano === undefined) window.pano = this;

		core.startView();
	}

	return Player;
})();
