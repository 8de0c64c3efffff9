#pragma once

#include <QHBoxLayout>
#include <QWeakPointer>
#include <QWidget>

#include <initializer_list>

class WzFileLabelEdit;
class WzProject;

// Widgets side by side followed by a stretch, as one cell of a panel's grid.
inline QHBoxLayout *rowWithStretch(std::initializer_list<QWidget *> widgets)
{
    auto *box = new QHBoxLayout;
    for (QWidget *w : widgets)
        box->addWidget(w);
    box->addStretch();
    return box;
}

// A file field of a panel: its dialog caption, the folder its paths are relative to, and an
// open button that shows only the folder icon.
void setUpFileField(WzFileLabelEdit *field, const QString &caption, const QString &base);
// What the user picks or drops in the field, and the panel keeps, is chosen for the project.
void chooseForProject(WzFileLabelEdit *field, const QWeakPointer<WzProject> &project);
