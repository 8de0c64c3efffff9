#pragma once

#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "project/wzobjectproject.h"
#include "project/wzprojecthost.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

// Collects the project's warnings instead of showing them; installed per test object.
class RecordingHost : public WzProjectHost
{
public:
    explicit RecordingHost(QStringList *warnings)
        : m_warnings(warnings)
    {
    }
    void warning(const QString &title, const QString &text) override { m_warnings->append(title + u'|' + text); }
    QString buildNumber() const override { return QStringLiteral("20533"); }

private:
    QStringList *m_warnings;
};

inline void setUpProjectTables(QStringList *warnings)
{
    registerConfigEnumerations();
    fillSkinVocabulary();
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0beta"));
    WzProjectHost::install(std::make_unique<RecordingHost>(warnings));
}

inline void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An element with its attributes sorted, children in order, text trimmed: two documents that
// say the same thing give the same text whatever order the writer put the attributes in.
inline QString canonicalXml(const QDomNode &node)
{
    if (node.isText())
        return node.nodeValue().trimmed().toHtmlEscaped();
    if (!node.isElement())
        return QString();
    const QDomElement element = node.toElement();
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes.append(map.item(i).nodeName() + QStringLiteral("=\"") + map.item(i).nodeValue() + u'"');
    std::sort(attributes.begin(), attributes.end());
    QString text = u'<' + element.tagName();
    for (const QString &attribute : attributes)
        text += u' ' + attribute;
    text += u'>';
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        text += canonicalXml(child);
    return text + QStringLiteral("</") + element.tagName() + u'>';
}

inline QString canonicalXml(const QString &xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return QStringLiteral("<not well-formed>");
    return canonicalXml(document.documentElement());
}

// A project loaded from the built-in template, as a new project starts.
inline WzObjectProjectSPtr newProject()
{
    auto project = WzObjectProjectSPtr::create();
    if (project->load(QStringLiteral(":/resources/new_project.rtvx"), WzProgressSPtr()) != 0)
        qFatal("template does not load");
    return project;
}
