// Title: Kaidan
// Kaidan turntable controllers on a serial port (9600 baud, 8n1). A command is "X", the command
// letters and data, carriage return and line feed; the controller answers with a line ending
// in a carriage return whose text between its first and last characters is the reply.

var de = host.language() === "de";
var port = createSerialPort("", 9600, "8n1");
var REPLY_TIMEOUT = 100;
var POLL_INTERVAL = 50;
var UNCHANGED_POLLS = 10;
var MELODY = [262, 294, 330, 349, 392, 440, 494, 523];

var columns = 36;
var rows = 1;
var stepIndex = 0;
var aborted = false;
var manualSpeed = 0;

function text(bytes) {
    var view = new Uint8Array(bytes);
    var result = "";
    for (var i = 0; i < view.length; ++i)
        result += String.fromCharCode(view[i]);
    return result;
}

// Waits, keeping the window alive (and letting Stop and Abort in).
function pause(ms) {
    var end = Date.now() + ms;
    while (Date.now() < end) {
        host.processEvents();
        sleep(5);
    }
}

function signed(value) {
    return (value < 0 ? "-" : "+") + Math.abs(value);
}

// The reply's text, or null when the controller gave none.
function command(letters) {
    var unread = text(port.readAll());
    if (unread !== "")
        host.debugLog("Unread data: " + unread);
    port.sendString("X" + letters + "\r\n");
    var line = text(port.readLine(REPLY_TIMEOUT, "\r"));
    return line.length > 2 ? line.substring(1, line.length - 1) : null;
}

function position() {
    if (command("Z") === null)
        return null;
    var value = parseInt(text(port.readLine(REPLY_TIMEOUT, "\r")), 10);
    return isNaN(value) ? null : value;
}

function stepsPerRevolution() {
    return stepsBox.value();
}

// Polls until the table stands at target; ten polls without a change mean it never will.
function waitFor(target) {
    var last = null;
    var unchanged = 0;
    while (!aborted) {
        var now = position();
        if (now === target)
            return true;
        if (now === last) {
            if (++unchanged >= UNCHANGED_POLLS) {
                host.errorLog("Error reaching position.");
                return false;
            }
        } else {
            unchanged = 0;
            last = now;
        }
        pause(POLL_INTERVAL);
    }
    return false;
}

function moveRelative(steps) {
    aborted = false;
    var start = position();
    if (start === null || command(signed(steps)) === null) {
        host.errorLog("Error on move table");
        return false;
    }
    return waitFor(start + steps);
}

function moveAbsolute(target) {
    aborted = false;
    if (command("R" + signed(target)) === null) {
        host.errorLog("Error on move table");
        return false;
    }
    return waitFor(target);
}

function sendSettings() {
    command("I" + ivelocityBox.value());
    command("V" + svelocityBox.value());
    command("K" + rampBox.value() + "/" + rampBox.value());
}

function playMelody() {
    for (var i = 0; i < MELODY.length; ++i) {
        command("M+" + MELODY[i]);
        pause(150);
    }
    command("@");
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

// A number of the setup panel, kept in the settings and sent to a connected controller.
function velocitySetting(label, key, initial, maximum) {
    setup.addLabel(label);
    var box = setup.addSpinBox(1, maximum);
    box.setValue(host.loadSetting(key, initial));
    box.onchange = function () {
        host.saveSetting(key, box.value());
        if (port.isOpen)
            sendSettings();
    };
    setup.addNewLine();
    return box;
}

setup.addLabel("Port:");
var portBox = setup.addPortComboBox();
portBox.setCurrentValue(host.loadSetting("port_obji", ""));
setup.addButton(de ? "verbinden" : "Connect").onclick = exConnect;
setup.addButton(de ? "automatisch verbinden" : "Auto Detect").onclick = autoDetect;
setup.addNewLine();
setup.addLabel("Steps per Revolution:");
var stepsBox = setup.addSpinBox(1, 1000000);
stepsBox.setValue(host.loadSetting("steps", 25610));
stepsBox.onchange = function () { host.saveSetting("steps", stepsBox.value()); };
setup.addNewLine();
var ivelocityBox = velocitySetting("Initial Velocity:", "ivelocity", 50, 10000);
var svelocityBox = velocitySetting("Slew Velocity:", "svelocity", 300, 10000);
var rampBox = velocitySetting("Ramp:", "ramp", 40, 1000);
setup.addButton("play").onclick = playMelody;

function turn(direction, faster) {
    manualSpeed = faster ? manualSpeed + 100 : 0;
    command("M" + direction + (faster ? manualSpeed : 50));
}

control.addButton("<<").onclick = function () { turn("+", true); };
control.addButton("<").onclick = function () { turn("+", false); };
control.addButton("Stop").onclick = exAbort;
control.addButton(">").onclick = function () { turn("-", false); };
control.addButton(">>").onclick = function () { turn("-", true); };
control.setEnabled(false);

function exConnect() {
    port.close();
    var name = portBox.currentValue();
    if (name === undefined)
        return failConnect("No serial port.");
    port.portName = name;
    if (!port.open())
        return failConnect("Cannot open " + name + ".");
    port.sendChar(3);
    sleep(200);
    port.readAll();
    port.sendString(" ");
    var controller = text(port.readLine(500, "\r", false)).trim();
    if (controller === "")
        return failConnect("No table found.");
    host.messageLog("Controller Name: " + controller);
    port.sendString("X\r");
    sleep(200);
    host.messageLog("Configuration: " + text(port.readAll()).trim());
    sendSettings();
    host.saveSetting("port_obji", name);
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

function exStart(newColumns, newRows) {
    columns = newColumns;
    rows = newRows;
    stepIndex = 0;
    return command("O") !== null;
}

// One column on; the steps of each column are rounded so that a revolution adds up exactly.
function exStep() {
    var steps = Math.round((stepIndex + 1) * stepsPerRevolution() / columns)
                - Math.round(stepIndex * stepsPerRevolution() / columns);
    if (!moveRelative(steps))
        return false;
    stepIndex = (stepIndex + 1) % columns;
    return true;
}

function exMoveTo(column, row) {
    var revolution = stepsPerRevolution();
    var current = position();
    if (current === null) {
        host.errorLog("Error on move table");
        return false;
    }
    var target = Math.round(column * revolution / columns);
    while (target - current > revolution / 2)
        target -= revolution;
    while (current - target > revolution / 2)
        target += revolution;
    if (!moveAbsolute(target))
        return false;
    stepIndex = column;
    return true;
}

function exAbort() {
    aborted = true;
    manualSpeed = 0;
    command("@");
    return true;
}
