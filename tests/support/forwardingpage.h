#pragma once
// The address a private forwarding page (a page of the user's runtime folder that the program
// hands to the browser in place of an address of its own servers) sends the browser to.
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

// The address itself when it is no local file; empty when the page forwards nowhere.
inline QUrl forwardedAddress(const QUrl &opened)
{
    if (!opened.isLocalFile())
        return opened;
    QFile page(opened.toLocalFile());
    if (!page.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression refresh(QStringLiteral("http-equiv=\"refresh\" content=\"0;url=([^\"]+)\""));
    const QRegularExpressionMatch target = refresh.match(QString::fromUtf8(page.readAll()));
    if (!target.hasMatch())
        return {};
    return QUrl(QString(target.captured(1)).replace(QStringLiteral("&amp;"), QStringLiteral("&")), QUrl::StrictMode);
}
