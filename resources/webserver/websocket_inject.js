// Live reload for pages of the preview server. Lines starting with // are dropped when
// the script is inserted; the placeholders are filled with the page's prefix and the
// WebSocket port of the program.
var wzWebSocket = null;
function wzCreateWebSocket() {
	try {
		wzWebSocket = new WebSocket("ws://" + window.location.hostname + ":${WZ_WSPORT}");
		wzWebSocket.onopen = function () {
			wzWebSocket.send(JSON.stringify({ action: "register", folder: "${WZ_PREFIX}", url: window.location.href }));
		};
		wzWebSocket.onclose = function () {};
		wzWebSocket.onmessage = function (event) {
			var message = null;
			try { message = JSON.parse(event.data); } catch (e) { message = null; }
			if (!message || typeof message !== "object") return;
			if (message.action === "reload") {
				try {
					window.localStorage.setItem("hlxrState", JSON.stringify(pano.getPlayerState()));
				} catch (e) {
					console.log(e);
				}
				setTimeout(function () { window.location.reload(); }, 0);
				wzWebSocket.send(JSON.stringify({ status: "ok" }));
			} else if (message.action === "goto") {
				console.log("goto " + message.url);
				setTimeout(function () { window.location.href = message.url; }, 0);
				wzWebSocket.send(JSON.stringify({ status: "ok" }));
			}
		};
	} catch (e) {
		console.log(e);
	}
}
window.addEventListener("load", function () {
	wzCreateWebSocket();
	try {
		var text = window.localStorage.getItem("hlxrState");
		window.localStorage.removeItem("hlxrState");
		if (text) {
			var state = JSON.parse(text);
			if (state.node) pano.setStartNode(state.node);
			pano.addListener("configloaded", function () { pano.setPlayerState(state); });
			/* the configuration may have arrived before this page's load event: the player
			 * applies the state at once then, or keeps it for the configuration to come */
			pano.setPlayerState(state);
		}
	} catch (e) {
		console.log(e);
	}
});
