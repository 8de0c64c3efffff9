#pragma once

#include <QHBoxLayout>
#include <QWidget>

#include <initializer_list>

class WzFileLabelEdit;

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
