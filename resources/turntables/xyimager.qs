// Title: XY-Imager
// XY-Imager turntables with a camera boom, driven by a programmable controller on a serial
// port (57600 baud, 8o1) in MEWTOCOL-COM frames to station EE: "%", the station, "#", the
// command and its data, the block check (exclusive or of all characters before it, two hex
// digits) and a carriage return. The answer repeats station and command after "$".

var de = host.language() === "de";
var port = createSerialPort("", 57600, "8o1");
var STATION = "EE";
var ANSWER_TIMEOUT = 200;
var TRIES = 3;
var POLL_INTERVAL = 50;
var RAMP_POLLS = 200;
var DISPLAY_INTERVAL = 500;
var LOST_AFTER_FAILED_READS = 20;
var STEPS_PER_REVOLUTION = 9000;

var TABLE_TARGET = 92, BOOM_TARGET = 93, TABLE_POSITION = 102, BOOM_POSITION = 1652;
var SHOOT_COLUMNS = 100, SHOOT_ROWS = 101, SHOT_COLUMN = 103, SHOT_ROW = 104, BOOM_LOW = 106, BOOM_HIGH = 107;
var MOVE_TABLE = 125, MOVE_BOOM = 126, TURN_LEFT = 40, TURN_RIGHT = 41, BOOM_UP = 42, BOOM_DOWN = 43;
var FOCUS = 127, SHUTTER = 128, LASER = 39, COUNTER_RESET = 104, FAST_TABLE = 107, FAST_BOOM = 109;
var DIRECTION = 29, APPLY_SPEED = 101, RESET_TABLE = 52, RESET_BOOM = 114, ONE_ROW = 10, SEVERAL_ROWS = 11;
var POWER_SHOT = 71, START = 16, START_INVERTED = 50, ERROR = 110;
var ERROR_DETAILS = [[111, "Error: No boom movement."], [112, "Error: No table movement."],
                     [113, "Error: No top table movement."], [68, "Error: table parameters to high."],
                     [64, "Error: boom parameters to high."]];

var columns = 36;
var rows = 1;
var column = 0;
var row = 0;
var busy = false;
var stopped = false;
var failedReads = 0;
var display = createTimer(DISPLAY_INTERVAL);

function text(bytes) {
    var view = new Uint8Array(bytes);
    var result = "";
    for (var i = 0; i < view.length; ++i)
        result += String.fromCharCode(view[i]);
    return result;
}

function pause(ms) {
    var end = Date.now() + ms;
    while (Date.now() < end) {
        host.processEvents();
        sleep(5);
    }
}

function hex(value, length) {
    var result = value.toString(16).toUpperCase();
    while (result.length < length)
        result = "0" + result;
    return result;
}

function decimal(value, length) {
    var result = String(value);
    while (result.length < length)
        result = "0" + result;
    return result;
}

function blockCheck(frame) {
    var check = 0;
    for (var i = 0; i < frame.length; ++i)
        check ^= frame.charCodeAt(i);
    return hex(check, 2);
}

// The data of the answer, or null without a proper one.
function exchange(cmd, data) {
    var unread = text(port.readAll());
    if (unread !== "")
        host.debugLog("Old data: " + unread);
    var frame = "%" + STATION + "#" + cmd + data;
    port.sendString(frame + blockCheck(frame) + "\r");
    var answer = text(port.readLine(ANSWER_TIMEOUT, "\r", false));
    var head = "%" + STATION + "$" + cmd;
    var body = answer.substring(0, answer.length - 2);
    if (answer.indexOf(head) !== 0 || blockCheck(body) !== answer.substring(answer.length - 2))
        return null;
    return body.substring(head.length);
}

function request(cmd, data, tries) {
    for (var i = 0; i < (tries || TRIES); ++i) {
        var answer = exchange(cmd, data);
        if (answer !== null)
            return answer;
    }
    return null;
}

// Registers hold 16 bits, sent as four hex digits with their two bytes swapped.
function swapped(value) {
    var digits = hex(value & 0xFFFF, 4);
    return digits.substring(2) + digits.substring(0, 2);
}

// "D", then the register as first and last of the range.
function registerRange(register) {
    return "D" + decimal(register, 5) + decimal(register, 5);
}

function writeRegister(register, value) {
    return request("WD", registerRange(register) + swapped(Math.round(value))) !== null;
}

function readRegister(register, tries) {
    var answer = request("RD", registerRange(register), tries);
    if (answer === null || answer.length < 4)
        return null;
    return parseInt(answer.substring(2, 4) + answer.substring(0, 2), 16);
}

function writeRelay(relay, on) {
    return request("WC", "SR" + decimal(relay, 4) + (on ? "1" : "0")) !== null;
}

