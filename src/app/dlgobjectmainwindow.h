#pragma once

#include <QMainWindow>

#include <memory>

class WzObjectProjectController;

// Stand-in for the project main window until the real one (viewer, docks, menus and tool bar)
// takes its place. It already owns the window's project controller and opens project files,
// which is what the application object and start-up need of a main window.
class DlgObjectMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit DlgObjectMainWindow(QWidget *parent = nullptr);
    ~DlgObjectMainWindow() override;

    std::shared_ptr<WzObjectProjectController> controller() const { return m_controller; }
    // The file name of the window's project; empty for a new project.
    QString projectFileName() const;

public slots:
    // Opens a project (".rtvx"); other suffixes are left to the full main window.
    void openFileBySuffix(const QString &path, bool asTemplate);

private:
    void updateTitle();

    std::shared_ptr<WzObjectProjectController> m_controller;
};
