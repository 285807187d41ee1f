#pragma once

#include "core/ports/main_window_port.h"

#include <QHash>
#include <QStringList>

class QWidget;

namespace qv::test {

// A main window that notes what it is asked and otherwise does nothing. It installs
// itself as MainWindowPort::instance() for its lifetime, so a test only has to
// create it.
class RecordingMainWindow : public MainWindowPort
{
public:
    RecordingMainWindow() { MainWindowPort::setInstance(this); }
    ~RecordingMainWindow() override { MainWindowPort::setInstance(nullptr); }
    RecordingMainWindow(const RecordingMainWindow &) = delete;
    RecordingMainWindow &operator=(const RecordingMainWindow &) = delete;

    QStringList ipcLines; // every line handed to ExecuteIPC
    QStringList calls;    // "SetLText:<text>", "LoadNoItems:<key>:<0|1>"
    QStringList openKeys; // the keys OpenedFileItemExists finds
    QStringList opened;   // "LoadNewJob:<path>", "LoadNewDoc:<path>", "TOpen:<path>" in call order
    quint8 refreshSeconds = 10; // what RFTimer() answers and setRFTimer() sets
    QList<quint8> refreshSets;  // every value handed to setRFTimer
    std::optional<QList<JobReportFile>> reportFiles; // what SelectedJobReportFiles() answers
    QHash<QString, QString> reports; // readable report texts by path; others cannot be read
    mutable QStringList reportsRead; // every path handed to ReadJobReport
    QString printText;               // the PrintRT text
    QWidget *owner = nullptr; // what dialogOwner() answers
    QWidget *active = nullptr; // what ActiveForm() answers

    bool ExecuteIPC(const QString &IPC) override
    {
        ipcLines.append(IPC);
        return !IPC.isEmpty();
    }
    void TOpen(const QString &FN) override { opened << QStringLiteral("TOpen:") + FN; }
    void LoadNewJob(const QString &path) override { opened << QStringLiteral("LoadNewJob:") + path; }
    void LoadNewDoc(const QString &path) override { opened << QStringLiteral("LoadNewDoc:") + path; }
    bool SaveJobFile() override { return false; }
    bool OpenedFileItemExists(const QString &key) const override { return openKeys.contains(key); }
    QWidget *ActiveForm() const override { return active; }
    void SETTOOL(bool) override {}
    void UpdateTaskD() override {}
    void UpdateMainCommands() override {}
    void MainPicVis() override {}
    void setJobChangeLogonEnabled(bool) override {}
    void setJobChangeEditPasswordEnabled(bool) override {}
    void setFileReopenEnabled(bool) override {}
    void SetLText(const QString &LText) override { calls << QStringLiteral("SetLText:") + LText; }
    void LoadNoItems(const QString &nodeKey, bool ClearL) override
    {
        calls << QStringLiteral("LoadNoItems:") + nodeKey + (ClearL ? QStringLiteral(":1") : QStringLiteral(":0"));
    }
    bool LOGOK() const override { return m_logok; }
    void setLOGOK(bool ok) override { m_logok = ok; }
    bool ServerShareConnected() const override { return m_connected; }
    void setServerShareConnected(bool connected) override { m_connected = connected; }
    QWidget *dialogOwner() const override { return owner; }
    quint8 RFTimer() const override { return refreshSeconds; }
    void setRFTimer(quint8 seconds) override
    {
        refreshSeconds = seconds;
        refreshSets << seconds;
    }
    std::optional<QList<JobReportFile>> SelectedJobReportFiles() const override { return reportFiles; }
    std::optional<QString> ReadJobReport(const QString &path) const override
    {
        reportsRead << path;
        if (!reports.contains(path))
            return std::nullopt;
        return reports.value(path);
    }
    QString PrintRTText() const override { return printText; }
    void setPrintRTText(const QString &text) override { printText = text; }

private:
    bool m_logok = false;
    bool m_connected = false;
};

} // namespace qv::test
