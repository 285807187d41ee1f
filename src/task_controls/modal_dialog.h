#pragma once

#include <functional>

class QDialog;

namespace qv {

// Shows a dialog modally. The step controls open their dialogs through this so that a
// test can install a runner that drives the dialog instead of entering its event loop.
void showModal(QDialog &dialog);

using ModalRunner = std::function<void(QDialog &dialog)>;
// Installs `runner` for every following showModal(); an empty runner restores exec().
void setModalRunner(ModalRunner runner);

} // namespace qv
