#pragma once

#include "config/rtvconfigobject.h"

#include <QDomDocument>
#include <QTextStream>

#include <memory>

// A node exactly as it would be saved, without indentation.
inline QString xmlOf(const QDomNode &node)
{
    QString text;
    QTextStream stream(&text);
    node.save(stream, -1);
    return text;
}

// A project document whose <object> holds the given children, viewed by the project tree.
struct ProjectFixture
{
    explicit ProjectFixture(const QString &objectChildren = QString())
    {
        const QString text = QStringLiteral("<rotavistaconfig><object>%1</object></rotavistaconfig>");
        if (!document.setContent(text.arg(objectChildren)))
            qFatal("fixture does not parse: %s", qPrintable(objectChildren));
        object = std::make_unique<RtvConfigObject>(document.documentElement().firstChild());
    }

    QString objectXml() const { return xmlOf(object->node()); }

    QDomDocument document;
    std::unique_ptr<RtvConfigObject> object;
};
