// Title: TopShow 3D
// TopShow 3D turntables with a camera arc, on a serial port (9600 baud, 8n1). The motor
// controller takes binary frames of 9 bytes: module address 1, command, type, motor or bank, a
// 32-bit value (big-endian) and the low byte of the sum of the first eight; it answers with 9
// bytes whose third is 100 on success and whose fifth to eighth hold the value.

var de = host.language() === "de";
var port = createSerialPort("", 9600, "8n1");
var MODULE = 1;
var MOTOR = 0;
var OUTPUT_BANK = 2;
var ARC_OUTPUT = 0;
var SHUTTER_OUTPUT = 1;
var ROTATE_LEFT = 1;
var ROTATE_RIGHT = 2;
var STOP = 3;
var MOVE = 4;
var SET_PARAMETER = 5;
var GET_PARAMETER = 6;
var SET_OUTPUT = 14;
var FIRMWARE = 136;
var TARGET_POSITION = 0;
var ACTUAL_POSITION = 1;
var MAX_SPEED = 4;
var MAX_ACCELERATION = 5;
var CURRENT = 6;
var MICROSTEPS = 140;
var ANSWER_TIMEOUT = 100;
var SUCCESS = 100;
var STEPS_PER_REVOLUTION = 125856;
var POSITION_POLLS = 1000;
var ARC_FULL_TRAVEL = 59000;
var HELD_SPEED = 120;

var columns = 36;
var rows = 1;
var column = 0;
var row = 0;
var rotationSpeed = 0;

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

// The value of the answer, or null when the controller did not answer or failed.
function instruction(command, type, motor, value) {
    var unread = port.readAll();
    if (unread.byteLength > 0)
        host.debugLog("Unread data: " + text(unread));
    var frame = new Uint8Array(9);
    frame[0] = MODULE;
    frame[1] = command;
    frame[2] = type;
    frame[3] = motor;
    for (var i = 0; i < 4; ++i)
        frame[4 + i] = (value >>> (24 - 8 * i)) & 0xFF;
    var sum = 0;
    for (var j = 0; j < 8; ++j)
        sum += frame[j];
    frame[8] = sum & 0xFF;
    port.sendData(frame.buffer);
    var answer = new Uint8Array(port.readRawData(ANSWER_TIMEOUT, 9));
    if (answer.length < 9 || answer[2] !== SUCCESS)
        return null;
    return (answer[4] << 24) | (answer[5] << 16) | (answer[6] << 8) | answer[7];
}

function setParameter(parameter, value) {
    return instruction(SET_PARAMETER, parameter, MOTOR, value) !== null;
}

function getParameter(parameter) {
    return instruction(GET_PARAMETER, parameter, MOTOR, 0);
}

function setOutput(output, on) {
    return instruction(SET_OUTPUT, output, OUTPUT_BANK, on ? 1 : 0) !== null;
}

function applySpeed() {
    return setParameter(MAX_SPEED, speedBox.currentValue()) && setParameter(MAX_ACCELERATION, accelerationBox.currentValue());
}

// Moves and polls the position every 10 ms until it is where the controller said it would go.
function move(type, value) {
    var target = instruction(MOVE, type, MOTOR, value);
    if (target === null) {
        host.errorLog("Error on move table");
        return false;
    }
    for (var i = 0; i < POSITION_POLLS; ++i) {
        if (getParameter(ACTUAL_POSITION) === target)
            return true;
        pause(10);
    }
    host.errorLog("Error reaching position.");
    return false;
}

function columnSteps(index) {
    return Math.round((index + 1) * STEPS_PER_REVOLUTION / columns) - Math.round(index * STEPS_PER_REVOLUTION / columns);
}

