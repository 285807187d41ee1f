#pragma once

#include "explorer_controls/explorer_contract.h"

namespace qv::shelvix {

// The class factory: a control by ProgID (case ignored, as ProgIDs are), or nullptr.
std::unique_ptr<DispatchControl> CreateControl(const QString &progId, QWidget *parent);
QStringList ControlProgIds();

} // namespace qv::shelvix
