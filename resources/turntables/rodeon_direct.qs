// Title: Rodeon (direct)
// Rodeon heads driven directly on a serial port (19200 baud, 8n1). Device 0 is the input and
// output module, device 1 the motor. A command is one byte 0xC0 with the device address, the
// command text and a carriage return; the device answers with lines that begin with 0xA0 and
// its address: one that repeats the command and, for a query, one with the data.

var de = host.language() === "de";
var port = createSerialPort("", 19200, "8n1");
var IO_MODULE = 0;
var MOTOR = 1;
var ANSWER_TIMEOUT = 500;
var TRIES = 5;
var PRESENCE_TRIES = 3;
var POLL_INTERVAL = 50;
var DISPLAY_INTERVAL = 500;
var LOST_AFTER_FAILED_READS = 10;
var FAR_AWAY = 1000000;

var stepsPerRevolution = 24000;
var maxAcceleration = 5;
var maxSpeed = 3220;
var columns = 36;
var stepIndex = 0;
var moving = false;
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

function digits(value, count) {
    var result = String(Math.abs(Math.round(value)));
    while (result.length < count)
        result = "0" + result;
    return result;
}

// The next answer line of the device, without its address byte; busy reports are skipped
// unless the busy state was asked for. Null when none comes in time.
function answerLine(address, wantsBusy) {
    var end = Date.now() + ANSWER_TIMEOUT;
    for (var left = ANSWER_TIMEOUT; left > 0; left = end - Date.now()) {
        var line = text(port.readLine(left, "\r", false));
        if (line === "")
            return null;
        if (line.charCodeAt(0) !== (0xA0 | address))
            continue;
        if (!wantsBusy && line.charAt(1) === "b")
            continue;
        return line.substring(1);
    }
    return null;
}

// The data of a query, "" for a command the device repeated, null without a proper answer.
function exchange(address, cmd, isQuery) {
    var unread = text(port.readAll());
    if (unread !== "")
        host.debugLog("unknown port data: " + unread);
    port.sendString(String.fromCharCode(0xC0 | (address & 0x1F)) + cmd + "\r");
    var wantsBusy = cmd === "b";
    if (answerLine(address, wantsBusy) !== cmd)
        return null;
    return isQuery ? answerLine(address, wantsBusy) : "";
}

function request(address, cmd, isQuery, tries) {
    for (var i = 0; i < (tries || TRIES); ++i) {
        var answer = exchange(address, cmd, isQuery);
        if (answer !== null)
            return answer;
    }
    return null;
}

function position(tries) {
    var answer = request(MOTOR, "p", true, tries);
    return answer === null || isNaN(parseInt(answer, 10)) ? null : -parseInt(answer, 10);
}

function showPosition(steps) {
    positionLabel.text = (360 * steps / stepsPerRevolution).toFixed(1) + "°";
}

function startMove(steps, absolute, factor) {
    var frequency = Math.round(maxSpeed * factor * speedBox.value() / 100);
    var acceleration = Math.round(100 / Math.max(0.1, accelerationBox.value()) * maxAcceleration);
    var count = -steps;
    return request(MOTOR, "S" + (count < 0 ? "-" : "+") + digits(count, 7)) !== null
           && request(MOTOR, "F" + digits(frequency, 5)) !== null
           && request(MOTOR, "I2") !== null
           && request(MOTOR, "J9") !== null
           && request(MOTOR, "A" + digits(acceleration, 5)) !== null
           && request(MOTOR, absolute ? "G0" : "G1") !== null;
}

function waitWhileBusy(progress) {
    while (!stopped) {
        pause(POLL_INTERVAL);
        var busy = request(MOTOR, "b", true);
        if (busy === "0")
            return true;
        if (busy === null)
            return false;
        if (progress)
            progress();
    }
    return false;
}

function move(steps, absolute, factor, progress) {
    if (moving) {
        host.errorLog("busy");
        return false;
    }
    moving = true;
    stopped = false;
    var ok = startMove(steps, absolute, factor) && waitWhileBusy(progress);
    moving = false;
    if (!ok && !stopped)
        host.errorLog("Error on move table");
    return ok;
}

