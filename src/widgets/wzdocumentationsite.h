#pragma once

#include <QUrl>

// The documentation site of the setting "network/docsite" without a trailing slash, or the
// maker's own site when the setting holds no http or https address. Every help link is built on
// it, so that a mirror (or a test server) can take the site's place.
QUrl documentationSiteUrl();
