/*
 * Passes each call of the plugin interface straight on to the control factory or the library
 * hooks; the plugin object itself keeps no state.
 */
#include "explorer_controls/plugin/shelvix_plugin.h"

#include "explorer_controls/control_factory.h"
#include "explorer_controls/library_hooks.h"

namespace qv::shelvix {

QStringList ShelvixPlugin::progIds() const
{
    return ControlProgIds();
}

std::unique_ptr<DispatchControl> ShelvixPlugin::createControl(const QString &progId, QWidget *parent)
{
    return CreateControl(progId, parent);
}

void ShelvixPlugin::setHostHooks(HostHooks hooks)
{
    LibraryHooks::set(std::move(hooks));
}

} // namespace qv::shelvix
