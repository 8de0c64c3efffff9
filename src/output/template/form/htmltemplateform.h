#pragma once

#include "project/wzproject.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWeakPointer>

#include <QGridLayout>
class QLineEdit;
class QPushButton;
class QWidget;

struct HtmlTemplateFileInput
{
    QString caption;
    QString filter;
    QLineEdit *lineEdit = nullptr;
};

struct HtmlTemplateOutputFormat
{
    QString text;
    QString ext;
};

// The option widgets of a template, built row by row by its form code: labels in the first
// column of a grid, inputs in the second. Values are read and put back by input id. A template
// comes from anyone: its code may add at most MaxRows rows, a list at most MaxListItems items and
// at most MaxOutputFormats formats, each refused with a script error beyond that (a form of
// 300,000 widgets would hold the window for minutes).
class HtmlTemplateForm : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxRows = 1000;
    static constexpr int MaxListItems = 1000;
    static constexpr int MaxOutputFormats = 100;

    explicit HtmlTemplateForm(const WzProjectSPtr &project);
    ~HtmlTemplateForm() override;

    QVariantMap values() const;
    void setValues(const QVariantMap &values);
    // The files picked through the form's buttons since the last call that are still in their
    // fields: once the user confirmed the form, chosen for the project (the template may copy
    // them wherever they lie). A field put back forgets its pick.
    void choosePickedFiles();

    QWidget *formWidget() const { return widget; }
    void setGrid(QGridLayout *layout) { grid = layout; }
    // Keeps the rows at the top: the row after the last gets all extra space.
    void finishRows();
    // Takes away every row the code added: the form was refused.
    void removeRows();

    Q_INVOKABLE void addLineEdit(const QString &id, const QString &label, int len = 0, const QString &def = QString());
    Q_INVOKABLE void addCheckBox(const QString &id, const QString &label, bool def = false);
    Q_INVOKABLE void addSpinBox(const QString &id, const QString &label, int def = 0, int minRange = 0,
                                int maxRange = 100);
    Q_INVOKABLE void addComboBox(const QString &id, const QString &label, const QVariantMap &items,
                                 const QString &def = QString());
    Q_INVOKABLE void addColorButton(const QString &id, const QString &label, const QString &def = QString());
    Q_INVOKABLE void addFileNameInput(const QString &id, const QString &label, const QString &text,
                                      const QString &filter, const QString &def = QString());
    Q_INVOKABLE void addLine();
    Q_INVOKABLE void addText(const QString &label);
    Q_INVOKABLE void addOutputFormat(const QString &text, const QString &ext);

    QMap<QString, QWidget *> inputs;
    QMap<QPushButton *, HtmlTemplateFileInput> fileInputs;
    QList<HtmlTemplateOutputFormat> outputFormats;

public slots:
    void linkActivated(const QString &link);
    void openFileNameInput();

private:
    // Whether another row fits; else the script gets an error naming the bound.
    bool takesRow();
    void refuse(const QString &message);
    void addRowWidget(QWidget *widget, int column, int columnSpan);
    void addInputRow(const QString &id, const QString &label, QWidget *input, QWidget *inputOrBox);
    QWidget *boxWithStretch(QWidget *input, QWidget *second = nullptr);

    QWeakPointer<WzProject> project;
    // A field's text right after a pick, and the file picked.
    struct Pick
    {
        QString shown;
        QString file;
    };
    QHash<QLineEdit *, Pick> picked;
    int nextRow = 0;
    QList<QPointer<QWidget>> rowWidgets;
    QWidget *widget = nullptr;
    QPointer<QGridLayout> grid;
};
