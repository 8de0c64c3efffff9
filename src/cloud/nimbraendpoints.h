#pragma once
// The addresses of the cloud service and of the maker's account site. Each is a setting, so
// that a test server or a staging service can take its place; a value that is not https (or
// plain http to this machine) is ignored, since tokens travel to these addresses.
#include <QString>
#include <QUrl>

struct NimbraEndpoints
{
    QUrl accountSite; // "nimbra/accountsite": OAuth authorize, token and revoke
    QUrl apiBase;     // "nimbra/apibase": every REST path is appended to it
    QUrl dashboard;   // "nimbra/dashboard": the web dashboard the browser is signed in to
    QUrl terms;       // "nimbra/terms": the hosting service's terms page

    static NimbraEndpoints fromSettings();

    QUrl authorizeUrl() const { return withPath(accountSite, QStringLiteral("/oauth/authorize")); }
    QUrl tokenUrl() const { return withPath(accountSite, QStringLiteral("/oauth/token")); }
    QUrl revokeUrl() const { return withPath(accountSite, QStringLiteral("/oauth/revoke")); }
    QUrl dashboardSignInUrl() const { return withPath(dashboard, QStringLiteral("/auth/helixarapp")); }
    // apiBase followed by a path whose segments are already percent-encoded.
    QUrl apiUrl(const QString &encodedPath) const { return withPath(apiBase, encodedPath); }

    // https, or plain http to this machine only.
    static bool isSecure(const QUrl &url);
    // http or https with a host: what an address the service sends (a project's page, its
    // preview) must be before it is fetched or handed to the system's browser.
    static bool isWebAddress(const QUrl &url);
    static QUrl withPath(const QUrl &base, const QString &encodedPath);
};
