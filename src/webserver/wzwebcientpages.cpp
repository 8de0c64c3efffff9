// The pages the preview server writes itself: the root page, folder listings, the start
// page of a package, and the live-reload script inserted into served pages.
#include "webserver/wzwebcientthread.h"

#include "base/zip/zipreader.h"
#include "webserver/wzinjectedpage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>

#include <qrcodegen.hpp>

#include <algorithm>
#include <memory>

namespace {

// Translates within the context "WzWebServerDialog", with the English text itself as the key:
// rewording a literal passed here loses its translation, and the text then comes back
// untranslated.
QString uiText(const char *text)
{
    return QCoreApplication::translate("WzWebServerDialog", text);
}

// The script lines once per process: whole-line comments dropped, one "\n" after each line.
const QString &liveReloadScript()
{
    // Filled by the first caller and shared afterwards; C++ makes other threads wait for that
    // first run. A resource that cannot be opened leaves the text empty for the life of the
    // process, which injectLiveReload takes as having nothing to insert.
    static const QString script = [] {
        QFile resource(QStringLiteral(":/resources/websocket_inject.js"));
        if (!resource.open(QIODevice::ReadOnly))
            return QString();
        QStringList lines{QStringLiteral("<script>")};
        lines += QString::fromUtf8(resource.readAll()).split(QLatin1Char('\n'));
        lines += QStringLiteral("</script>");
        QString text;
        for (const QString &line : std::as_const(lines)) {
            // Looks at the very start of the line only: an indented "//" line stays. Line ends
            // must be kept when joining, as a comment behind code would otherwise swallow the code
            // that follows it.
            if (!line.startsWith(QLatin1String("//")))
                text += line + QLatin1Char('\n');
        }
        return text;
    }();
    return script;
}

// A text placed inside a JavaScript string literal of an inline script.
QString scriptString(const QString &text)
{
    // JSON does the escaping of quotes, backslashes and control characters; the array is there
    // only because a document cannot hold a bare string. For a"b the document is ["a\"b"], 8
    // characters; taking 4 of them from position 2 leaves a\"b, without quotes around it, since
    // the script supplies those.
    QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    quoted = quoted.mid(2, quoted.size() - 4); // drop ["…"]
    // The HTML parser looks for "</script>" even inside a string literal, so no "<" may remain.
    // JavaScript reads the escape as the same character.
    return quoted.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
}

// Read once per process. Without the resource it is empty and pages go out unstyled. indexPage
// puts it inside the style element as it is, without HTML escaping.
const QByteArray &styleSheet()
{
    static const QByteArray css = [] {
        QFile resource(QStringLiteral(":/resources/webserver.css"));
        return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
    }();
    return css;
}

// The QR code of a page's address as inline SVG, 120 x 120 pixels, so that a phone on the
// network can open the page. Drawn here, no script library needed.
QByteArray qrCodeSvg(const QByteArray &text)
{
    // The lowest error correction level leaves the most room for the address, and so needs the
    // fewest modules.
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(text.constData(), qrcodegen::QrCode::Ecc::LOW);
    const int n = code.getSize();
    QByteArray path;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Each dark module becomes a closed unit square in one shared path: the module at x 3,
            // y 0 adds "M3,0h1v1h-1z". Light modules add nothing, as the white rectangle behind
            // shows through.
            if (code.getModule(x, y))
                path += 'M' + QByteArray::number(x) + ',' + QByteArray::number(y) + "h1v1h-1z";
        }
    }
    // The viewBox counts in modules, so the browser scales any code to 120 pixels: at 21 modules a
    // side, each is about 5.7 pixels wide. Crisp edges avoid hairlines between neighbouring
    // squares.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"120\" viewBox=\"0 0 "
           + QByteArray::number(n) + ' ' + QByteArray::number(n)
           + "\" shape-rendering=\"crispEdges\">"
             "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/><path fill=\"#000\" d=\""
           + path + "\"/></svg>";
}

