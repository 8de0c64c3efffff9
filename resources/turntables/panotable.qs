// Title: Panotable
// Panotable turntables on a serial port (9600 baud, 8n1). A command is its text and a line
// feed; the controller answers "OK". While the table turns, "?" tells how many steps are left.

var de = host.language() === "de";
var port = createSerialPort("", 9600, "8n1");
var REPLY_TIMEOUT = 100;
var MOVE_POLL_INTERVAL = 100;
var QUICK_POLL_INTERVAL = 10;
var DISPLAY_INTERVAL = 500;
var LOST_AFTER_FAILED_READS = 10;
var MODELS = {
    1: { name: "Panotable XL", steps: 19200, laser: true },
    2: { name: "Panotable GR", steps: 165888, laser: false },
    3: { name: "Panotable GR II", steps: 160000, laser: false }
};

var position = 0;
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

function exchange(cmd, timeout) {
    var unread = text(port.readAll());
    if (unread !== "")
        host.debugLog("Unread data: " + unread);
    port.sendString(cmd + "\n");
    return text(port.readLine(timeout || REPLY_TIMEOUT, "\n", false));
}

// True when the controller answered "OK".
function command(cmd, timeout) {
    var reply = exchange(cmd, timeout);
    if (reply !== "OK") {
        host.errorLog("Error! Cmd: " + cmd + " Reply: " + reply);
        return false;
    }
    return true;
}

// Steps still to go (0 when the table stands), or null without an answer.
function remaining() {
    var reply = exchange("?");
    if (reply === "OK")
        return 0;
    var match = /^\?(-?\d+)$/.exec(reply);
    return match ? parseInt(match[1], 10) : null;
}

function model() {
    return MODELS[modelBox.currentValue()] || MODELS[1];
}

function stepsPerRevolution() {
    return model().steps;
}

function showPosition() {
    positionLabel.text = (360 * position / stepsPerRevolution()).toFixed(1) + "°";
}

function prepareMove(factor) {
    return command("SetParam:" + triggerBox.value() + ";0;0;20;0;0")
           && command("Clock:" + Math.round(speedBox.value() * factor))
           && command("Accel:" + Math.round(accelerationBox.value() * factor))
           && command("StepDiv:16");
}

// Waits until the table stands; ten polls without an answer end the wait.
function waitForStop(interval, progress) {
    var silent = 0;
    while (!stopped) {
        pause(interval);
        var left = remaining();
        if (left === 0)
            return true;
        if (left === null) {
            if (++silent >= LOST_AFTER_FAILED_READS)
                return false;
            continue;
        }
        silent = 0;
        if (progress)
            progress(left);
    }
    return false;
}

function move(steps, factor) {
    if (moving) {
        host.errorLog("busy");
        return false;
    }
    moving = true;
    stopped = false;
    var ok = prepareMove(factor) && command(steps >= 0 ? "Move:0;" + steps : "Move:1;" + (-steps));
    if (ok)
        position += steps;
    ok = ok && waitForStop(MOVE_POLL_INTERVAL);
    moving = false;
    showPosition();
    return ok;
}

