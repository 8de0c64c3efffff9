#include "output/template/wzoutputplace.h"

#include "project/wzproject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString placeText(const char *text)
{
    return QCoreApplication::translate("Export", text);
}

QString refusal(const WzProject &project, const WzGatedFile &checked, const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(checked.path());
    const QString allowHint =
        placeText("To write the output there, choose its folder in the window (the output's Output Folder), or "
                  "allow it for one run of rotavista -x with --allow-output '%1'.")
            .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
    switch (checked.refusal()) {
    case WzGatedFile::Refusal::None:
        return {};
    case WzGatedFile::Refusal::Outside:
        return placeText("The output '%1' lies outside the project's folder '%2' and outside the folders you chose "
                         "for outputs; nothing was written.")
                   .arg(shown, QDir::toNativeSeparators(project.documentFolder()))
               + QLatin1Char(' ') + allowHint;
    case WzGatedFile::Refusal::Hidden:
        return placeText("The output '%1' is hidden or lies in a hidden folder; nothing was written.").arg(shown)
               + QLatin1Char(' ') + allowHint;
    case WzGatedFile::Refusal::NotRegular:
    case WzGatedFile::Refusal::Missing:
    case WzGatedFile::Refusal::Failed:
        break;
    }
    // A file in the way, a folder without permission: the writer names the system's reason.
    return {};
}

} // namespace

QString refusedOutputFolder(const WzProject &project, const QString &folder)
{
    return refusal(project, project.outputGate().checkFolderForWriting(folder), folder);
}

QString refusedOutputFile(const WzProject &project, const QString &file)
{
    return refusal(project, project.outputGate().checkFileForWriting(file), QFileInfo(file).absolutePath());
}
