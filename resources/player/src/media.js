
	/* ---------- media ---------- */

	/* Video and audio elements the skin registers by id; "_all" addresses every one of them. */
	function installMedia(core) {
		var player = core.player;
		var media = table();
		var volumes = table();
		volumes._all = 1;

		function mediaNodes(id) {
			if (id === '_all') return Object.keys(media).map(function (k) { return media[k].node; });
			return media[id] ? [media[id].node] : [];
		}
		function applyVolume(id) {
			var all = volumes._all;
			Object.keys(media).forEach(function (k) {
				if (id !== '_all' && k !== id) return;
				var v = has(volumes, k) ? volumes[k] : 1;
				try { media[k].node.volume = clamp(v * all, 0, 1); } catch (e) { /* not a media element */ }
			});
		}
		var soundsPermitted = true;
		function playNode(entry, loop) {
			var node = entry.node, n = num(loop, 1);
			entry.remaining = n <= 0 ? Infinity : n;
			if ('loop' in node) node.loop = n === 0;
			var p;
			try { p = node.play(); } catch (e) { return; }
			if (p && p.catch) p.catch(function () {
				entry.blocked = true;
				if (soundsPermitted) { soundsPermitted = false; core.fire('soundspermittedchanged'); }
			});
		}
		player.registerVideoElement = function (id, node) {
			if (!node) return null;
			var entry = { node: node, remaining: 1, blocked: false };
			media[id] = entry;
			node.addEventListener('play', function () { core.fire('videostarted', { video: node }); });
			node.addEventListener('pause', function () { core.fire('videopaused', { video: node }); });
			node.addEventListener('ended', function () {
				entry.remaining--;
				if (entry.remaining > 0) { try { node.currentTime = 0; node.play(); } catch (e) { /* gone */ } return; }
				core.fire('videoended', { video: node });
			});
			applyVolume(id);
			return node;
		};
		player.getMediaObject = function (id) { return media[id] ? media[id].node : null; };
		player.isPlaying = function (id) {
			var n = media[id] && media[id].node;
			return !!n && n.paused === false && n.ended !== true;
		};
		player.playSound = function (id, loop) { if (media[id]) playNode(media[id], loop); };
		player.playPauseSound = function (id, loop) { if (player.isPlaying(id)) player.pauseSound(id); else player.playSound(id, loop); };
		player.playStopSound = function (id, loop) { if (player.isPlaying(id)) player.stopSound(id); else player.playSound(id, loop); };
		player.pauseSound = function (id) { mediaNodes(id).forEach(function (n) { if (n.pause) n.pause(); }); };
		player.stopSound = function (id) {
			mediaNodes(id).forEach(function (n) { if (n.pause) n.pause(); try { n.currentTime = 0; } catch (e) { /* not seekable */ } });
		};
		player.soundGetTime = function (id) { var n = player.getMediaObject(id); return n ? num(n.currentTime, 0) : 0; };
		player.soundSetTime = function (id, s) { var n = player.getMediaObject(id); if (n) { try { n.currentTime = Math.max(0, num(s, 0)); } catch (e) { /* not seekable */ } } };
		player.soundSetPlaybackRate = function (id, rate) { var n = player.getMediaObject(id); if (n) { try { n.playbackRate = num(rate, 1) || 1; } catch (e) { /* unsupported rate */ } } };
		player.activateSound = function (id, mode) {
			var m = num(mode, 1);
			if (m === 2) m = player.isPlaying(id) ? 0 : 1;
			if (m === 1) player.playSound(id, 1); else player.pauseSound(id);
		};
		player.setMediaVisibility = function (id, mode, ms) {
			var n = player.getMediaObject(id);
			if (!n || !n.style) return;
			var m = num(mode, 1), hidden = n.style.visibility === 'hidden';
			if (m === 2) m = hidden ? 1 : 0;
			var d = num(ms, -1);
			n.style.transition = d >= 0 ? 'opacity ' + d + 'ms' : 'none';
			n.style.opacity = m ? '1' : '0';
			n.style.visibility = m ? 'inherit' : 'hidden';
		};
		player.startAutoplayMedia = function () {
			Object.keys(media).forEach(function (k) { if (media[k].blocked) { media[k].blocked = false; playNode(media[k], media[k].remaining === Infinity ? 0 : 1); } });
			if (!soundsPermitted) { soundsPermitted = true; core.fire('soundspermittedchanged'); }
		};
		player.setVolume = function (id, v) { volumes[id] = clamp(num(v, 1), 0, 1); applyVolume(id); };
		player.changeVolume = function (id, delta) {
			var cur = has(volumes, id) ? volumes[id] : 1;
			player.setVolume(id, cur + num(delta, 0));
		};
		player.mute = function (id) { mediaNodes(id).forEach(function (n) { n.muted = true; }); };
		player.unmute = function (id) { mediaNodes(id).forEach(function (n) { n.muted = false; }); };
		player.toggleMuted = function (id) { mediaNodes(id).forEach(function (n) { n.muted = !n.muted; }); };
		player.getMediaBufferSourceObject = function () { return null; };
		player.getHasSounds = function () { return Object.keys(media).length > 0; };
		player.getSoundsPermitted = function () { return soundsPermitted; };
	}
