#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace qv {

class JobMonitorView;

// What the main window needs from the other parts of the program while it loads,
// opens windows and closes: the settings store, the task-file type registration,
// the screen fonts, the job-queue loader that lists stored connections, the logon
// dialog and the command-line relay. The program uses DefaultMainWindowServices;
// tests hand the window a fake.
class MainWindowServices
{
public:
    virtual ~MainWindowServices() = default;

    // The workstation settings (text values).
    virtual QString regSetting(const QString &section, const QString &name, const QString &defaultValue) const = 0;
    virtual void saveRegSetting(const QString &section, const QString &name, const QString &value) = 0;

    // Renews the registration of the task-file type; its result is not needed.
    virtual void registerTaskFileType() = 0;
    // Gives every control of the window the program font.
    virtual void applyFormFont(QWidget *window) = 0;

    // The screen font names, in any order.
    virtual QStringList screenFonts() const = 0;
    virtual bool fontAvailable(const QString &family) const = 0;

    // ExpJobs: adds a server and a user node under the job tree's root for every
    // stored connection that the tree does not hold yet. False after a reported error.
    virtual bool expJobs(JobMonitorView &view) = 0;

    // Shows the logon dialog modally over `owner`; true after a successful logon.
    virtual bool showLogonDialog(QWidget *owner) = 0;

    // The folder of a shell special folder number ("" when unknown).
    virtual QString specialFolderPath(int specialFolder) const = 0;

    // Lets command lines of a later start reach `execute`; removeRelay undoes it.
    virtual void installRelay(std::function<bool(const QString &)> execute) = 0;
    virtual void removeRelay() = 0;

    // Hands a document to the desktop's opener (the application the user chose for its
    // type); false when none took it.
    virtual bool openWithDesktop(const QString &path);
};

// The program's services, through the settings store and helpers of the core.
class DefaultMainWindowServices : public MainWindowServices
{
public:
    QString regSetting(const QString &section, const QString &name, const QString &defaultValue) const override;
    void saveRegSetting(const QString &section, const QString &name, const QString &value) override;
    void registerTaskFileType() override;
    void applyFormFont(QWidget *window) override;
    QStringList screenFonts() const override;
    bool fontAvailable(const QString &family) const override;
    bool expJobs(JobMonitorView &view) override;
    bool showLogonDialog(QWidget *owner) override;
    QString specialFolderPath(int specialFolder) const override;
    void installRelay(std::function<bool(const QString &)> execute) override;
    void removeRelay() override;
};

} // namespace qv
