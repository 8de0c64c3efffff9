#pragma once

#include <QColor>
#include <QList>
#include <QVariant>
#include <QWidget>

class QLabel;
class QPushButton;

// One value for all four sides (or corners) of an element, or four separate values, as
// whole numbers or colours. The widget only shows and reports values: its owner stores
// them, sets them back on every refresh and decides the mode. Setters never emit.
class SplitValuesWidget : public QWidget
{
    Q_OBJECT

public:
    enum ValueKind { WholeNumbers = 0, Colors = 1 };
    static constexpr int ValueCount = 4;

    // corners: 0 the sides top, right, bottom, left; otherwise the corners top left,
    // top right, bottom right, bottom left.
    SplitValuesWidget(int valueKind, int corners, QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    void setSingleValue(const QVariant &value);
    void setSplitValue(const QVariant &value, int index);
    void setSplitValues(const QList<int> &values);
    void setSplitColors(const QList<QColor> &colors);
    void setSplitMode(bool split);
    void clearSplitValue(int index);
    void setEditable(bool editable);

    bool isSplit() const { return m_split; }
    // The single editor's current value: an int or a colour.
    QVariant singleValue() const;
    QVariant splitValue(int index) const { return m_splitValues.value(index); }
    // Whether the widget holds a value worth acting on (see the owner's use).
    bool hasValueOtherThan(const QVariant &value) const;

    QWidget *singleEditor() const { return m_singleEditor; }
    QWidget *splitEditor(int index) const { return m_splitEditors.value(index); }
    QPushButton *modeButton() const { return m_modeButton; }

    // Set by an owner that never offers the mode switch (it hides the button itself).
    bool modeButtonHidden = false;

signals:
    void singleValueChanged(const QVariant &value);
    void splitValueChanged(const QVariant &value, int index);
    void valueModeChanged(bool split);

public slots:
    void slotValueModeToggled();
    void slotSingleValueChanged();
    void slotSplitValueChanged();

private:
    QWidget *createEditor(bool single);
    // The single editor, then the four separate ones.
    QList<QWidget *> allEditors() const;
    void showValue(QWidget *editor, const QVariant &value);
    void clearEditor(QWidget *editor);

    int m_valueKind;
    bool m_split = false;
    bool m_editable = true;
    QVariant m_singleValue;
    QList<QVariant> m_splitValues;
    QWidget *m_singleEditor = nullptr;
    QList<QLabel *> m_labels;
    QList<QWidget *> m_splitEditors;
    QPushButton *m_modeButton = nullptr;
};