// A Host header that can stand in an address: name or address characters and a port.
bool isPlainHost(const QByteArray &host)
{
    if (host.isEmpty() || host.size() > 255)
        return false;
    for (char c : host) {
        // Brackets and colons let an IPv6 address with a port through. A slash, "@", quote, space
        // or non-ASCII byte refuses the whole header, so it can change neither the path nor the
        // user part of the address built from it.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
                        || c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// Header lines only: the caller puts the status line before them, and adds the content type, any
// length and the closing blank line after them.
QByteArray WzWebCientThread::commonHeaders(bool cacheable)
{
    // No "Access-Control-Allow-Origin": other sites' pages must not read what this machine serves.
    QByteArray headers = "Server: Tallowmere Software - local test server\r\n";
    headers += cacheable ? "Cache-Control: max-age=120, must-revalidate\r\n"
                         : "Cache-Control: no-cache, must-revalidate\r\nExpires: Fri, 01 Jan 2010 00:00:00 GMT\r\n";
    // Another site a page links to learns the server's origin at most, never an item's token.
    headers += "Referrer-Policy: strict-origin-when-cross-origin\r\nAccept-Ranges: bytes\r\nConnection: close\r\n";
    return headers;
}

// Takes over the page and returns the device to send in its place, or the same page when there is
// no script. The result is longer than the file, so the file's size must not be sent as its
// length.
std::unique_ptr<QIODevice> WzWebCientThread::injectLiveReload(const QString &prefix,
                                                              std::unique_ptr<QIODevice> page) const
{
    const QString &script = liveReloadScript();
    if (script.isEmpty())
        return page;
    // The cached script is shared by all connections, so the placeholders are filled in a copy.
    QString filled = script;
    filled.replace(QLatin1String("${WZ_PREFIX}"), scriptString(prefix));
    filled.replace(QLatin1String("${WZ_WSPORT}"), QString::number(server->liveReloadPort()));
    return std::make_unique<WzInjectedPage>(std::move(page), filled.toUtf8());
}

// Makes the page for a package without a readable index.html of its own. A null package counts as
// one without entries and gets the page that reports no player.
QByteArray WzWebCientThread::packageStartPage(const ZipReader *package)
{
    const QStringList names = package ? package->entryNames() : QStringList();
    // Names are compared whole and with regard to case: a player below a folder, such as
    // "js/skin.js", does not count.
    const bool helixar = names.contains(QStringLiteral("helixar_player.js"));
    const bool rotavista = names.contains(QStringLiteral("rotavista_player.js"));
    const bool skin = names.contains(QStringLiteral("skin.js"));
    QByteArray page = "<!DOCTYPE html>\n"
                      "<html>\n"
                      "\t<head>\n"
                      "\t\t<meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\" />\n"
                      "\t\t<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\" /> "
                      "\t\t<title>WZPKG Preview</title>\n"
                      "\t\t<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, "
                      "minimum-scale=1.0, maximum-scale=1.0\" />\n"
                      "\t\t<meta name=\"apple-mobile-web-app-capable\" content=\"yes\" />\n"
                      "\t\t<meta name=\"apple-mobile-web-app-status-bar-style\" content=\"black\" />\n"
                      "\t\t<style type=\"text/css\" title=\"Default\">\n"
                      "\t\t\tbody, div, h1, h2, h3, span, p {\n"
                      "\t\t\t\tfont-family: Verdana,Arial,Helvetica,sans-serif;\n"
                      "\t\t\t\tcolor: #000000;\n"
                      "\t\t\t}\n"
                      "\t\t\thtml { height:100%; }\n"
                      "\t\t\tbody {\n"
                      "\t\t\t\theight: 100%;\n"
                      "\t\t\t\tmargin: 0px;\n"
                      "\t\t\t\toverflow: hidden;\n"
                      "\t\t\t\tfont-size: 10pt;\n"
                      "\t\t\t\tbackground: #ffffff;\n"
                      "\t\t\t}\n"
                      "\t\t\t::-webkit-scrollbar { background-color: rgba(0,0,0,0.5); width: 0.75em; }\n"
                      "\t\t\t::-webkit-scrollbar-thumb { background-color: rgba(255,255,255,0.5); }\n"
                      "\t\t</style>\n"
                      "\t</head>\n"
                      "\t<body>\n";
    // The addresses are relative: this page is served where the path ends in the item's slash, so
    // they come back as requests for entries of the same package. The browser runs these scripts
    // in order, before the inline one below that uses their classes.
    for (const char *script : {"helixar_player.js", "rotavista_player.js", "skin.js"}) {
        if (names.contains(QLatin1String(script)))
            page += QByteArray("\t\t<script type=\"text/javascript\" src=\"") + script + "\"></script>\n";
    }
    page += "\t\t<div id=\"container\" style=\"width:100%;height:100%;\">\n"
            "\t\t\tThis content requires HTML5/CSS3.\n"
            "\t\t</div>\n"
            "\t\t<script type=\"text/javascript\">\n";
    // With both players in a package both scripts are loaded, but only this one is started. The
    // inline script stands after the container element, which therefore exists when the player
    // looks it up.
    if (helixar) {
        page += "\t\t\tpano=new helixarPlayer(\"container\");\n";
        if (skin)
            page += "\t\t\tskin=new helixarSkin(pano);\n";
        page += "\t\t\tpano.readConfigUrl(\"pano.xml\");\n";
    } else if (rotavista) {
        page += "\t\t\tobj=new rotavistaPlayer(\"container\");\n";
        if (skin)
            page += "\t\t\tskin=new rotavistaSkin(obj);\n";
        page += "\t\t\tobj.readConfigUrl(\"object.xml\");\n";
    } else {
        page += "\t\t\talert(\"No player detected!\");\n";
    }
    page += "\t\t</script>\n"
            "\t\t<noscript>\n"
            "\t\t\t<p><b>Please enable Javascript!</b></p>\n"
            "\t\t</noscript>\n"
            "\t</body>\n"
            "</html>\n";
    return page;
}

// Empty when a phone could not use the address: the server answers this machine only, or the Host
// header is unfit. indexPage then leaves the code out.
QByteArray WzWebCientThread::qrAddress() const
{
    const QByteArray host = m_request.header("host");
    if (server->localOnly() || !isPlainHost(host))
        return {};
    // Scheme and host come from the connection and the Host header; the request's URL gives the
    // rest, the item's token included, without which the phone would be refused.
    return (server->useSsl() ? "https://" : "http://") + host
           + m_request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}

// Works from its arguments alone, since folder listings are made on a pool thread while the root
// page is made on the connection's own. Names and translated texts pass through WzHttpText::html
// before they enter the page.
QByteArray WzWebCientThread::indexPage(const QString &path, const QString &shownFolder, const Listing &listing,
                                       const QByteArray &pageAddress)
{
    QByteArray page =
        "<!DOCTYPE HTML>\n<html>\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "<title>"
        + WzHttpText::html(shownFolder)
        + "</title>\n"
          "<style type=\"text/css\">\n"
        + styleSheet()
        + "</style>\n"
          "</head>\n<body>\n<div class=\"head\">\n<div class=\"headblock\">\n"
          "<div class=\"title\">Tallowmere Software - "
        + WzHttpText::html(uiText("Integrated Web Server"))
        + "</div>\n"
          "<div class=\"version\">"
        + WzHttpText::html(QCoreApplication::applicationName()) + ' '
        + WzHttpText::html(
            uiText("Version %1").arg(QCoreApplication::applicationVersion() + QLatin1Char(' ') + uiText("64bit")))
        + "</div>\n</div>\n";
    if (!pageAddress.isEmpty())
        page += "<div id=\"qrcode\">" + qrCodeSvg(pageAddress) + "</div>\n";
    page += "</div>\n";

    // An empty path marks the root page, for which serveRoot also passes an empty listing.
    if (path.isEmpty()) {
        // Any page may read this one, and any user of this machine: it names nothing that is served.
        page += "<div class=\"current\">"
                + WzHttpText::html(uiText("The folders and packages of this server open from its window in %1.")
                                       .arg(QCoreApplication::applicationName()))
                + "</div>\n";
    } else {
        page += "<div class=\"current\">"
                + WzHttpText::html(uiText("Current Directory:") + QLatin1Char(' ') + shownFolder) + "</div>\n";
        // The names the listing was given, those matching the patterns ("*.htm;*.html") when
        // there are any, sorted without regard to case. The patterns are made once: a listing
        // names thousands of entries.
        const auto names = [](const QStringList &all, const QRegularExpression &patterns) {
            QStringList chosen;
            for (const QString &name : all) {
                // A default-constructed expression has an empty pattern and lets every name
                // through, as for folders.
                if (patterns.pattern().isEmpty() || patterns.match(name).hasMatch())
                    chosen << name;
            }
            // Names differing only in case count as equal here, and std::sort promises no order
            // between them.
            std::sort(chosen.begin(), chosen.end(),
                      [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
            return chosen;
        };
        // The heading stays in English here, marked for translation, and is translated by uiText
        // when the page is written; both must name the same context.
        struct Section
        {
            const char *heading;
            const char *cssClass;
            QStringList entries;
            bool newTab;
        };
        // The "$" ties the suffix to the end: "a.HTM" is a page, "a.html.bak" is not. A file
        // matching neither expression, such as "pano.xml", appears in no section, though its
        // address still opens it.
        static const QRegularExpression pages(QStringLiteral("\\.html?$"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression pictures(QStringLiteral("\\.(jpg|jpeg|png|svg)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const Section sections[] = {
            {QT_TRANSLATE_NOOP("WzWebServerDialog", "Directories:"), "directories",
             names(listing.folders, QRegularExpression()), false},
            {QT_TRANSLATE_NOOP("WzWebServerDialog", "HTML Files:"), "files", names(listing.files, pages), true},
            {QT_TRANSLATE_NOOP("WzWebServerDialog", "Images:"), "images", names(listing.files, pictures), false},
        };
        for (const Section &section : sections) {
            page += "<div class=\"toplist\">" + WzHttpText::html(uiText(section.heading)) + "</div>\n<div class=\""
                    + section.cssClass + "\">\n<ul>\n";
            for (const QString &name : section.entries) {
                // The path may or may not end in a slash: "/a~t/" and "sub" join to "/a~t//sub",
                // which cleanPath makes "/a~t/sub". It cannot climb to a parent, as listing()
                // skips names that begin with a dot. The link is absolute, so it holds in both
                // cases.
                const QByteArray href = WzHttpText::urlPath(QDir::cleanPath(path + QLatin1Char('/') + name));
                const QByteArray shown = WzHttpText::html(name);
                page += "<li><a href=\"" + href + "\">" + shown + "</a>";
                if (section.newTab)
                    page +=
                        " - <a href=\"" + href + "\" target=\"_blank\">" + WzHttpText::html(uiText("new tab")) + "</a>";
                page += "</li>\n";
            }
            page += "</ul>\n</div>\n";
        }
        // The limits apply while the folder is read, in the order the system returns entries.
        // Sorting comes later, so the names left out can belong anywhere in the alphabet.
        if (listing.cut)
            page += "<div class=\"current\">"
                    + WzHttpText::html(uiText("The folder holds more than a listing shows: only some of its entries "
                                              "are named here. Their addresses still open them."))
                    + "</div>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}
