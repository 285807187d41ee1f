/*
 * Creates a control by comparing the ProgID with each known one in turn. The listing comes from
 * the ControlClasses table instead, so a new class needs both a branch here and an entry there to
 * be created and listed.
 */
#include "explorer_controls/control_factory.h"

#include "explorer_controls/explorer_view_dispatch.h"
#include "explorer_controls/vor_folder_view_dispatch.h"

namespace qv::shelvix {

std::unique_ptr<DispatchControl> CreateControl(const QString &progId, QWidget *parent)
{
    if (progId.compare(QLatin1String(ExplorerViewProgId), Qt::CaseInsensitive) == 0)
        return std::make_unique<ExplorerViewDispatch>(parent);
    if (progId.compare(QLatin1String(VorFolderViewProgId), Qt::CaseInsensitive) == 0)
        return std::make_unique<VorFolderViewDispatch>(parent);
    return nullptr;
}

QStringList ControlProgIds()
{
    QStringList ids;
    for (const ClassInfo &c : ControlClasses)
        ids << QLatin1String(c.progId);
    return ids;
}

} // namespace qv::shelvix
