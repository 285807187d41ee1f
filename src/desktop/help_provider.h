#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTextBrowser>

class QWidget;

namespace qv {

// Context help by keyword. The program's help is a folder of HTML pages; each page
// names the keywords it answers in its head, as
//     <meta name="keywords" content="Document Editor; Another Keyword">
// and the folder's "index.html" is the contents page.

// The folder's keyword index: keyword (as written) -> the page's full path. Pages that
// cannot be read are skipped; the first page naming a keyword wins.
QHash<QString, QString> HelpKeywordIndex(const QString &helpFolder);

// The page of `keyword` (case ignored, as the help index does); "" when none names it.
QString HelpTopicPath(const QString &helpFolder, const QString &keyword);

// Where the program's help folder is: "help" beside the program, an installed copy's
// "share/quorvane/help" under its prefix, or the source tree's "help" for a program run
// from its build folder. "" when none of them exists.
QString LocateHelpFolder();

// Shows help. The program installs an HtmlHelpProvider; tests install a recording one.
class HelpProvider
{
public:
    virtual ~HelpProvider() = default;

    // Opens the help in `helpFolder` at the topic of `keyword`. False when the folder
    // has no page for it (the contents page is shown instead when there is one).
    virtual bool showKeyword(const QString &helpFolder, const QString &keyword, QWidget *owner) = 0;

    // The installed provider; an HtmlHelpProvider until another is installed.
    static HelpProvider &instance();
    // Installs `provider` (not owned); nullptr restores the HTML one.
    static void setInstance(HelpProvider *provider);
};

// The help window: one browser window, reused for every lookup, that stays open beside
// the program until the user closes it.
class HtmlHelpProvider : public HelpProvider
{
public:
    HtmlHelpProvider() = default;
    ~HtmlHelpProvider() override;
    HtmlHelpProvider(const HtmlHelpProvider &) = delete;
    HtmlHelpProvider &operator=(const HtmlHelpProvider &) = delete;

    bool showKeyword(const QString &helpFolder, const QString &keyword, QWidget *owner) override;

    // The window of the last lookup, or null.
    QTextBrowser *browser() const { return m_browser; }

private:
    QPointer<QTextBrowser> m_browser;
};

} // namespace qv
