#pragma once
// Every account of the machine reads the arguments of every process (/proc/<pid>/cmdline). An
// address of this machine's own servers carries a secret (a served item's token, a sign-in code),
// so it is never handed to another program as an argument: the program writes a page that only
// the user can read, in the user's runtime folder, which forwards the browser to the address, and
// hands over the page's name instead.
#include <QUrl>

namespace WzForwardingPage {

// Whether the address leads to a server of this machine (http or https to a loopback host).
bool isOwnServerAddress(const QUrl &url);
// A new page forwarding to target, readable by the user only; an empty address when none can be
// written (no private runtime folder). The pages a run made go when it ends (what they forward to
// ends with it); as new ones are made, those of runs that ended without removing theirs (killed)
// go, and those older than a few minutes, which a browser has read by then.
QUrl create(const QUrl &target);

} // namespace WzForwardingPage
