#pragma once

#include <QSharedPointer>
#include <QString>

class QWidget;
class SkinModel2;

// What the property panel asks of the desktop: file dialogs, message boxes, the
// multi-line value editor, raising the editor window and the components toolbox's pick
// mode. The panel uses SkinPropertiesDialogs unless the editor window (or a test) gives
// it another host.
class SkinPropertiesHost
{
public:
    virtual ~SkinPropertiesHost();

    // A chosen file name; empty when the user cancels.
    virtual QString openFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual void information(const QString &title, const QString &text) = 0;
    virtual void warning(const QString &title, const QString &text) = 0;
    // True when the user answers Yes.
    virtual bool question(const QString &title, const QString &text) = 0;
    // The multi-line input dialog on text; true (text changed in place) when accepted. With a
    // placeholder skin, the dialog offers that skin's placeholders to insert.
    virtual bool editText(const QString &title, const QString &label, QString &text, bool readOnly,
                          const QSharedPointer<SkinModel2> &placeholderSkin) = 0;
    // Brings the skin editor window back to the front after a dialog.
    virtual void raiseWindow() = 0;
    // Opens the components toolbox in pick mode: 0 bitmap, 1 SVG, 2 Lottie animation.
    virtual void pickGraphic(int type) = 0;
    virtual void showInFileManager(const QString &path) = 0;
    // Searches the skin for the uses of a variable, to rename it when rename is true.
    virtual void findVariableUsage(const QString &name, bool rename) = 0;
};

// The real dialogs, parented to the editor window. Picking from the components toolbox and
// searching the skin need the editor window, which installs its own host for them.
class SkinPropertiesDialogs : public SkinPropertiesHost
{
public:
    explicit SkinPropertiesDialogs(QWidget *window);

    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &folder, const QString &filter) override;
    void information(const QString &title, const QString &text) override;
    void warning(const QString &title, const QString &text) override;
    bool question(const QString &title, const QString &text) override;
    bool editText(const QString &title, const QString &label, QString &text, bool readOnly,
                  const QSharedPointer<SkinModel2> &placeholderSkin) override;
    void raiseWindow() override;
    void pickGraphic(int) override {}
    void showInFileManager(const QString &path) override;
    void findVariableUsage(const QString &, bool) override {}

private:
    QWidget *m_window;
};
