#include "panels/panellayout.h"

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
