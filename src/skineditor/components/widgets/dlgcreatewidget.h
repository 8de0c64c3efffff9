#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QStringList>

class DialogSkinWidgets;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// "Create Component": the user picks a user category and a new title, or a component of the
// category to replace, for the elements the skin editor has packed up.
class DlgCreateWidget : public QDialog
{
    Q_OBJECT
public:
    DlgCreateWidget(const QByteArray &skinXml, const QImage &preview, DialogSkinWidgets *toolbox,
                    QWidget *parent = nullptr);

    QComboBox *categoryBox() const { return m_category; }
    QComboBox *replaceBox() const { return m_replace; }
    QLineEdit *titleField() const { return m_title; }
    QRadioButton *newButton() const { return m_new; }
    QRadioButton *replaceButton() const { return m_replaceButton; }
    QCheckBox *openToolboxBox() const { return m_openToolbox; }
    // The folder name of the chosen category.
    QString chosenCategory() const;

signals:
    void createWidget(const QString &title, const QString &category, const QByteArray &skinXml, const QImage &preview,
                      bool openToolbox);
    void createCategory(const QString &categoryTitle);

public slots:
    void slotNewReplaceToggled();
    void slotCategorySelected();
    void slotAddCategory();
    // Adds the category named so, as slotAddCategory does after asking for the name.
    void addCategoryNamed(const QString &answer);
    void accept() override;

private:
    DialogSkinWidgets *m_toolbox;
    QByteArray m_skinXml;
    QImage m_preview;
    QRadioButton *m_new;
    QRadioButton *m_replaceButton;
    QLineEdit *m_title;
    QComboBox *m_replace;
    QComboBox *m_category;
    QCheckBox *m_openToolbox;
    QStringList m_existingTitles;
};
