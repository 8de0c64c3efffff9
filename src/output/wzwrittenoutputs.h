#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RtvConfigObjectOutputHtmlCss;
class WzObjectProject;

// What an export of one of a project's outputs wrote, as the record in the output's folder proves
// it (WzWrittenFiles): read-only, for those who serve or publish what an export wrote rather than
// what the project names now.
struct WzWrittenOutput
{
    // The player's configuration file and the page as written, absolute; the page empty when the
    // export wrote none.
    QString playerFile;
    QString page;
    // Their folders, as written.
    QString playerFolder;
    QString pageFolder;
    // Every file the export wrote that still holds what it wrote there.
    QStringList files;
};

// What the last committed export of the output's page wrote: none when its folder holds no record
// of this user's at its place (another account's, a copied or moved one, a lost one), or the record
// holds no committed export of this output by this project.
std::optional<WzWrittenOutput> writtenOutput(const WzObjectProject &project,
                                             const RtvConfigObjectOutputHtmlCss &output);
// The same for every HTML5 output of the project that has one, in the project's order.
QList<WzWrittenOutput> writtenOutputs(const WzObjectProject &project);
