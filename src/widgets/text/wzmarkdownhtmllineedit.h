#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class WzDocumentLabel;
class WzMultiLineInputDialog;

// Field of a text that may be plain or marked Markdown: plain values are typed directly,
// marked ones are shown rendered in a label and changed only through the editor dialog. The
// published page shows such a text as HTML through its allow-list: what that leaves out of it is
// named under the field.
class WzMarkdownHtmlLineEdit : public QWidget
{
    Q_OBJECT

public:
    WzMarkdownHtmlLineEdit(const QString &name, bool multiLine, QWidget *parent = nullptr);

    // Adds what the owner offers to insert (the skin's placeholders, which live above this
    // widget) to every editor dialog the field opens.
    using PlaceholderSource = std::function<void(WzMultiLineInputDialog *)>;
    void setPlaceholderSource(PlaceholderSource source) { m_placeholderSource = std::move(source); }

    void setText(const QString &value);
    QString text() const { return m_value; }

    QLineEdit *lineEdit() const { return m_lineEdit; }
    QPlainTextEdit *plainTextEdit() const { return m_plainEdit; }
    WzDocumentLabel *label() const { return m_label; }
    QScrollArea *labelArea() const { return m_scrollArea; }
    QPushButton *editButton() const { return m_editButton; }
    QPushButton *expandButton() const { return m_expandButton; }
    // What the published page leaves out of the text, named under the field; hidden when nothing.
    QLabel *leftOutNote() const { return m_leftOutNote; }

signals:
    void editingFinished();
    void textChanged();

public slots:
    void slotValueEditor();
    void slotEmitEditingFinished();
    void slotEmitTextChanged();
    void slotExpandTextEdit();

private:
    QWidget *textEditor() const;
    void showLeftOut();

    QString m_value;
    QString m_shownText;
    QString m_name;
    bool m_multiLine = false;
    bool m_updating = false;
    QLineEdit *m_lineEdit = nullptr;
    QPlainTextEdit *m_plainEdit = nullptr;
    WzDocumentLabel *m_label = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_expandButton = nullptr;
    QLabel *m_leftOutNote = nullptr;
    PlaceholderSource m_placeholderSource;
};
