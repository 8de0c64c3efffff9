/*
 * Builds the widgets a turntable script asks for and later places them in a grid. Each add method
 * makes a wrapper and passes it to add(), which stores it and returns the object the script works
 * with. The stored list is both the ownership record and the layout plan, with null entries as row
 * ends, so code that walks it must expect nulls.
 */
#include "capture/turntable/widgets/wzscriptui.h"

#include "capture/turntable/widgets/wzscriptcombobox.h"
#include "capture/turntable/widgets/wzscriptquickwidget.h"
#include "capture/turntable/widgets/wzscriptspinbox.h"
#include "capture/turntable/widgets/wzscriptwidget.h"
#include "capture/turntable/wzturntablecontrol.h"

#include <QGridLayout>
#include <QJSEngine>

WzScriptUI::WzScriptUI(WzTurntableControl *host, QWidget *parentWidget)
    : m_parentWidget(parentWidget)
    , m_host(host)
{
}

WzScriptUI::~WzScriptUI()
{
    // Each wrapper deletes its Qt widget in turn; the null row marks are harmless to delete.
    qDeleteAll(m_widgets);
}

QJSValue WzScriptUI::add(WzScriptWidget *wrapper)
{
    // Stored before the engine is checked, so the wrapper is owned and laid out even when the
    // caller gets undefined.
    m_widgets.append(wrapper);
    QJSEngine *engine = m_host ? m_host->engine() : nullptr;
    if (!engine)
        return QJSValue();
    // The wrapper has no parent, so the engine would otherwise own it, and garbage collection
    // could delete it while m_widgets still points to it.
    QJSEngine::setObjectOwnership(wrapper, QJSEngine::CppOwnership);
    wrapper->setScriptObject(engine->newQObject(wrapper));
    return wrapper->scriptObject();
}

QJSValue WzScriptUI::addLabel(const QString &text)
{
    return add(new WzScriptLabel(this, translatedScriptText(text)));
}

QJSValue WzScriptUI::addButton(const QString &text)
{
    return add(new WzScriptButton(this, translatedScriptText(text)));
}

QJSValue WzScriptUI::addCheckBox(const QString &text)
{
    return add(new WzScriptCheckBox(this, translatedScriptText(text)));
}

QJSValue WzScriptUI::addLineEdit(const QString &text)
{
    return add(new WzScriptLineEdit(this, translatedScriptText(text)));
}

QJSValue WzScriptUI::addComboBox()
{
    return add(new WzScriptComboBox(this));
}

QJSValue WzScriptUI::addPortComboBox()
{
    return add(new WzScriptPortComboBox(this));
}

QJSValue WzScriptUI::addBluetoothComboBox(const QString &filter)
{
    return add(new WzScriptBluetoothComboBox(this, filter));
}

QJSValue WzScriptUI::addSpinBox(int vMin, int vMax)
{
    return add(new WzScriptSpinBox(this, vMin, vMax));
}

QJSValue WzScriptUI::addDoubleSpinBox(double vMin, double vMax, int precision)
{
    return add(new WzScriptDoubleSpinBox(this, vMin, vMax, precision));
}

QJSValue WzScriptUI::addQuick(const QString &url)
{
    // The text is a local file path, so unlike the labels it is not translated.
    return add(new WzScriptQuickWidget(this, url));
}

void WzScriptUI::addNewLine()
{
    m_widgets.append(nullptr);
}

void WzScriptUI::setEnabled(bool v)
{
    for (WzScriptWidget *wrapper : std::as_const(m_widgets)) {
        if (wrapper)
            wrapper->setEnabled(v);
    }
}

void WzScriptUI::addToLayout(QGridLayout *layout) const
{
    if (!layout)
        return;
    int row = 0;
    int column = 0;
    int widest = 0;
    for (WzScriptWidget *wrapper : m_widgets) {
        // For A, B, a row end and C, the cells are A (0,1), B (0,2) and C (1,1). A wrapper whose
        // widget is gone takes no column.
        if (wrapper) {
            if (QWidget *widget = wrapper->widget())
                layout->addWidget(widget, row, ++column, Qt::AlignLeft);
        } else {
            ++row;
            column = 0;
        }
        widest = std::max(widest, column);
    }
    // In that example the widest row has 2 widgets, so column 4 gets the stretch and keeps the
    // others at their natural width.
    layout->setColumnStretch(widest + 2, 1);
}
