#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// What file dialogs need to pick the sound files of a skin.
class WzSoundFile : public QObject
{
    Q_OBJECT
public:
    static QStringList extensions();
    // "*.mp3 *.ogg *.ac3"
    static QString wildcards();
    // The dialog filter: the sound files, then all files.
    static QString fileFilter();
};
