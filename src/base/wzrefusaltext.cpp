/*
 * Builds the message for a refused file out of translated pieces. The refusal kind and the
 * intended use together choose the reason and the hint, while the use alone chooses the verb. The
 * pieces are set into one sentence, and the hint follows as a sentence of its own when there is
 * one.
 */
#include "base/wzrefusaltext.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString refusalWords(const char *text)
{
    return QCoreApplication::translate("WzRefusal", text);
}

QString quotedFolders(const QStringList &folders)
{
    // Paths are cleaned before they are shown: '/a/b/../c' reads as '/a/c', with the system's own
    // separators.
    QStringList quoted;
    for (const QString &folder : folders)
        quoted << QStringLiteral("'%1'").arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
    return quoted.join(QStringLiteral(", "));
}

QString undone(WzFileUse use)
{
    switch (use) {
    case WzFileUse::Publish:
        return refusalWords("published");
    case WzFileUse::Read:
        return refusalWords("read");
    case WzFileUse::Output:
    case WzFileUse::Name:
        break;
    }
    return refusalWords("written");
}

// Why, as the end of the sentence.
QString why(const WzGatedFile &file, WzFileUse use, const QStringList &where)
{
    const bool named = use == WzFileUse::Name;
    switch (file.refusal()) {
    case WzGatedFile::Refusal::Outside:
        // Tested before the wordings that name folders, so none of them is built with an empty
        // list. Uses other than a name fall back on the gate's own reason.
        if (file.hasOtherNames() || where.isEmpty())
            return named ? refusalWords("it leads out of the output folder") : file.reason();
        if (named)
            return refusalWords("it leads out of the output folder %1").arg(quotedFolders(where));
        if (use == WzFileUse::Output)
            return refusalWords("it lies outside %1 and outside the folders you chose for outputs")
                .arg(quotedFolders(where));
        return refusalWords("it lies outside %1, and you did not choose it").arg(quotedFolders(where));
    case WzGatedFile::Refusal::Hidden:
        if (named || use == WzFileUse::Output)
            return refusalWords("it is hidden or lies in a hidden folder");
        return refusalWords("it is hidden or lies in a hidden folder, and you did not choose it");
    case WzGatedFile::Refusal::NotRegular:
        return refusalWords("it is not a regular file (a pipe, a device or a socket)");
    // The gate's own reason serves for these. None does not come here from refusalText(), which
    // returns before it asks.
    case WzGatedFile::Refusal::None:
    case WzGatedFile::Refusal::Missing:
    case WzGatedFile::Refusal::Failed:
        break;
    }
    return file.reason();
}

// How the user allows it, where the user can.
QString howToAllow(const WzGatedFile &file, WzFileUse use)
{
    // A choice by the user only bears on these two refusals; a missing file or a pipe gets no
    // hint.
    if (file.refusal() != WzGatedFile::Refusal::Outside && file.refusal() != WzGatedFile::Refusal::Hidden)
        return {};
    switch (use) {
    case WzFileUse::Publish:
    case WzFileUse::Read:
        return refusalWords("Choose it in the window to use it.");
    case WzFileUse::Output:
        return refusalWords("To write the output there, choose its folder in the window (the output's Output "
                            "Folder), or allow the folder for one run of rotavista -x with --allow-output.");
    case WzFileUse::Name:
        break;
    }
    return {};
}

} // namespace

QString refusalText(const QString &what, const WzGatedFile &file, WzFileUse use, const QStringList &where)
{
    if (file.refusal() == WzGatedFile::Refusal::None)
        return {};
    const QString shown = QDir::toNativeSeparators(file.path());
    // All four values go in with one arg() call, so a '%1' inside a path stays as it is. The
    // sentence adds its own full stop, so a reason must come without one.
    const QString sentence =
        refusalWords("The %1 '%2' was not %3: %4.").arg(what, shown, undone(use), why(file, use, where));
    const QString hint = howToAllow(file, use);
    return hint.isEmpty() ? sentence : sentence + QLatin1Char(' ') + hint;
}