function turn(direction, factor) {
    stopped = false;
    startMove(direction * FAR_AWAY, false, factor);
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

// "Device 1: maker model version" for a device that answers.
function findDevice(address) {
    if (request(address, "R", false, PRESENCE_TRIES) === null)
        return false;
    host.messageLog("Device " + address + ": " + request(address, "m", true) + " " + request(address, "w", true) + " "
                    + request(address, "v", true));
    return true;
}

function motorValue(cmd, fallback) {
    var value = parseInt(request(MOTOR, cmd, true), 10);
    return isNaN(value) ? fallback : value;
}

display.ontimeout = function () {
    if (moving || !port.isOpen)
        return;
    var steps = position(1);
    if (steps === null) {
        if (++failedReads > LOST_AFTER_FAILED_READS) {
            host.errorLog("table connection lost");
            exDisconnect();
        }
        return;
    }
    failedReads = 0;
    showPosition(steps);
};

setup.addLabel("Serial Port:");
var portBox = setup.addPortComboBox();
portBox.setCurrentValue(host.loadSetting("port", ""));
setup.addButton(de ? "verbinden" : "Connect").onclick = exConnect;
setup.addButton(de ? "automatisch verbinden" : "Auto Detect").onclick = autoDetect;
setup.addNewLine();
setup.addLabel("Speed:");
var speedBox = setup.addDoubleSpinBox(0.1, 125, 1);
speedBox.suffix = " %";
speedBox.setValue(host.loadSetting("speed", 1.0) * 100);
speedBox.onchange = function () { host.saveSetting("speed", speedBox.value() / 100); };
setup.addNewLine();
setup.addLabel("Acceleration:");
var accelerationBox = setup.addSpinBox(1, 100);
accelerationBox.suffix = " %";
accelerationBox.setValue(host.loadSetting("acceleration", 20));
accelerationBox.onchange = function () { host.saveSetting("acceleration", accelerationBox.value()); };

var positionLabel = control.addLabel("-");
control.addButton("Reset").onclick = function () { request(MOTOR, "N"); };
control.addButton("Move to 0").onclick = function () { exMoveTo(0, 0); };
control.addNewLine();
control.addButton("<<").onclick = function () { turn(-1, 1); };
control.addButton("<").onclick = function () { turn(-1, 0.2); };
control.addButton("Stop").onclick = exAbort;
control.addButton("Stop Here").onclick = function () {
    stopped = true;
    request(MOTOR, "O3");
};
control.addButton(">").onclick = function () { turn(1, 0.2); };
control.addButton(">>").onclick = function () { turn(1, 1); };
control.addNewLine();
control.addButton("Trigger").onclick = exTriggerCamera;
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
    var ioModule = findDevice(IO_MODULE);
    var motor = findDevice(MOTOR);
    if (!ioModule && !motor)
        return failConnect("No table found.");
    stepsPerRevolution = motorValue("u", 24000);
    maxAcceleration = motorValue("a", 5);
    maxSpeed = motorValue("f", 3220);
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

function exStart(newColumns, rows) {
    columns = newColumns;
    stepIndex = 0;
    return request(MOTOR, "N") !== null;
}

function exStep() {
    var steps = Math.round((stepIndex + 1) * stepsPerRevolution / columns)
                - Math.round(stepIndex * stepsPerRevolution / columns);
    if (!move(steps, false, 1))
        return false;
    stepIndex = (stepIndex + 1) % columns;
    return true;
}

function exMoveTo(column, row) {
    var current = position();
    if (current === null) {
        host.errorLog("Error on move table");
        return false;
    }
    var target = Math.round(column * stepsPerRevolution / columns);
    while (target - current > stepsPerRevolution / 2)
        target -= stepsPerRevolution;
    while (current - target > stepsPerRevolution / 2)
        target += stepsPerRevolution;
    if (!move(target, true, 1))
        return false;
    stepIndex = column;
    return true;
}

function exAbort() {
    stopped = true;
    return request(MOTOR, "O2") !== null;
}

function exTriggerCamera() {
    request(IO_MODULE, "L01");
    sleep(20);
    request(IO_MODULE, "L11");
    sleep(200);
    request(IO_MODULE, "L10");
    request(IO_MODULE, "L00");
    return true;
}

function switchOutputsOff(address) {
    ["P00", "P10", "Q000", "Q100"].forEach(function (cmd) { request(address, cmd); });
}

// The motor turns the rows' revolutions in one go while the input and output module triggers
// the camera every column, half a column after each start.
function exQuickShoot(shotColumns, rows) {
    var column = Math.round(stepsPerRevolution / shotColumns);
    var half = digits(column / 2, 5);
    if (request(MOTOR, "N") === null || !move(Math.round(column / 2), false, 1))
        return false;
    ["P01", "P11", "Q010", "Q110"].forEach(function (cmd) { request(MOTOR, cmd); });
    ["P00", "P10", "Q090,01/" + digits(column, 5), "Q095,00/00000", "Q191,01/" + digits(column, 5), "Q195,00/" + half]
        .forEach(function (cmd) { request(IO_MODULE, cmd); });
    var start = position();
    var last = shotColumns * rows - 1;
    var ok = start !== null && move(stepsPerRevolution * rows, false, 1, function () {
        var steps = position();
        if (steps === null)
            return;
        var shot = Math.max(0, Math.min(last, Math.floor((steps - start) * shotColumns / stepsPerRevolution)));
        host.updateTablePosition(shot % shotColumns, Math.floor(shot / shotColumns), 0);
    });
    switchOutputsOff(IO_MODULE);
    switchOutputsOff(MOTOR);
    return ok && !stopped;
}
