#pragma once
// Whether the web engine may show a page in this process. Chromium keeps the pages it shows in a
// sandbox; where it cannot make one (the program runs as root, or the system allows no user
// namespaces) and nobody switched the sandbox off, it ends the whole process, unsaved work and
// all, as the first page is made. Every web view of the program asks here first.
#include <QString>
#include <QtGlobal>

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

// Sets the engine's switches that keep every page of the process off the network below what a
// profile's request interceptor sees: all its connections go to a proxy that refuses them (a port
// of this machine that the process holds and never listens on, so that no other program can
// take it), this machine's own addresses included; peer connections (WebRTC) send nothing but
// through that proxy, so no UDP; and no QUIC. Proxy switches set before are replaced. Takes
// effect only before the engine starts: at the program's start, and before the first profile of
// the process. The pages' own schemes (a profile's scheme handlers, "qrc", "data") are no
// network and stay.
void keepPagesOffTheNetwork();
// The port of that proxy; 0 before keepPagesOffTheNetwork.
quint16 refusingProxyPort();

// Tests stand in for the system's answers (an empty function gives them back).
void setFactsSource(std::function<Facts()> source);

} // namespace WzWebEngineSandbox
