#pragma once

// The search window over the search tests' skin, with its controller, and the steps of a
// replacement as the user takes them.

#include "skineditor/search/skinsearchtesting.h"
#include "skineditor/search/widgets/dlgskinsearch.h"
#include "skineditor/search/widgets/searchresultwidget.h"
#include "skineditor/search/wzskinsearch.h"

#include <QLineEdit>
#include <QPushButton>

struct SearchDialogFixture : SearchFixture
{
    explicit SearchDialogFixture(QWidget *editorWindow = nullptr)
        : dialog(model, editorWindow, controller)
    {
    }

    void search(int scope, const QString &text, bool exact) { dialog.searchFor(scope, text, exact); }

    void replace(const QString &replacement)
    {
        dialog.setReplaceMode(true);
        dialog.findChild<QLineEdit *>(QStringLiteral("replaceEdit"))->setText(replacement);
        dialog.findChild<QPushButton *>(QStringLiteral("replaceButton"))->click();
    }

    // The hit lines of the rows shown, as searchHitsLine writes them.
    QStringList rows() const
    {
        QStringList lines;
        for (const SearchResultWidget *row : dialog.resultWidgets())
            lines << searchHitsLine(row->results());
        return lines;
    }

    // The row of the element with that ID, or of the variable with "$" and that name.
    SearchResultWidget *row(const QString &owner) const
    {
        for (SearchResultWidget *shown : dialog.resultWidgets()) {
            if (searchHitsLine(shown->results()).startsWith(owner + QLatin1Char(':')))
                return shown;
        }
        return nullptr;
    }

    QSharedPointer<WzSkinController> controller = QSharedPointer<WzSkinController>::create(model);
    QUndoStack &stack = *controller->undoStack();
    DlgSkinSearch dialog;
};
