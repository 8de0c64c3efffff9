#include "output/wzexport.h"

WzExport::WzExport(const QSharedPointer<QObject> &project)
    : m_projectObject(project)
{
}

WzExport::~WzExport() = default;

int WzExport::exportTemplate(const QString &templateType, QVariantMap values, WzProgressSPtr progress)
{
    // Pages come from output templates, whose engine is not part of this library yet: the
    // player files are complete without a page.
    Q_UNUSED(templateType)
    Q_UNUSED(values)
    Q_UNUSED(progress)
    return m_projectObject.isNull() ? ProjectGone : Done;
}
