#include "widgets/editors/wzpendingedit.h"

#include "widgets/editors/skinpropstextedit.h"
#include "widgets/editors/wztextedit.h"

#include <QLineEdit>
#include <QTextDocument>

void commitPendingEdit(QWidget *editor)
{
    if (auto *text = qobject_cast<WzTextEdit *>(editor)) {
        text->commit();
    } else if (auto *details = qobject_cast<SkinPropsTextEdit *>(editor);
               details && details->document()->isModified()) {
        details->document()->setModified(false);
        emit details->editingFinished();
    } else if (auto *line = qobject_cast<QLineEdit *>(editor); line && line->isModified()) {
        line->setModified(false);
        emit line->editingFinished();
    }
}
