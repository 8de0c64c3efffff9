// Title: Manual turntable
// A turntable turned by hand: every call succeeds at once, so the shooting sequence only waits
// for the camera and the pauses between shots.

setup.addLabel("Manual table");
control.addLabel("Manual table");

function exConnect() {
    host.messageLog("ready!");
    control.setEnabled(true);
    host.connected(true);
    return true;
}

function exDisconnect() {
    return true;
}

function exIsConnected() {
    return true;
}

function exStep() {
    return true;
}

function exMoveTo(column, row) {
    return true;
}

function exStart(columns, rows) {
    return true;
}

function exMultirow() {
    return false;
}
