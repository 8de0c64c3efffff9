// Title: Mecha
// Mecha turntables, reached through their own web interface or on a serial port (115200 baud,
// 8n1). A request is a query text; the table answers in XML or JSON, with its position in
// degrees ("d1") and its battery state ("m3"). Connecting is done with the setup's own buttons.

var de = host.language() === "de";
var port = createSerialPort("", 115200, "8n1");
var HTTP_TIMEOUT = 20000;
var SERIAL_TIMEOUT = 30000;
var LINE_TIMEOUT = 1000;
var SHORT_MOVE = 5;
var LONG_MOVE = 30;

var link = null;
var columns = 36;
var degrees = 0;

function text(bytes) {
    var view = new Uint8Array(bytes);
    var result = "";
    for (var i = 0; i < view.length; ++i)
        result += String.fromCharCode(view[i]);
    return result;
}

function number(value) {
    return String(Number(value.toFixed(3)));
}

function parseReply(reply) {
    reply = reply.trim();
    if (reply.charAt(0) === "<")
        return host.xmlToObject(reply);
    try {
        return JSON.parse(reply);
    } catch (e) {
        return {};
    }
}

function show(reply) {
    if (reply.d1 !== undefined && !isNaN(parseFloat(reply.d1))) {
        degrees = parseFloat(reply.d1);
        positionLabel.text = "Pos: " + degrees.toFixed(1) + "°";
    }
    if (reply.m3 !== undefined)
        batteryLabel.text = "Battery: " + reply.m3;
}

// The table's reply as an object, or null when it did not answer.
function request(query) {
    var reply;
    if (link === "http") {
        reply = host.fetchUrl("http://" + ipEdit.text + "/ij?" + query,
                              { timeout: HTTP_TIMEOUT, blocking: true, blockUI: false });
        if (reply === false)
            return null;
    } else if (link === "serial") {
        var unread = text(port.readAll());
        if (unread !== "")
            host.debugLog("Unread data: " + unread);
        port.sendString("##USBRAW##&" + query + "&ij=1\n");
        if (!port.hasLine("\n") && !port.hasData(SERIAL_TIMEOUT))
            return null;
        reply = text(port.readLine(LINE_TIMEOUT, "\n", false));
    } else {
        return null;
    }
    var data = parseReply(reply);
    show(data);
    return data;
}

function motion() {
    return "pr1=" + profileBox.currentValue() + "&ms1=32&sp1=" + speedBox.currentValue();
}

function turnBy(amount) {
    return request(motion() + "&rd1=" + number(amount) + "&synch=true") !== null;
}

function turnTo(target) {
    return request(motion() + "&ad1=" + number(target) + "&synch=true") !== null;
}

// Opens the link and tests it with a beep; the control panel follows the result.
function connectBy(kind) {
    link = kind;
    if (request("beep=1") === null) {
        link = null;
        port.close();
        host.errorLog("No table found.");
        control.setEnabled(false);
        host.connected(false);
        return false;
    }
    control.setEnabled(true);
    host.connected(true);
    return true;
}

function choice(label, key, items, initial) {
    setup.addLabel(label);
    var box = setup.addComboBox();
    items.forEach(function (item) { box.addItem(item[0], item[1]); });
    box.setCurrentValue(host.loadSetting(key, initial));
    box.onchange = function () { host.saveSetting(key, box.currentValue()); };
    return box;
}

function timeSetting(label, key, initial) {
    setup.addLabel(label);
    var box = setup.addSpinBox(1, 10000);
    box.step = 10;
    box.suffix = " ms";
    box.setValue(host.loadSetting(key, initial));
    box.onchange = function () { host.saveSetting(key, box.value()); };
    return box;
}

setup.addLabel("IP:");
var ipEdit = setup.addLineEdit(host.loadSetting("mechaIp", "192.168.4.1"));
setup.addButton(de ? "verbinden" : "connect").onclick = function () {
    port.close();
    if (connectBy("http"))
        host.saveSetting("mechaIp", ipEdit.text);
};
setup.addNewLine();
setup.addLabel("Serial Port:");
var portBox = setup.addPortComboBox();
portBox.setCurrentValue(host.loadSetting("mechaSerialPort", ""));
setup.addButton(de ? "verbinden" : "connect").onclick = function () {
    port.close();
    var name = portBox.currentValue();
    if (name === undefined)
        return;
    port.portName = name;
    if (!port.open()) {
        host.errorLog("Cannot open " + name + ".");
        return;
    }
    if (connectBy("serial"))
        host.saveSetting("mechaSerialPort", name);
};
setup.addNewLine();
var speedBox = choice("Speed:", "mechaSpeed",
                      [["Very Slow", 1], ["Slow", 2], ["Normal", 6], ["Fast", 12], ["Very Fast", 30]], 6);
var profileBox = choice("Profile:", "mechaProfile",
                        [["Light Load", "light"], ["Medium Load", "medium"], ["Heavy Load", "heavy"]], "medium");
setup.addNewLine();
var focusBox = timeSetting("Focus:", "mechaFocus", 100);
var shutterBox = timeSetting("Shutter:", "mechaShutter", 500);

var batteryLabel = control.addLabel("Battery: -");
var positionLabel = control.addLabel("Pos: -");
control.addNewLine();
control.addButton("Reset").onclick = function () { request("sd1=0.0"); };
control.addButton("Go To 0").onclick = function () { turnTo(0); };
control.addButton("<<").onclick = function () { turnBy(-LONG_MOVE); };
control.addButton("<").onmousedown = function () { turnBy(-SHORT_MOVE); };
control.addButton(">").onmousedown = function () { turnBy(SHORT_MOVE); };
control.addButton(">>").onclick = function () { turnBy(LONG_MOVE); };
control.addButton("trigger").onclick = exTriggerCamera;
control.setEnabled(false);

// The capture dock cannot connect this table: its setup buttons do.
function exConnect() {
    return false;
}

function exDisconnect() {
    port.close();
    link = null;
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
    return turnBy(360 / columns);
}

function exMoveTo(column, row) {
    var target = column * 360 / columns;
    while (target - degrees > 180)
        target -= 360;
    while (degrees - target > 180)
        target += 360;
    return turnTo(target);
}

function exTriggerCamera() {
    return request("focus=" + focusBox.value() + "&shutter=" + shutterBox.value()) !== null;
}
