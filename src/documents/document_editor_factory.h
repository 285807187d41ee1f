#pragma once

namespace qv {

class DocumentWindow;

// A new, parentless, loaded document editor window (`RTB`); the main window's
// child-window factory hands it to LoadNewDoc.
DocumentWindow *createDocumentEditorWindow();

} // namespace qv