// True or false, null without an answer.
function readRelay(relay) {
    var answer = request("RC", "SR" + decimal(relay, 4));
    return answer === null ? null : answer.charAt(0) === "1";
}

function pulse(relay) {
    return writeRelay(relay, true) && writeRelay(relay, false);
}

function reset() {
    return pulse(RESET_TABLE) && pulse(RESET_BOOM);
}

function sendSpeedSettings() {
    return writeRelay(FAST_TABLE, fastTableBox.checked) && writeRelay(FAST_BOOM, fastBoomBox.checked)
           && writeRelay(DIRECTION, directionBox.checked) && pulse(APPLY_SPEED);
}

// False, with the controller's reasons in the log, when it reports an error.
function checkError() {
    if (readRelay(ERROR) !== true)
        return true;
    ERROR_DETAILS.forEach(function (detail) {
        if (readRelay(detail[0]) === true)
            host.errorLog(detail[1]);
    });
    return false;
}

function waitWhileMoving(withBoom) {
    while (!stopped) {
        var table = readRelay(MOVE_TABLE);
        var boom = withBoom ? readRelay(MOVE_BOOM) : false;
        if (table === null || boom === null)
            return false;
        if (!table && !boom)
            return true;
        pause(POLL_INTERVAL);
    }
    return false;
}

function boomTarget(forRow) {
    return boomStartBox.value() + forRow * (boomStopBox.value() - boomStartBox.value()) / (rows - 1);
}

function moveBoom(target) {
    return writeRegister(BOOM_TARGET, target) && writeRelay(MOVE_BOOM, true) && waitWhileMoving(true);
}

function showPositions() {
    var table = readRegister(TABLE_POSITION, 1);
    if (table === null)
        return false;
    var boom = readRegister(BOOM_POSITION, 1);
    tableLabel.text = "Table: " + (360 * table / STEPS_PER_REVOLUTION).toFixed(1) + "°";
    boomLabel.text = "Boom: " + (boom === null ? "-" : boom);
    return true;
}

function failConnect(message) {
    host.errorLog(message);
    port.close();
    control.setEnabled(false);
    host.connected(false);
    return false;
}

function autoDetect() {
    for (var i = 0; i < portBox.count(); ++i) {
        portBox.setCurrentIndex(i);
        host.processEvents();
        if (exConnect())
            return;
    }
}

function checkSetting(label, key) {
    var box = setup.addCheckBox(label);
    box.checked = host.loadSetting(key, false);
    box.onchange = function () {
        host.saveSetting(key, box.checked);
        if (port.isOpen)
            sendSpeedSettings();
    };
    return box;
}

function boomSetting(label, key, initial) {
    control.addLabel(label);
    var box = control.addSpinBox(0, 1000);
    box.setValue(host.loadSetting(key, initial));
    box.onchange = function () { host.saveSetting(key, box.value()); };
    control.addButton("set").onclick = function () {
        var boom = readRegister(BOOM_POSITION);
        if (boom !== null)
            box.setValue(boom);
    };
    control.addNewLine();
    return box;
}

// A relay held on while the button is pressed.
function holdButton(label, relay) {
    var button = control.addButton(label);
    button.onmousedown = function () { writeRelay(relay, true); };
    button.onmouseup = function () { writeRelay(relay, false); };
}

display.ontimeout = function () {
    if (busy || !port.isOpen)
        return;
    if (!showPositions()) {
        if (++failedReads > LOST_AFTER_FAILED_READS) {
            host.errorLog("table connection lost");
            exDisconnect();
        }
        return;
    }
    failedReads = 0;
};

setup.addLabel("Serial Port:");
var portBox = setup.addPortComboBox();
portBox.setCurrentValue(host.loadSetting("port", ""));
setup.addButton(de ? "verbinden" : "Connect").onclick = exConnect;
setup.addButton(de ? "automatisch verbinden" : "Auto Detect").onclick = autoDetect;
setup.addNewLine();
var fastTableBox = checkSetting("Fast Table", "fasttable");
var fastBoomBox = checkSetting("Fast Boom", "fastboom");
var directionBox = checkSetting("Invert Direction", "direction");

var tableLabel = control.addLabel("Table: -");
var boomLabel = control.addLabel("Boom: -");
control.addNewLine();
control.addButton("<<").onclick = function () { writeRelay(TURN_LEFT, true); };
control.addButton("stop").onclick = function () {
    writeRelay(TURN_LEFT, false);
    writeRelay(TURN_RIGHT, false);
};
control.addButton(">>").onclick = function () { writeRelay(TURN_RIGHT, true); };
control.addButton("Reset counter").onclick = function () { pulse(COUNTER_RESET); };
control.addNewLine();
holdButton("up", BOOM_UP);
holdButton("down", BOOM_DOWN);
control.addNewLine();
var boomStartBox = boomSetting("Start:", "boomstart", 100);
var boomStopBox = boomSetting("Stop:", "boomstop", 400);
control.addButton("Trigger").onclick = exTriggerCamera;
var laserButton = control.addButton("Laser");
laserButton.checkable = true;
laserButton.onclick = function () { writeRelay(LASER, laserButton.checked); };
control.setEnabled(false);

