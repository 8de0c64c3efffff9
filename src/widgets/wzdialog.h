#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

// One widget shown for one Q_PROPERTY of a data object. Neither is owned: a binding whose
// widget or object has gone is skipped.
struct WzPropertyBinding
{
    QPointer<QObject> widget;
    QPointer<QObject> object;
    QByteArray propertyName;
};

// Base of the program's own dialog windows. It keeps the window geometry in the settings
// under a name the subclass gives (saved on close and on finish, restored on the first
// show unless Shift is held) and fits it to the available screen whenever it opens, opens
// clicked links in the browser, and copies bound properties into their widgets and back.
class WzDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WzDialog(QWidget *parent = nullptr);

    // Appends a binding walked by updateDataToUI and updateUIToData.
    void addBinding(QObject *widget, QObject *object, const QByteArray &propertyName);

public slots:
    void linkActivated(const QString &link);
    void loadSettings(const QString &dialogNameSettings);
    void saveSettings();
    virtual void updateDataToUI();
    virtual void updateUIToData();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

    bool updating = false;
    bool firstShowDone = false;
    QString dialogNameSettings;
    QList<WzPropertyBinding> bindings;

private:
    void restoreSavedGeometry();
    // Visits every binding whose widget and object still exist, unless a walk is running.
    void walkBindings(const std::function<void(const WzPropertyBinding &)> &visit);
};
