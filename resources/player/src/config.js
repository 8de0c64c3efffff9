
	/* ---------- configuration ---------- */

	function defaultConfig() {
		return {
			columns: 1, rows: 1, states: 1, windowWidth: 0, windowHeight: 0,
			hasImages: false, preloadAll: true, width: 0, height: 0,
			tileSize: DEFAULT_TILE_SIZE, levelBias: 0.4, overlap: 0, tileUrl: '', levels: [], levelsLeftOut: 0,
			imagePath: '', fileExtension: 'png', memMB: 200, queue: 20, aliases: table(),
			control: {
				wrapX: true, wrapY: false, revX: false, revY: false, swapXY: false, controller: 1,
				sensitivity: 10, mass: true, lockedMouse: false, lockedKeyboard: false, lockedWheel: false,
				invertWheel: false, trapWheel: true, speedWheel: 1, autoMove: true,
				dblClickFullscreen: false, contextFullscreen: false, hideAbout: false, menuLinks: []
			},
			view: {
				column: 0, row: 0, state: 0, zoomMin: 1, zoomDefault: 1, zoomMax: 1, zoomMaxPixel: 0,
				centerX: 0, centerY: 0, panMin: 0, panMax: 360, tiltMin: 0, tiltMax: 90,
				background: true, backgroundColor: 'rgba(255,255,255,1)', scaling: 1
			},
			autorotate: { speed: 1, start: false, delay: 0, pingpong: false, onlyOnce: false },
			userdata: { title: '', description: '', author: '', datetime: '', copyright: '', source: '', information: '', comment: '' },
			userdataProps: table(),
			customProperties: table(),
			label: { enabled: true, width: 180, height: 20, textColor: 'rgba(0,0,0,1)', background: true,
				backgroundColor: 'rgba(255,255,255,1)', border: true, borderColor: 'rgba(0,0,0,1)', borderRadius: 1, wordWrap: true },
			polyStyle: { mode: 0, backgroundColor: 0x0000ff, backgroundAlpha: 0.25, borderColor: 0x0000ff, borderAlpha: 1 },
			pointHotspots: [], polyHotspots: [],
			translations: null, projectTranslations: []
		};
	}

	function readPropValues(el) {
		var values = table();
		children(el, 'custompropertyvalue').forEach(function (v) {
			values[attr(v, 'variablename', '')] = attr(v, 'value', '');
		});
		return values;
	}

	/* the tiles of a level, as its grid cuts it */
	function levelTiles(level, tileSize) {
		return Math.max(1, Math.ceil(level.width / tileSize)) * Math.max(1, Math.ceil(level.height / tileSize));
	}

	/* The levels the player follows: each frame walks the visible tiles of several of them, and the
	   preload the tiles of the smallest for every cell. The smallest levels, at most MAX_LEVELS of
	   them holding at most MAX_PYRAMID_TILES tiles together; the larger ones are not shown. */
	function pyramidWithinBounds(levels, tileSize) {
		var kept = [], tiles = 0;
		for (var i = levels.length - 1; i >= 0 && kept.length < MAX_LEVELS; i--) {
			tiles += levelTiles(levels[i], tileSize);
			if (tiles > MAX_PYRAMID_TILES) break;
			kept.unshift(levels[i]);
		}
		if (kept.length < levels.length) {
			console.warn('Rotavista: ' + (levels.length - kept.length) + ' of the ' + levels.length
				+ ' levels are not shown: a pyramid holds at most ' + MAX_LEVELS + ' levels of ' + MAX_PYRAMID_TILES + ' tiles.');
		}
		return kept;
	}

	/* the polygons of a "vertices" text ("x,y;x,y|x,y;..."), taking at most budget.left vertices
	   in all: a polygon beyond it is left out whole, as a part of it would be another shape */
	function readPolygons(text, budget) {
		var polygons = [];
		var parts = String(text).split('|', budget.left + 1);
		for (var i = 0; i < parts.length && budget.left > 0; i++) {
			var points = parts[i].split(';', budget.left + 1);
			if (points.length > budget.left) { budget.left = 0; break; }
			var poly = points.filter(function (s) { return s.indexOf(',') > 0; }).map(function (pt) {
				var xy = pt.split(',', 2);
				return { x: num(xy[0], 0), y: num(xy[1], 0) };
			});
			if (poly.length < 3) continue;
			budget.left -= poly.length;
			polygons.push(poly);
		}
		return polygons;
	}

	function readInput(cfg, input, base) {
		if (!input) return;
		cfg.columns = Math.max(1, Math.round(attrNum(input, 'columns', 1)));
		cfg.rows = Math.max(1, Math.round(attrNum(input, 'rows', 1)));
		cfg.states = Math.max(1, Math.round(attrNum(input, 'states', 1)));
		/* the grid is planned, preloaded and indexed cell by cell: no more cells than a project holds */
		cfg.columns = Math.min(cfg.columns, MAX_CELLS);
		cfg.rows = Math.min(cfg.rows, Math.max(1, Math.floor(MAX_CELLS / cfg.columns)));
		cfg.states = Math.min(cfg.states, Math.max(1, Math.floor(MAX_CELLS / (cfg.columns * cfg.rows))));
		cfg.windowWidth = attrNum(input, 'windowwidth', 0);
		cfg.windowHeight = attrNum(input, 'windowheight', 0);
		cfg.preloadAll = attrFlag(input, 'preload', true);
		cfg.width = attrNum(input, 'width', 0);
		cfg.height = attrNum(input, 'height', 0);
		cfg.memMB = Math.max(32, attrNum(input, 'levelmembmp', 200));
		cfg.queue = clamp(Math.round(attrNum(input, 'levelqueueraw', 20)), 2, 32);
		var levels = children(input, 'level');
		if (levels.length) {
			var size = attrNum(input, 'leveltilesize', DEFAULT_TILE_SIZE);
			/* the tiler cuts with 512 when the stored size is too small to be usable */
			cfg.tileSize = size < 30 ? FALLBACK_TILE_SIZE : Math.min(size, MAX_TILE_SIZE);
			cfg.levelBias = attrNum(input, 'levelbias', 0.4);
			cfg.overlap = attrFlag(input, 'overlap', true) ? 1 : 0;
			cfg.tileUrl = resolveUrl(base, attr(input, 'leveltileurl', 'tiles/c%c_l%r_%y_%x.jpg'));
			var aspect = cfg.width > 0 && cfg.height > 0 ? cfg.height / cfg.width : 0;
			cfg.levels = levels.map(function (l) {
				var w = attrNum(l, 'width', 0);
				var h = attrNum(l, 'height', aspect ? Math.round(w * aspect) : 0);
				return { width: w, height: h, preload: attrFlag(l, 'preload', false) };
			});
			var all = cfg.levels.length;
			cfg.levels = pyramidWithinBounds(cfg.levels, cfg.tileSize);
			/* the tiles keep the names of their levels among all of them, the largest first */
			cfg.levelsLeftOut = all - cfg.levels.length;
			cfg.hasImages = true;
		} else if (input.hasAttribute('imagepath') || input.hasAttribute('fileextension')) {
			cfg.imagePath = resolveUrl(base, attr(input, 'imagepath', 'images'));
			cfg.fileExtension = attr(input, 'fileextension', 'png');
			cfg.tileSize = 0;
			cfg.overlap = 0;
			cfg.levels = [{ width: cfg.width, height: cfg.height, preload: true }];
			cfg.hasImages = true;
		}
		children(child(input, 'aliases'), 'alias').forEach(function (a) {
			cfg.aliases[attr(a, 'id', '')] = attr(a, 'replace', '');
		});
	}

	function readControl(c, el) {
		if (!el) return;
		c.wrapX = attrFlag(el, 'wrapx', true);
		c.wrapY = attrFlag(el, 'wrapy', false);
		c.revX = attrFlag(el, 'revx', false);
		c.revY = attrFlag(el, 'revy', false);
		c.swapXY = attrFlag(el, 'swapxy', false);
		c.controller = attrNum(el, 'controller', 1);
		c.sensitivity = clamp(attrNum(el, 'sensitivity', 10), 1, 20);
		c.mass = attrFlag(el, 'simulatemass', true);
		c.lockedMouse = attrFlag(el, 'lockedmouse', false);
		c.lockedKeyboard = attrFlag(el, 'lockedkeyboard', false);
		c.lockedWheel = attrFlag(el, 'lockedwheel', false);
		c.invertWheel = attrFlag(el, 'invertwheel', false);
		c.trapWheel = attrFlag(el, 'trapwheel', true);
		c.speedWheel = attrNum(el, 'speedwheel', 1);
		c.autoMove = attrFlag(el, 'automovemode', true);
		c.dblClickFullscreen = attrFlag(el, 'dblclickfullscreen', false);
		c.contextFullscreen = attrFlag(el, 'contextfullscreen', false);
		c.hideAbout = attrFlag(el, 'hideabout', false);
		c.menuLinks = children(el, 'menulink').map(function (m) {
			return { text: attr(m, 'text', ''), url: linkAttr(m) };
		});
	}

	/* the "url" of a hotspot or menu link, when it is an address the player opens */
	function linkAttr(el) {
		var url = attr(el, 'url', '');
		if (linkAddress(url)) return url;
		if (url) console.warn('Rotavista: the link "' + url + '" is not a web address and is not opened.');
		return '';
	}

	function readView(v, el) {
		if (!el) return;
		var start = child(el, 'start');
		v.column = attrNum(start, 'column', 0);
		v.row = attrNum(start, 'row', 0);
		v.state = attrNum(start, 'state', 0);
		var zoom = child(el, 'zoom');
		if (zoom) {
			v.zoomMin = Math.max(0.1, attrNum(zoom, 'min', 1));
			v.zoomDefault = attrNum(zoom, 'default', 1);
			v.zoomMax = attrNum(zoom, 'max', 0);
			v.zoomMaxPixel = attrNum(zoom, 'maxpixel', 0);
			if (!v.zoomMax && !v.zoomMaxPixel) v.zoomMax = 1;
			v.centerX = attrNum(zoom, 'centerx', 0);
			v.centerY = attrNum(zoom, 'centery', 0);
		}
		var limits = child(el, 'limits');
		v.panMin = attrNum(limits, 'panmin', 0);
		v.panMax = attrNum(limits, 'panmax', 360);
		v.tiltMin = attrNum(limits, 'tiltmin', 0);
		v.tiltMax = attrNum(limits, 'tiltmax', 90);
		var viewer = child(el, 'viewer');
		v.background = attrFlag(viewer, 'background', true);
		v.backgroundColor = cssColor(attr(viewer, 'backgroundcolor', '0xffffff'));
		v.scaling = attrNum(viewer, 'imagescaling', 1);
	}

	function readHotspots(cfg, el) {
		var labelEl = child(el, 'label');
		if (labelEl) {
			cfg.label = {
				enabled: attrFlag(labelEl, 'enabled', true),
				width: attrNum(labelEl, 'width', 180),
				height: attrNum(labelEl, 'height', 20),
				textColor: cssColor(attr(labelEl, 'textcolor', '0x000000'), attrNum(labelEl, 'textalpha', 1)),
				background: attrFlag(labelEl, 'background', true),
				backgroundColor: cssColor(attr(labelEl, 'backgroundcolor', '0xffffff'), attrNum(labelEl, 'backgroundalpha', 1)),
				border: attrFlag(labelEl, 'border', true),
				borderColor: cssColor(attr(labelEl, 'bordercolor', '0x000000'), attrNum(labelEl, 'borderalpha', 1)),
				borderRadius: attrNum(labelEl, 'borderradius', 1),
				wordWrap: attrFlag(labelEl, 'wordwrap', true)
			};
		}
		var ps = child(el, 'polystyle');
		if (ps) {
			cfg.polyStyle = {
				mode: attrNum(ps, 'mode', 0),
				backgroundColor: attr(ps, 'backgroundcolor', '0x0000ff'),
				backgroundAlpha: attrNum(ps, 'backgroundalpha', 0.25),
				borderColor: attr(ps, 'bordercolor', '0x0000ff'),
				borderAlpha: attrNum(ps, 'borderalpha', 1)
			};
		}
		var base = cfg.base;
		/* every hotspot is placed and tested at each frame: no more than MAX_HOTSPOTS of both kinds */
		var points = children(el, 'hotspot').slice(0, MAX_HOTSPOTS);
		points.forEach(function (h) {
			cfg.pointHotspots.push({
				id: attr(h, 'id', ''), skinid: attr(h, 'skinid', ''), reuse: attrNum(h, 'reuse', 0),
				title: attr(h, 'title', ''), description: attr(h, 'description', ''),
				url: linkAttr(h), target: attr(h, 'target', ''),
				customimage: h.hasAttribute('customimage') ? resolveUrl(base, attr(h, 'customimage', '')) : '',
				customimagewidth: attrNum(h, 'customimagewidth', 0), customimageheight: attrNum(h, 'customimageheight', 0),
				vector: attr(h, 'vector', ''),
				locations: children(h, 'location').map(function (l) {
					return { column: attrNum(l, 'column', 0), row: attrNum(l, 'row', 0), state: attrNum(l, 'state', 0),
						x: attrNum(l, 'x', 0), y: attrNum(l, 'y', 0) };
				}),
				props: readPropValues(h)
			});
		});
		var vertices = { left: MAX_POLYGON_VERTICES };
		children(el, 'polyhotspot').slice(0, MAX_HOTSPOTS - points.length).forEach(function (h) {
			cfg.polyHotspots.push({
				id: attr(h, 'id', ''), title: attr(h, 'title', ''), description: attr(h, 'description', ''),
				url: linkAttr(h), target: attr(h, 'target', ''), reuse: attrNum(h, 'reuse', 0),
				backgroundColor: attr(h, 'backgroundcolor', null), borderColor: attr(h, 'bordercolor', null),
				backgroundAlpha: attr(h, 'backgroundalpha', null), borderAlpha: attr(h, 'borderalpha', null),
				locations: children(h, 'polygon').map(function (p) {
					return { column: attrNum(p, 'column', 0), row: attrNum(p, 'row', 0), state: attrNum(p, 'state', 0),
						polygons: readPolygons(attr(p, 'vertices', ''), vertices)
					};
				}),
				props: readPropValues(h)
			});
		});
		if (vertices.left <= 0) console.warn('Rotavista: polygon hotspots beyond ' + MAX_POLYGON_VERTICES + ' vertices are not shown.');
	}

	function parseConfig(text, base) {
		var cfg = defaultConfig();
		cfg.base = base;
		var doc = new DOMParser().parseFromString(String(text).replace(/^\s+/, ''), 'text/xml');
		var root = doc.documentElement;
		if (!root || root.nodeName !== 'vrobject' || doc.getElementsByTagName('parsererror').length) {
			throw new Error('not a player configuration (root "vrobject" expected)');
		}
		children(root, 'customproperty').forEach(function (p) {
			var name = attr(p, 'variablename', '');
			if (name) cfg.customProperties[name] = {
				variableType: attrNum(p, 'variabletype', 1), propertyType: attrNum(p, 'propertytype', 0),
				defaultValue: attr(p, 'defaultvalue', '')
			};
		});
		readInput(cfg, child(root, 'input'), base);
		readControl(cfg.control, child(root, 'control'));
		readView(cfg.view, child(root, 'view'));
		var ar = child(root, 'autorotate');
		if (ar) {
			cfg.autorotate = { speed: rotationSpeed(attr(ar, 'speed', ''), DEFAULT_ROTATION_SPEED), start: attrFlag(ar, 'start', false), delay: attrNum(ar, 'delay', 0),
				pingpong: attrFlag(ar, 'pingpong', false), onlyOnce: attrFlag(ar, 'onlyonce', false) };
		}
		var ud = child(root, 'userdata');
		if (ud) {
			['title', 'description', 'author', 'datetime', 'copyright', 'source', 'comment'].forEach(function (k) {
				cfg.userdata[k] = attr(ud, k, '');
			});
			cfg.userdata.information = attr(ud, 'info', '');
			cfg.userdataProps = readPropValues(ud);
		}
		readHotspots(cfg, child(root, 'hotspots') || child(root, 'qthotspots'));
		var tr = child(root, 'translations');
		if (tr) {
			var json = child(tr, 'json');
			if (json && json.textContent.trim()) {
				try { cfg.translations = JSON.parse(json.textContent); }
				catch (e) { console.error('Rotavista: translations could not be read: ' + e.message); }
			}
			cfg.projectTranslations = children(tr, 'projecttranslation').map(function (p) {
				return { langCode: attr(p, 'langcode', ''), langName: attr(p, 'langname', '') };
			});
		}
		/* a start view outside the grid falls back to its edge */
		cfg.view.column = clamp(Math.round(cfg.view.column), 0, cfg.columns - 1);
		cfg.view.row = clamp(Math.round(cfg.view.row), 0, cfg.rows - 1);
		cfg.view.state = clamp(Math.round(cfg.view.state), 0, cfg.states - 1);
		return cfg;
	}
