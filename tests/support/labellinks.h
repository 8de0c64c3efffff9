#pragma once
// Activates a link of a label as a keyboard user does: Tab moves from link to link, selecting the
// link's text, and Enter follows the link that is selected.
#include <QLabel>
#include <QTest>

// False when no link of the label shows that text.
inline bool activateLabelLink(QLabel *label, const QString &shownText)
{
    label->setFocus();
    for (int i = 0; i < 64; ++i) {
        QTest::keyClick(label, Qt::Key_Tab);
        if (label->selectedText() == shownText) {
            QTest::keyClick(label, Qt::Key_Return);
            return true;
        }
    }
    return false;
}
