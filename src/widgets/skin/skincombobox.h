#pragma once

#include "project/wzproject.h"

#include <QComboBox>
#include <QWeakPointer>

// The editable list of skin files; takes a ".wzsk" file dropped from the file manager. Its list
// opens as wide as the longest name, also where the field is narrower.
class SkinComboBox : public QComboBox
{
public:
    SkinComboBox(const WzProjectSPtr &project, bool vrSkins, QWidget *parent = nullptr);

    void showPopup() override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWeakPointer<WzProject> m_project;
    bool m_vrSkins = false;
};
