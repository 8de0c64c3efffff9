#pragma once

#include "base/wzreaderkinds.h"
#include "project/wzproject.h"

#include <QDir>
#include <QString>
#include <QVariantMap>

class QGridLayout;
class QJSEngine;
class QJSValue;
class QObject;
class HtmlTemplateForm;
class HtmlTemplateDocument;

// A loaded output template (".wzt"): literal page text mixed with form sections ("<?wzf")
// and document sections ("<?wzs"). Loading splits it into two scripts; running them is done
// by runForm and runDocument, each on a fresh script engine.
class HtmlTemplate
{
public:
    QString documentCode;
    QString formCode;
    QString fileName;

    // Largest template file read (its kind's in the readers' table).
    static constexpr qint64 maxFileBytes = TemplateFileBounds.maxBytes;

    // 0 when the file was read; 1 when the gate refused it (a device or a pipe would never end, a
    // file where the project may not read), it could not be read or is larger than maxFileBytes,
    // with the reason in error (the codes are then unchanged).
    int load(const QString &fileName, const WzFileGate &gate, QString *error = nullptr);
    // The same for a file the caller opened.
    int load(WzGatedFile &file, QString *error = nullptr);
    void parse(const QString &text);
    static QString escapeText(const QString &text);

    // Builds the template's option widgets. Throws WzException on a script error. The caller
    // owns the form. Defined with the form's widgets (rtv_outputtemplateform), so that
    // generating an output needs no widget code.
    static HtmlTemplateForm *runForm(const HtmlTemplate &htmlTemplate, QGridLayout *layout,
                                     const WzProjectSPtr &project, QObject *config, QObject *output);
    // Runs the document code and returns what it wrote. Throws WzException on a script error.
    // The caller owns the document.
    static HtmlTemplateDocument *runDocument(const QString &documentCode, const QVariantMap &formValues,
                                             const WzProjectSPtr &project, QObject *config, QObject *output,
                                             const QString &pageFileName);
};

// The templates folder, entered into the subfolder ("html5") when given.
QDir htmlTemplateDir(const QString &subfolder = QString());
// Where the templates a project names may be read: the templates folder and the project's folder,
// or what the user chose (any file for a project never saved).
WzFileGate htmlTemplateGate(const WzProject *project);

namespace HtmlTemplateScript {
// A frozen script copy of an object's properties (nested objects included): scripts read the
// settings but can neither change them nor reach the live objects.
QJSValue snapshot(QJSEngine &engine, const QObject *object);
// Values for a script, with every list (a QStringList too) an array: handed over as they are,
// lists other than QVariantList stop being arrays once a QML engine has run in the process.
QJSValue scriptValues(QJSEngine &engine, const QVariantMap &values);
// Evaluates code; on an uncaught exception throws WzException with the message and the code
// line. A script that runs longer or takes more memory than allowed is stopped and throws too:
// templates are shared, and one that never ends would hold the export (or a batch run) for good.
void evaluate(QJSEngine &engine, const QString &code);
// Processor time and memory growth one template script may take: a package template lists
// every file of a large tiled output in far less.
constexpr int scriptTimeoutMs = 10000;
constexpr qint64 scriptMemoryBytes = qint64(512) << 20;
} // namespace HtmlTemplateScript
