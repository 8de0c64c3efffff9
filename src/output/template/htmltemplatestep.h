#pragma once

#include "base/wzfilegate.h"
#include "image/wzprogress.h"
#include "project/wzproject.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class HtmlTemplate;
class HtmlTemplateDocument;
struct HtmlTemplateOutputFile;
class WzWriteJournal;

// The last step of an export: runs the output's template and writes the page with its files,
// or the single package file the template asks for.
struct HtmlTemplateStep
{
    enum Result { Done = 0, Failed = 2, PageNotWritten = 22 };

    WzProjectSPtr project;
    QString templateType;    // subfolder of the templates folder, "html5"
    QString templateName;    // the output's template, relative to that folder or with placeholders
    QString pageFileName;    // the page, placeholders not yet expanded
    QString packageFileName; // empty unless the user asked for a package
    QObject *config = nullptr;
    QObject *output = nullptr;
    QVariantMap values;
    // Records what the step replaces and makes; may be null.
    WzWriteJournal *journal = nullptr;
    // What the run wrote into the output before this step: the template may copy these (into a
    // package), but nothing else of the output's folder.
    QStringList runFiles;

    // Files written into the output folder (the page and its files; never the package).
    QStringList writtenFiles;
    QStringList errors;

    int run(const WzProgressSPtr &progress);

private:
    // The template's file: the one named, its package variant, or the built-in one; missing is
    // set for a named template that is not there.
    QString templatePath(bool *missing) const;
    bool loadTemplate(HtmlTemplate &htmlTemplate);
    // Whether every name the document writes stays in the page's folder or the package.
    bool namesStayInside(const HtmlTemplateDocument &document, const QString &pageFolder);
    // The source of an entry, opened; not open (and the reason in errors) when the template may
    // not read it.
    WzGatedFile readableSource(const HtmlTemplateOutputFile &file);
    int writePackage(const HtmlTemplateDocument &document, const QString &target, const WzProgressSPtr &progress);
    int writePage(const HtmlTemplateDocument &document, const QString &page, const QString &pageFolder);

    // What the template may read.
    WzFileGate m_sources;
};
