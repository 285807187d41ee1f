#pragma once

namespace qv {

class EditCommands;
class Explo;
class FileCommands;

// The main window's File and Edit commands, the editor bars and font combos, with
// their menu items, buttons and combos connected; owned by the window.
struct DocumentCommands
{
    FileCommands *file = nullptr;
    EditCommands *edit = nullptr;
};
DocumentCommands createDocumentCommands(Explo &window);

} // namespace qv
