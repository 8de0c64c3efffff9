#pragma once

#include <QHBoxLayout>
#include <QWidget>

#include <initializer_list>

// Widgets side by side followed by a stretch, as one cell of a panel's grid.
inline QHBoxLayout *rowWithStretch(std::initializer_list<QWidget *> widgets)
{
    auto *box = new QHBoxLayout;
    for (QWidget *w : widgets)
        box->addWidget(w);
    box->addStretch();
    return box;
}
