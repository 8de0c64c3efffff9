#pragma once

#include "widgets/wzdialog.h"

// The window that holds the skin editor's tree pane or property pane while it floats. The editor
// gives it its actions; its own keys put the pane back.
class FloatingDialog : public WzDialog
{
    Q_OBJECT

public:
    enum Kind { TreeWindow = 0, PropertiesWindow = 1 };

    FloatingDialog(Kind kind, QWidget *parent);
    Kind kind() const { return m_kind; }

protected:
    bool event(QEvent *event) override;

private:
    Kind m_kind;
};
