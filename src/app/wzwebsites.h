#pragma once
// The maker's web addresses (product site, news feed, documentation) and the rules for what
// the program fetches and opens. Every host is a setting so that a mirror, or a test server,
// can take its place.
#include <QString>
#include <QUrl>

namespace WzWebSites {

// "network/site": the product's web site (update feed, tutorial, blog).
QUrl site();
// "network/newsfeed": the news feed the welcome dialog shows.
QUrl newsFeed();
// "network/docsite": the documentation site the help redirect points to.
QUrl documentationSite();

// Whether the program may fetch from this address by itself: https, or plain http to this
// machine only (a local mirror or test server).
bool isFetchable(const QUrl &url);
// Whether a link may be handed to the system browser: http and https only, never file:,
// javascript: or another program's scheme.
bool isBrowsable(const QUrl &url);
// Opens url in the system browser when it is browsable; returns whether it was opened. Without
// a browser the address is shown to open by hand.
bool openInBrowser(const QUrl &url);

} // namespace WzWebSites