function rotate(command, speed) {
    instruction(command, 0, MOTOR, speed);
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

function choice(label, key, items, initial) {
    setup.addLabel(label);
    var box = setup.addComboBox();
    items.forEach(function (item) { box.addItem(item[0], item[1]); });
    box.setCurrentValue(host.loadSetting(key, initial));
    box.onchange = function () {
        host.saveSetting(key, box.currentValue());
        if (port.isOpen && key !== "arcrange")
            applySpeed();
    };
    setup.addNewLine();
    return box;
}

setup.addLabel("Serial Port:");
var portBox = setup.addPortComboBox();
portBox.setCurrentValue(host.loadSetting("port", ""));
setup.addButton(de ? "verbinden" : "connect").onclick = exConnect;
setup.addButton(de ? "automatisch verbinden" : "auto detect").onclick = autoDetect;
setup.addNewLine();
var accelerationBox = choice("Acceleration:", "accel",
                             [["Very Slow", 5], ["Slow", 10], ["Normal", 30], ["Fast", 60], ["Very fast", 100]], 30);
var speedBox = choice("Speed:", "Speed2",
                      [["Very Slow", 50], ["Slow", 90], ["Normal", 130], ["Fast", 300], ["Very fast", 500]], 130);
var arcRanges = [];
for (var percent = 5; percent <= 95; percent += 5)
    arcRanges.push([percent + "%", percent / 100]);
arcRanges.push(["100%", 0.999]);
var arcBox = choice("Arc range:", "arcrange", arcRanges, 0.5);

control.addButton("<<").onclick = function () {
    rotationSpeed += 50;
    rotate(ROTATE_LEFT, rotationSpeed);
};
var slowLeft = control.addButton("<");
slowLeft.onmousedown = function () { rotate(ROTATE_LEFT, HELD_SPEED); };
slowLeft.onmouseup = function () { rotate(STOP, 0); };
control.addButton("Stop").onclick = function () {
    rotationSpeed = 0;
    rotate(STOP, 0);
};
var slowRight = control.addButton(">");
slowRight.onmousedown = function () { rotate(ROTATE_RIGHT, HELD_SPEED); };
slowRight.onmouseup = function () { rotate(STOP, 0); };
control.addButton(">>").onclick = function () {
    rotationSpeed += 50;
    rotate(ROTATE_RIGHT, rotationSpeed);
};
control.addNewLine();
control.addButton("Step Left").onclick = function () { move(1, -columnSteps(0)); };
control.addButton("Step Right").onclick = function () { move(1, columnSteps(0)); };
control.addButton("+90 deg").onclick = function () { move(1, STEPS_PER_REVOLUTION / 4); };
control.addButton("-90 deg").onclick = function () { move(1, -STEPS_PER_REVOLUTION / 4); };
control.addButton("Trigger").onclick = exTriggerCamera;
control.setEnabled(false);

function exConnect() {
    port.close();
    var name = portBox.currentValue();
    if (name === undefined)
        return failConnect("No serial port.");
    port.portName = name;
    if (!port.open())
        return failConnect("Cannot open " + name + ".");
    // The first frames after opening may meet a controller that is still waking up.
    for (var i = 0; i < 3; ++i)
        instruction(FIRMWARE, 1, MOTOR, 0);
    host.debugLog("Maximum speed " + getParameter(MAX_SPEED) + ", acceleration " + getParameter(MAX_ACCELERATION));
    var ramp = getParameter(138);
    var microsteps = getParameter(MICROSTEPS);
    if (ramp === null || microsteps === null)
        return failConnect("No table found.");
    applySpeed();
    setParameter(CURRENT, 250);
    getParameter(CURRENT);
    setParameter(MICROSTEPS, 6);
    setParameter(MAX_SPEED, speedBox.currentValue());
    host.saveSetting("port", name);
    control.setEnabled(true);
    host.connected(true);
    return true;
}

function exDisconnect() {
    port.close();
    control.setEnabled(false);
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
    return setParameter(MAX_SPEED, 0) && setParameter(MAX_ACCELERATION, 0) && setParameter(TARGET_POSITION, 0)
           && setParameter(ACTUAL_POSITION, 0) && applySpeed();
}

// One column on; after the last column of a row the arc lifts the camera to the next row.
function exStep() {
    if (!move(1, columnSteps(column)))
        return false;
    if (++column < columns)
        return true;
    column = 0;
    if (row + 1 < rows) {
        ++row;
        setOutput(ARC_OUTPUT, true);
        pause(ARC_FULL_TRAVEL * arcBox.currentValue() / (rows - 1));
        setOutput(ARC_OUTPUT, false);
        pause(1000);
    }
    return true;
}

function exMoveTo(targetColumn, targetRow) {
    var current = getParameter(ACTUAL_POSITION);
    if (current === null) {
        host.errorLog("Error on move table");
        return false;
    }
    var target = Math.round(targetColumn * STEPS_PER_REVOLUTION / columns);
    while (target - current > STEPS_PER_REVOLUTION / 2)
        target -= STEPS_PER_REVOLUTION;
    while (current - target > STEPS_PER_REVOLUTION / 2)
        target += STEPS_PER_REVOLUTION;
    if (!move(0, target))
        return false;
    column = targetColumn;
    return true;
}

function exTriggerCamera() {
    setOutput(SHUTTER_OUTPUT, true);
    sleep(300);
    return setOutput(SHUTTER_OUTPUT, false);
}
