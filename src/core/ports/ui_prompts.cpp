/*
 * Decodes numeric message styles and passes questions to the installed UiPrompts object. Until one
 * is installed, a quiet object answers: a message box gets the button its default index names, and
 * input, file, folder and printer dialogs count as cancelled. The installed pointer is shared by
 * the whole process, so its object must outlive its installation.
 */
#include "core/ports/ui_prompts.h"

#include <algorithm>

namespace qv {

namespace {

MsgAnswer firstAnswer(MsgButtons buttons, int defaultButton)
{
    // Rows follow the numbers of MsgButtons, columns the default index. Shorter button sets repeat
    // their last answer, so YesNo with index 2 gives No.
    static const MsgAnswer table[6][3] = {
        {MsgAnswer::Ok, MsgAnswer::Ok, MsgAnswer::Ok},
        {MsgAnswer::Ok, MsgAnswer::Cancel, MsgAnswer::Cancel},
        {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore},
        {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel},
        {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::No},
        {MsgAnswer::Retry, MsgAnswer::Cancel, MsgAnswer::Cancel},
    };
    const int b = int(buttons);
    const int d = defaultButton < 0 || defaultButton > 2 ? 0 : defaultButton;
    // Handled apart from the table because its index can reach 3. An index that is too large is
    // clamped to Cancel here, while for the other sets it falls back to the first button.
    if (buttons == MsgButtons::YesYesToAllNoCancel) {
        static const MsgAnswer four[] = {MsgAnswer::Yes, MsgAnswer::YesToAll, MsgAnswer::No, MsgAnswer::Cancel};
        return four[std::clamp(defaultButton, 0, 3)];
    }
    return (b >= 0 && b < 6) ? table[b][d] : MsgAnswer::Ok;
}

// Used when no interactive prompts are installed (headless tools): answers the default button.
class QuietPrompts final : public UiPrompts
{
public:
    MsgAnswer message(const QString &, MsgIcon, MsgButtons buttons, const QString &, int defaultButton) override
    {
        return firstAnswer(buttons, defaultButton);
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFileNames(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }
    bool printSetup(QPrinter *) override { return false; }
};

QuietPrompts &quietPrompts()
{
    static QuietPrompts quiet;
    return quiet;
}

UiPrompts *&current()
{
    static UiPrompts *p = &quietPrompts();
    return p;
}

} // namespace

MessageStyle MessageStyle::fromNumber(int style)
{
    // Example: 292 is 256 + 32 + 4, which gives YesNo, the Question icon and default index 1, the
    // second button.
    MessageStyle s;
    s.buttons = MsgButtons(style & 0x7);
    // The mask lets 6 and 7 through; 6 would otherwise turn into YesYesToAllNoCancel, which no
    // numeric style may name.
    if (int(s.buttons) > 5)
        s.buttons = MsgButtons::Ok;
    switch (style & 0x70) {
    case 16: s.icon = MsgIcon::Critical; break;
    case 32: s.icon = MsgIcon::Question; break;
    case 48: s.icon = MsgIcon::Exclamation; break;
    case 64: s.icon = MsgIcon::Information; break;
    default: s.icon = MsgIcon::None; break;
    }
    s.defaultButton = (style & 0x300) >> 8;
    return s;
}

UiPrompts &UiPrompts::instance()
{
    return *current();
}

void UiPrompts::setInstance(UiPrompts *prompts)
{
    current() = prompts ? prompts : static_cast<UiPrompts *>(&quietPrompts());
}

MsgAnswer showMessage(const QString &text, MsgIcon icon, MsgButtons buttons, const QString &title)
{
    // No default index is passed on, so the first button is the default.
    return UiPrompts::instance().message(text, icon, buttons, title);
}

} // namespace qv