function exConnect() {
    display.stop();
    port.close();
    var name = portBox.currentValue();
    if (name === undefined)
        return failConnect("No serial port.");
    port.portName = name;
    if (!port.open())
        return failConnect("Cannot open " + name + ".");
    if (request("RT", "") === null)
        return failConnect("No table found.");
    host.saveSetting("port", name);
    failedReads = 0;
    control.setEnabled(true);
    host.connected(true);
    display.start();
    return true;
}

function exDisconnect() {
    display.stop();
    port.close();
    control.setEnabled(false);
    host.connected(false);
    return true;
}

function exIsConnected() {
    return port.isOpen;
}

function exMultirow() {
    return true;
}

function exStart(newColumns, newRows) {
    columns = newColumns;
    rows = newRows;
    column = 0;
    row = 0;
    busy = true;
    stopped = false;
    laserButton.checked = false;
    var ok = reset() && writeRelay(LASER, false) && pulse(COUNTER_RESET) && sendSpeedSettings()
             && moveBoom(boomStartBox.value()) && checkError();
    busy = false;
    return ok;
}

// The boom goes to its row, the table forward to the column; the position counter starts
// again at each new turn.
function exMoveTo(targetColumn, targetRow) {
    busy = true;
    stopped = false;
    var withBoom = rows > 1 && targetRow !== row;
    var ok = !withBoom || (writeRegister(BOOM_TARGET, boomTarget(targetRow)) && writeRelay(MOVE_BOOM, true));
    var current = ok ? readRegister(TABLE_POSITION) : null;
    if (current !== null) {
        var target = Math.round(targetColumn * STEPS_PER_REVOLUTION / columns);
        while (target < current)
            target += STEPS_PER_REVOLUTION;
        ok = writeRegister(TABLE_TARGET, target) && writeRelay(MOVE_TABLE, true) && waitWhileMoving(withBoom);
    } else {
        ok = false;
    }
    if (ok)
        for (var i = 0; i < RAMP_POLLS && !stopped; ++i)
            pause(10);
    ok = ok && checkError() && (targetColumn !== 0 || pulse(COUNTER_RESET));
    if (ok) {
        column = targetColumn;
        row = targetRow;
    }
    busy = false;
    return ok;
}

function exStep() {
    var nextColumn = column + 1;
    var nextRow = row;
    if (nextColumn >= columns) {
        nextColumn = 0;
        nextRow = (row + 1) % rows;
    }
    return exMoveTo(nextColumn, nextRow);
}

function exQuickShoot(shotColumns, shotRows) {
    if (busy) {
        host.errorLog("busy");
        return false;
    }
    busy = true;
    stopped = false;
    var low = Math.min(boomStartBox.value(), boomStopBox.value());
    var high = Math.max(boomStartBox.value(), boomStopBox.value());
    var start = directionBox.checked ? START_INVERTED : START;
    var ok = reset() && writeRelay(LASER, false) && writeRelay(shotRows > 1 ? SEVERAL_ROWS : ONE_ROW, true)
             && writeRelay(POWER_SHOT, true) && writeRegister(SHOOT_COLUMNS, shotColumns)
             && writeRegister(SHOOT_ROWS, shotRows) && writeRegister(BOOM_LOW, low) && writeRegister(BOOM_HIGH, high)
             && writeRelay(start, true);
    while (ok && !stopped) {
        var shooting = readRelay(start);
        var shotColumn = readRegister(SHOT_COLUMN);
        var shotRow = readRegister(SHOT_ROW);
        if (shooting === null || shotColumn === null || shotRow === null) {
            ok = false;
            break;
        }
        host.updateTablePosition(shotColumn, shotRow, 0);
        if (!shooting)
            break;
        pause(POLL_INTERVAL);
    }
    busy = false;
    return ok && !stopped && checkError();
}

function exTriggerCamera() {
    writeRelay(FOCUS, true);
    sleep(100);
    writeRelay(SHUTTER, true);
    sleep(200);
    return writeRelay(FOCUS, false) && writeRelay(SHUTTER, false);
}

function exAbort() {
    stopped = true;
    var ok = reset();
    [TURN_LEFT, TURN_RIGHT, BOOM_UP, BOOM_DOWN, MOVE_TABLE, MOVE_BOOM].forEach(function (relay) {
        ok = writeRelay(relay, false) && ok;
    });
    return ok;
}
