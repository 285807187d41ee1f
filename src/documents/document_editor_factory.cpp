/*
 * Creates the editor window and runs its Form_Load before handing it over.
 */
#include "documents/document_editor_factory.h"

#include "documents/rtb.h"

namespace qv {

DocumentWindow *createDocumentEditorWindow()
{
    auto *window = new RTB;
    window->Form_Load();
    return window;
}

} // namespace qv
