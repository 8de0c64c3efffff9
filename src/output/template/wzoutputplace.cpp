#include "output/template/wzoutputplace.h"

#include "base/wzrefusaltext.h"
#include "project/wzproject.h"

#include <QCoreApplication>

namespace {

QString placeText(const char *text)
{
    return QCoreApplication::translate("Export", text);
}

// what: the folder or file refused, never the output itself, which has one name of its own.
QString refusal(const WzProject &project, const WzGatedFile &checked, const QString &what)
{
    // A file in the way, a folder without permission: the writer names the system's reason.
    if (checked.refusal() != WzGatedFile::Refusal::Outside && checked.refusal() != WzGatedFile::Refusal::Hidden)
        return {};
    return refusalText(what, checked, WzFileUse::Output, {project.documentFolder()});
}

} // namespace

QString refusedOutputFolder(const WzProject &project, const QString &folder)
{
    return refusal(project, project.outputGate().checkFolderForWriting(folder), placeText("output folder"));
}

QString refusedOutputFile(const WzProject &project, const QString &file)
{
    return refusal(project, project.outputGate().checkFileForWriting(file), placeText("output file"));
}
