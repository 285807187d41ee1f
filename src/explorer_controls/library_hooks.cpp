/*
 * Holds one set of host hooks for the whole library and sends each request to the matching hook,
 * or to a Qt default when the host left that hook empty.
 */
#include "explorer_controls/library_hooks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace qv::shelvix {

namespace {

// The static is built on first use, so a call works even before set() has run.
HostHooks &hooks()
{
    static HostHooks instance;
    return instance;
}

int ownMessageBox(const QString &text, int style, const QString &title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    box.setText(text);
    // The style packs two values: 36 is Question (32, under mask 0x70) plus YesNo (4, under 0x0F).
    // Exclamation is 48, the bits of Critical and Question together, so the masked value is
    // compared whole.
    switch (style & 0x70) {
    case LibraryHooks::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case LibraryHooks::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case LibraryHooks::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case LibraryHooks::Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    if ((style & 0x0F) == LibraryHooks::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Closing the box without choosing Yes counts as No.
        return box.exec() == QMessageBox::Yes ? LibraryHooks::Yes : LibraryHooks::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return LibraryHooks::Ok;
}

} // namespace

void LibraryHooks::set(HostHooks h)
{
    // Replaces the whole set: a hook left empty in `h` falls back to the default even if one was
    // set before.
    hooks() = std::move(h);
}

const HostHooks &LibraryHooks::current()
{
    return hooks();
}

int LibraryHooks::prompt(const QString &text, int style, const QString &title)
{
    if (hooks().prompt)
        return hooks().prompt(text, style, title);
    return ownMessageBox(text, style, title);
}

FolderListingProvider *LibraryHooks::listing()
{
    // Ownership stays with the stored hooks; the caller must not delete the result.
    return hooks().listing.get();
}

bool LibraryHooks::openDocument(const QUrl &url)
{
    if (hooks().openDocument)
        return hooks().openDocument(url);
    return QDesktopServices::openUrl(url);
}

} // namespace qv::shelvix