function moveBy(fraction) {
    move(Math.round(fraction * stepsPerRevolution()), 1);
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

function numberSetting(label, key, initial, minimum, maximum, suffix) {
    setup.addLabel(label);
    var box = setup.addSpinBox(minimum, maximum);
    box.suffix = suffix;
    box.setValue(host.loadSetting(key, initial));
    box.onchange = function () { host.saveSetting(key, box.value()); };
    setup.addNewLine();
    return box;
}

display.ontimeout = function () {
    if (moving || !port.isOpen)
        return;
    if (remaining() === null) {
        if (++failedReads > LOST_AFTER_FAILED_READS) {
            host.errorLog("table connection lost");
            exDisconnect();
        }
        return;
    }
    failedReads = 0;
    showPosition();
};

setup.addLabel("Serial Port:");
var portBox = setup.addPortComboBox();
portBox.setCurrentValue(host.loadSetting("port", ""));
setup.addButton(de ? "verbinden" : "Connect").onclick = exConnect;
setup.addButton(de ? "automatisch verbinden" : "Auto Detect").onclick = autoDetect;
setup.addNewLine();
setup.addLabel("Model:");
var modelBox = setup.addComboBox();
for (var key in MODELS)
    modelBox.addItem(MODELS[key].name, Number(key));
modelBox.setCurrentValue(host.loadSetting("tabletype", 1));
modelBox.onchange = function () {
    host.saveSetting("tabletype", modelBox.currentValue());
    laserButton.visible = model().laser;
};
setup.addNewLine();
var speedBox = numberSetting("Speed:", "speed", 4000, 1, 1000000, " step/s");
var accelerationBox = numberSetting("Acceleration:", "acceleration", 1000, 1, 2000, "");
var triggerBox = numberSetting("Trigger Time:", "triggertime", 500, 100, 10000, " ms");

var positionLabel = control.addLabel("-");
control.addButton("Reset").onclick = function () {
    position = 0;
    showPosition();
};
control.addButton("Move to 0").onclick = function () { exMoveTo(0, 0); };
control.addNewLine();
control.addButton("<<<").onclick = function () { moveBy(-1 / 4); };
control.addButton("<<").onclick = function () { moveBy(-1 / 8); };
control.addButton("<").onclick = function () { moveBy(-1 / 36); };
control.addButton("Stop").onclick = function () {
    stopped = true;
    command("^");
};
control.addButton(">").onclick = function () { moveBy(1 / 36); };
control.addButton(">>").onclick = function () { moveBy(1 / 8); };
control.addButton(">>>").onclick = function () { moveBy(1 / 4); };
control.addNewLine();
control.addButton("Trigger").onclick = exTriggerCamera;
var laserButton = control.addButton("Laser");
laserButton.checkable = true;
laserButton.visible = model().laser;
laserButton.onclick = function () { command("Laser:" + (laserButton.checked ? 1 : 0)); };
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
    // The controller restarts when the port opens; the first command after it may get lost.
    for (var i = 0; i < 20; ++i)
        pause(50);
    port.sendString("cStepDiv:16\n");
    sleep(100);
    port.readAll();
    exchange("StepDiv:16", 1000);
    if (exchange("StepDiv:16", 1000) !== "OK")
        return failConnect("No table found.");
    command("Laser:0");
    command("Translation:1.0");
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
    position = 0;
    laserButton.checked = false;
    return command("Laser:0");
}

function exStep() {
    var revolution = stepsPerRevolution();
    var steps = Math.round((stepIndex + 1) * revolution / columns) - Math.round(stepIndex * revolution / columns);
    if (!move(steps, 1))
        return false;
    stepIndex = (stepIndex + 1) % columns;
    return true;
}

function exMoveTo(column, row) {
    var revolution = stepsPerRevolution();
    var target = Math.round(column * revolution / columns);
    while (target - position > revolution / 2)
        target -= revolution;
    while (position - target > revolution / 2)
        target += revolution;
    if (!move(target - position, 1))
        return false;
    stepIndex = column;
    return true;
}

// One turn with the camera triggered by the controller at every column.
function exQuickShoot(shotColumns, rows) {
    if (shotColumns <= 0 || rows <= 0) {
        host.errorLog("no rows or columns!");
        return false;
    }
    if (moving) {
        host.errorLog("busy");
        return false;
    }
    var revolution = stepsPerRevolution();
    // The first shot falls half a column after the start.
    if (!move(Math.round(revolution / (2 * shotColumns)), 1))
        return false;
    moving = true;
    stopped = false;
    var ok = command("KMove:0;" + revolution + ";" + shotColumns)
             && waitForStop(QUICK_POLL_INTERVAL, function (left) {
                    var done = shotColumns - Math.round(Math.abs(left) * shotColumns / revolution);
                    host.updateTablePosition(Math.max(0, Math.min(shotColumns - 1, done)), 0, 0);
                });
    moving = false;
    return ok;
}

function exAbort() {
    stopped = true;
    return command("#");
}

function exTriggerCamera() {
    return command("Knips", 5000);
}
