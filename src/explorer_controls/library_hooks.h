#pragma once

#include "explorer_controls/explorer_contract.h"

namespace qv::shelvix {

// The library's links to its host: every question or message of the controls and every
// document handed to the desktop goes through here, so that the host shows its own
// message boxes and tests answer them. Without a host hook a message box of our own is
// shown and documents go to the desktop's default application.
class LibraryHooks
{
public:
    enum Style {
        OkOnly = 0,
        YesNo = 4,
        Critical = 16,
        Question = 32,
        Exclamation = 48,
        Information = 64,
    };
    enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

    static void set(HostHooks hooks);
    static const HostHooks &current();

    static int prompt(const QString &text, int style, const QString &title = {});
    static bool openDocument(const QUrl &url);
    // The host's lister of share locations; null when it gave none.
    static FolderListingProvider *listing();
};

} // namespace qv::shelvix
