/*
 * Sets up file fields for panels: dialog, base folder and icon in one call, the choices callback
 * in the other.
 */
#include "panels/panellayout.h"

#include "project/wzproject.h"
#include "widgets/fields/wzfilelabeledit.h"

#include <QIcon>
#include <QPushButton>

void setUpFileField(WzFileLabelEdit *field, const QString &caption, const QString &base)
{
    field->dialogCaption = caption;
    field->baseFolder = base;
    field->openButton->setIcon(QIcon(QStringLiteral(":/images/fileopen.png")));
    field->openButton->setText(QString());
}

void chooseForProject(WzFileLabelEdit *field, const QWeakPointer<WzProject> &project)
{
    // The weak capture keeps a field from holding the project alive; once it is gone, the callback
    // returns an empty WzChosenFiles.
    field->documentChoices = [project] {
        const QSharedPointer<WzProject> strong = project.toStrongRef();
        return strong ? strong->choices() : WzChosenFiles();
    };
}
