#pragma once

#include "project/wzproject.h"

#include <QComboBox>
#include <QWeakPointer>

// The editable list of skin files; takes a ".wzsk" file dropped from the file manager.
class SkinComboBox : public QComboBox
{
public:
    SkinComboBox(const WzProjectSPtr &project, bool vrSkins, QWidget *parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWeakPointer<WzProject> m_project;
    bool m_vrSkins = false;
};
