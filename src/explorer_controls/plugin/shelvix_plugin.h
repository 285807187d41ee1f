#pragma once

#include "explorer_controls/explorer_contract.h"

#include <QObject>

namespace qv::shelvix {

// The plugin's root object: the library's class factory, found by the host through the
// ProgIDs in the plugin's metadata.
class ShelvixPlugin final : public QObject, public ControlLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QvShelvixControlLibrary_iid FILE "shelvix.json")
    Q_INTERFACES(qv::shelvix::ControlLibrary)
public:
    QStringList progIds() const override;
    std::unique_ptr<DispatchControl> createControl(const QString &progId, QWidget *parent) override;
    void setHostHooks(HostHooks hooks) override;
};

} // namespace qv::shelvix
