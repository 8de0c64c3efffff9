#pragma once

#include "image/wzprogress.h"
#include "project/wzproject.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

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
};
