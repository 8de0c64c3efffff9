// Title: MIOPS Capsule
// MIOPS Capsule turntables over Bluetooth Low Energy. Frames are 0x00, the payload's length and
// the payload; the table answers in the same form with a code (0x50 acknowledged, 0x54 current
// step, 0x59 done) and tag-length-value fields, and reports through notifications.

var de = host.language() === "de";
var SERVICES = {
    txService: "{0000fff0-0000-1000-8000-00805f9b34fb}",
    txCharacteristic: "{0000fff5-0000-1000-8000-00805f9b34fb}",
    rxService: "{0000ffe0-0000-1000-8000-00805f9b34fb}",
    rxCharacteristic: "{0000ffe2-0000-1000-8000-00805f9b34fb}"
};
var STEPS_PER_DEGREE = 64 * 122.88 / 7.5;
var CONNECT_TIMEOUT = 10000;
var MOVE_TIMEOUT = 120000;
var POSITION_INTERVAL = 1000;
var ACKNOWLEDGED = 0x50, CURRENT_STEP = 0x54, DONE = 0x59, STEP_TAG = 0x18;
var MOVE = 0x08, POSITION_REQUEST = [0x0F, 0x00, 0x01, 0x01], TRIGGER_PRESS = 0x24, TRIGGER_RELEASE = 0x26;
var RESET = 0x31;
var TURN = 0x00;

var port = null;
var steps = 0;
var columns = 36;
var moving = false;
var moveDone = false;
var stopped = false;
var positionTimer = createTimer(POSITION_INTERVAL);

function pause(ms) {
    var end = Date.now() + ms;
    while (Date.now() < end) {
        host.processEvents();
        sleep(5);
    }
}

function waitUntil(condition, timeout) {
    var end = Date.now() + timeout;
    while (!condition() && Date.now() < end) {
        host.processEvents();
        sleep(5);
    }
    return condition();
}

function send(payload) {
    if (!port)
        return false;
    return port.sendData(new Uint8Array([0x00, payload.length].concat(payload)).buffer) === 1;
}

// Eight bytes, big-endian, two's complement.
function int64Bytes(value) {
    var bytes = [];
    var magnitude = Math.abs(value);
    for (var i = 0; i < 8; ++i) {
        bytes.unshift(magnitude % 256);
        magnitude = Math.floor(magnitude / 256);
    }
    if (value < 0) {
        var carry = 1;
        for (var j = 7; j >= 0; --j) {
            var inverted = 255 - bytes[j] + carry;
            bytes[j] = inverted & 0xFF;
            carry = inverted > 255 ? 1 : 0;
        }
    }
    return bytes;
}

function signedValue(bytes) {
    var value = 0;
    for (var i = 0; i < bytes.length; ++i)
        value = value * 256 + bytes[i];
    if (bytes.length > 0 && bytes[0] & 0x80)
        value -= Math.pow(2, 8 * bytes.length);
    return value;
}

function angle() {
    return steps / STEPS_PER_DEGREE;
}

function showPosition() {
    positionLabel.text = "Pos: " + angle().toFixed(1) + "°";
}

// Answers as they arrive: one or more frames per notification.
function receive(message) {
    var bytes = new Uint8Array(message);
    for (var start = 0; start + 2 < bytes.length; start += bytes[start + 1] + 2) {
        var end = Math.min(bytes.length, start + 2 + bytes[start + 1]);
        var code = bytes[start + 2];
        if (code === DONE)
            moveDone = true;
        if (code !== CURRENT_STEP)
            continue;
        for (var field = start + 3; field + 1 < end; field += 2 + bytes[field + 1]) {
            if (bytes[field] === STEP_TAG) {
                steps = signedValue(Array.prototype.slice.call(bytes, field + 2, field + 2 + bytes[field + 1]));
                showPosition();
            }
        }
    }
}

function moveTo(target) {
    if (moving) {
        host.errorLog("Move already in progress!");
        return false;
    }
    moving = true;
    moveDone = false;
    stopped = false;
    var ok = send([MOVE, STEP_TAG, 8].concat(int64Bytes(Math.round(target * STEPS_PER_DEGREE))))
             && waitUntil(function () { return moveDone || stopped || !port.isOpen; }, MOVE_TIMEOUT) && moveDone;
    moving = false;
    return ok;
}

function turn(direction) {
    send([TURN, 0x00, 1, 1, 0x01, 1, direction, 0x02, 2, 0x03, 0xE8, 0x03, 2, 0x27, 0x10, 0x04, 1, 1]);
}

function stop() {
    stopped = true;
    send([TURN, 0x00, 1, 1, 0x03, 2, 0xFF, 0xFF]);
}

function fail(message) {
    host.messageLog(message);
    control.setEnabled(false);
    host.connected(false);
    return false;
}

positionTimer.ontimeout = function () {
    if (port && port.isOpen && !moving)
        send(POSITION_REQUEST);
};

setup.addLabel("Bluetooth Port:");
var portBox = setup.addBluetoothComboBox("Caps.*");
setup.addButton(de ? "verbinden" : "connect").onclick = exConnect;

var positionLabel = control.addLabel("Pos: -");
control.addButton("Reset").onclick = function () { send([RESET]); };
control.addButton("Goto 0").onclick = function () { exMoveTo(0, 0); };
control.addNewLine();
control.addButton("<<").onclick = function () { turn(1); };
control.addButton("stop").onclick = stop;
control.addButton(">>").onclick = function () { turn(0); };
control.addButton("Trigger").onclick = exTriggerCamera;
control.setEnabled(false);

// Connects to the chosen device, else to the one of the last session once a search has
// found it.
function exConnect() {
    var address = portBox.currentValue();
    if (address === undefined)
        address = host.loadSetting("btport", "");
    if (address === "")
        return fail("No Bluetooth device chosen.");
    exDisconnect();
    port = createBluetoothPort(address, SERVICES);
    port.newMessage.connect(receive);
    if (!port.open())
        return fail("No table found.");
    if (!waitUntil(function () { return port.isOpen; }, CONNECT_TIMEOUT)) {
        port.close();
        return fail("No table found.");
    }
    // The first frame also switches the table's notifications on.
    send(POSITION_REQUEST);
    host.saveSetting("btport", address);
    control.setEnabled(true);
    host.connected(true);
    positionTimer.start();
    return true;
}

function exDisconnect() {
    positionTimer.stop();
    if (port)
        port.close();
    control.setEnabled(false);
    host.connected(false);
    return true;
}

function exIsConnected() {
    return true;
}

function exStart(newColumns, rows) {
    columns = newColumns;
    return true;
}

function exStep() {
    return moveTo(angle() + 360 / columns);
}

function exMoveTo(column, row) {
    var target = column * 360 / columns;
    while (target - angle() > 180)
        target -= 360;
    while (angle() - target > 180)
        target += 360;
    return moveTo(target);
}

function exTriggerCamera() {
    if (!send([TRIGGER_PRESS]))
        return false;
    pause(200);
    return send([TRIGGER_RELEASE]);
}
