#pragma once

#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QMenu>
#include <QSharedPointer>
#include <QWeakPointer>

class SkinModel2;
class WzMultiLineInputDialog;

// The menu of text placeholders: values of the player ("$(p)", "$(hs)", ...), of the
// enclosing cloner and of the skin's variables ("$(*name)"). It only emits the text;
// the widget that owns the menu inserts it.
class PlaceholdersMenu : public QMenu
{
    Q_OBJECT

public:
    PlaceholdersMenu(const QSharedPointer<SkinModel2> &model, QWidget *parent = nullptr);

    // Offers the placeholders of the cloner around the model's active element.
    void updateClonerPlaceholders(const QSharedPointer<SkinModel2> &model);

    QMenu *clonerMenu() const { return m_cloner; }
    QMenu *variablesMenu() const { return m_variables; }

signals:
    void insertPlaceholder(const QString &text);

public slots:
    // Rebuilds the Variables submenu from the skin's variables as they are now.
    void initVariablesPlaceholders();
    void slotEmitInsertPlaceholder();

private:
    QAction *addPlaceholder(QMenu *menu, const QString &text, const QString &insertion);
    void addKeys(QMenu *menu, const QStringList &keys);

    QWeakPointer<SkinModel2> m_model;
    QMenu *m_cloner = nullptr;
    QMenu *m_variables = nullptr;
};

// Gives a text dialog its "Insert Placeholder" button for the skin of model.
void addSkinPlaceholderButton(WzMultiLineInputDialog *dialog, const QSharedPointer<SkinModel2> &model);

// The placeholder source of a text field: its dialogs offer the placeholders of the skin, while
// the skin is open.
WzMarkdownHtmlLineEdit::PlaceholderSource skinPlaceholderSource(const QSharedPointer<SkinModel2> &model);
