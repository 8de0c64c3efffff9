#pragma once
// Whether the web engine may show a page in this process. Chromium keeps the pages it shows in a
// sandbox; where it cannot make one (the program runs as root, or the system allows no user
// namespaces) and nobody switched the sandbox off, it ends the whole process, unsaved work and
// all, as the first page is made. Every web view of the program asks here first.
#include <QString>

#include <functional>

namespace WzWebEngineSandbox {

struct Facts
{
    bool root = false;
    // QTWEBENGINE_DISABLE_SANDBOX, or "--no-sandbox" among the engine's switches.
    bool switchedOff = false;
    bool userNamespaces = true;
};

// What this process is, as the engine will find it.
Facts facts();
// Why pages cannot be shown with these facts, for the user; empty when they can.
QString refusal(const Facts &facts);
// Why pages cannot be shown in this process; empty when they can.
QString refusal();

// Sets the engine's switches that keep peer connections (WebRTC) from sending anything but
// through a proxy (no UDP at all), unless they are set already. Takes effect only before the
// engine starts: at the program's start, and before the first profile of the process.
void keepPeerConnectionsOff();

// Tests stand in for the system's answers (an empty function gives them back).
void setFactsSource(std::function<Facts()> source);

} // namespace WzWebEngineSandbox
