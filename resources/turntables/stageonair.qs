// Title: Stage On Air
// Stage On Air turntables on a serial port (57600 baud, 8n1). A command is its text, optionally
// "_" and a value of at least three digits, and a line feed; the controller echoes every line.
// The table shoots by itself: only quick shooting works, stepwise moves fail.

var de = host.language() === "de";
var port = createSerialPort("", 57600, "8n1");
var ECHO_TIMEOUT = 500;
var SHOT_WAIT = 100;

var quickShooting = false;
var stopped = false;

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

function digits(value) {
    var result = String(Math.round(value));
    while (result.length < 3)
        result = "0" + result;
    return result;
}

// True when the controller echoed the command.
function command(name, value) {
    var unread = text(port.readAll());
    if (unread !== "")
        host.debugLog("Old data: " + unread);
    var line = value === undefined ? name : name + "_" + digits(value);
    port.sendString(line + "\n");
    var reply = text(port.readLine(ECHO_TIMEOUT, "\n", false));
    if (reply !== line) {
        host.errorLog("Error! Cmd: " + line + " Reply: " + reply);
        return false;
    }
    return true;
}

// Pre- and post-trigger times go over in tens of milliseconds.
function sendTriggerTimes() {
    return command("OVR_PREFPRETI", preTriggerBox.value() / 10)
           && command("OVR_PREFFOLTI", postTriggerBox.value() / 10);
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

function triggerTimeSetting(label, key) {
    setup.addLabel(label);
    var box = setup.addSpinBox(100, 10000);
    box.suffix = " ms";
    box.setValue(host.loadSetting(key, 500));
    box.onchange = function () {
        host.saveSetting(key, box.value());
        if (port.isOpen)
            sendTriggerTimes();
    };
    setup.addNewLine();
    return box;
}

setup.addLabel("Serial Port:");
var portBox = setup.addPortComboBox();
portBox.setCurrentValue(host.loadSetting("port", ""));
setup.addButton(de ? "verbinden" : "Connect").onclick = exConnect;
setup.addButton(de ? "automatisch verbinden" : "Auto Detect").onclick = autoDetect;
setup.addNewLine();
var preTriggerBox = triggerTimeSetting("Pre Trigger Time:", "pretriggertime");
var postTriggerBox = triggerTimeSetting("Post Trigger Time:", "posttriggertime");

control.addButton("Reset").onclick = function () { command("OVR_RESETPOSANG"); };
[0, 90, 180, 270].forEach(function (angle) {
    control.addButton("Move to " + angle).onclick = function () { command("OVR_GOTOANG", angle); };
});
control.addNewLine();
control.addButton("<<").onclick = function () { command("OVR_TURNCW"); };
control.addButton("Stop").onclick = exAbort;
control.addButton(">>").onclick = function () { command("OVR_TURNCCW"); };
control.addButton("Trigger").onclick = function () { command("OVR_SHOOT"); };
control.setEnabled(false);

function exConnect() {
    port.close();
    var name = portBox.currentValue();
    if (name === undefined)
        return failConnect("No serial port.");
    port.portName = name;
    if (!port.open())
        return failConnect("Cannot open " + name + ".");
    // The controller restarts when the port opens.
    for (var i = 0; i < 20; ++i)
        pause(50);
    port.sendString("\n");
    sleep(100);
    port.readAll();
    if (!command("OVR_RESETPOSANG"))
        return failConnect("No table found.");
    host.saveSetting("port", name);
    control.setEnabled(true);
    host.connected(true);
    return true;
}

function exDisconnect() {
    port.close();
    control.setEnabled(false);
    host.connected(false);
    return true;
}

function exIsConnected() {
    return port.isOpen;
}

function exStart(columns, rows) {
    return command("OVR_SETSTEPS", columns) && command("OVR_STEPSHOOT", 0);
}

// The controller cannot stop at a cell: no result, so a stepwise sequence stops at once.
function exMoveTo(column, row) {
}

function exTriggerCamera() {
    return false;
}

// The table turns once, shooting columns times; each shot is reported as "OVR_SHOOT_" and its
// number.
function exQuickShoot(columns, rows) {
    if (columns <= 0 || rows <= 0) {
        host.errorLog("no rows or columns!");
        return false;
    }
    if (quickShooting) {
        host.errorLog("busy");
        return false;
    }
    quickShooting = true;
    stopped = false;
    var ok = sendTriggerTimes() && command("OVR_SETSTEPS", columns) && command("OVR_STEPSHOOT", 0)
             && command("OVR_SHOOTTURN", 0) && command("OVR_START", 0);
    var shots = 0;
    while (ok && shots < columns && !stopped) {
        if (!port.isOpen) {
            ok = false;
            break;
        }
        if (!port.hasLine("\n") && !port.hasData(SHOT_WAIT))
            continue;
        var match = /^OVR_SHOOT_(\d+)$/.exec(text(port.readLine(ECHO_TIMEOUT, "\n", false)));
        if (match) {
            shots = parseInt(match[1], 10);
            host.updateTablePosition(shots - 1, 0, 0);
        }
    }
    quickShooting = false;
    return ok && !stopped;
}

function exAbort() {
    stopped = true;
    return command("OVR_STOP");
}
