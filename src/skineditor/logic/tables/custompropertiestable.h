#pragma once

#include "widgets/table/wzedittable.h"

#include <QList>
#include <QSharedPointer>
#include <QWeakPointer>

#include <memory>
#include <vector>

class SkinModel2;
class WzObjectProject;

// One custom property the project defines, as the skin may take it over as a variable.
struct CustomProperty
{
    QString variableName;
    QString description;
    int type = 1;         // SkinVariableType
    int propertyType = 0; // SkinVariablePropertyType
    QString defaultValue;
};

// The project's custom properties that have no skin variable of their name yet, read once
// from the project. Read only: rows are only selected, for "Add Variables to Skin".
class CustomPropertiesTable : public WzEditTable
{
    Q_OBJECT

public:
    CustomPropertiesTable(const QSharedPointer<SkinModel2> &model, const QSharedPointer<WzObjectProject> &project,
                          QWidget *parent = nullptr);

    Q_INVOKABLE QList<CustomProperty *> getSelectedCustomProperties() const;
    int visibleRowCount() const { return int(m_visibleRows.size()); }

signals:
    void signalChangeVisibility();

public slots:
    void slotUpdateEditTable();

protected:
    QString cellText(int row, int column) override;
    void insertRow(int) override {}
    void deleteRow(int) override {}

private:
    CustomProperty *entryAt(int row) const;

    QWeakPointer<SkinModel2> m_model;
    QWeakPointer<WzObjectProject> m_project;
    std::vector<std::unique_ptr<CustomProperty>> m_entries;
    QList<int> m_visibleRows;
};
