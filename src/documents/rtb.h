#pragma once

#include "core/ports/child_windows.h"
#include "core/ports/document_host.h"
#include "documents/display_line.h"
#include "documents/plain_text_codec.h"

#include <QWidget>

#include <memory>

class QPushButton;
class QTextEdit;
class QTimer;

namespace qv {

class RtfLaterFormats;

// The document editor: one rich-text box `RichTXT` showing a new document or the
// content of one file, plain text or RTF by the file's extension. It tells the
// main window its selection state and forwards its Ctrl keys to the Edit commands.
class RTB : public QWidget, public DocumentWindow
{
    Q_OBJECT
    Q_INTERFACES(qv::DocumentWindow)

public:
    explicit RTB(QWidget *parent = nullptr);
    ~RTB() override;

    // ---- DocumentWindow ----------------------------------------------------------------
    QWidget *widget() override { return this; }
    bool myNew() const override { return m_myNew; }
    void setMyNew(bool isNew) override { m_myNew = isNew; }
    QString key() const override { return m_docKey; }
    void setKey(const QString &key) override { m_docKey = key; }
    bool hasChanges() const override { return m_myChange; }
    void setHasChanges(bool changed) override { m_myChange = changed; }
    QString strFile() const override { return m_strFile; }
    void setStrFile(const QString &path) override { m_strFile = path; }
    bool OpenDat(const QString &strDat) override;
    bool SaveDat(const QString &strDat) override;
    void Form_Activate() override;
    void Form_Resize() override;

    // ---- the window's own members ------------------------------------------------------
    // The box, with every character format of the document in place.
    QTextEdit *RichTXT() const override;
    bool DWrap() const { return m_dWrap; }
    // Word wrap at the window edge, or no practical wrapping.
    void setDWrap(bool wrap);

    // The load sequence: wrap state, editor font from the settings, size, flags.
    void Form_Load();
    // Steps 1 to 3 of the activation.
    void Form_GotFocus();
    // The selection handler: the main window's commands follow the selection.
    void RichTXT_SelChange();
    // The caret position in the main window's status label.
    void RTFR();
    QString caretText() const;
    // What the selection handler hands to the main window.
    DocumentCommandState commandState() const;

    // The last RTF file read held content the document cannot keep (pictures,
    // objects, fields, tables); saving it as RTF asks first.
    bool heldSkippedContent() const { return m_skippedContent; }
    // How the plain text was stored (UTF-8 or the ANSI page, line ends).
    PlainTextForm plainTextForm() const { return m_plainForm; }

    // A long RTF document is shown before the formats of its later text are
    // applied; they follow once the event loop has shown it, or earlier when input,
    // a command or a save reaches the document first.
    bool formatsPending() const;
    void finishFormats();

    // True while any document window opens or saves a file.
    static bool fileOperationRunning();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void RichTXT_Change();
    bool forwardKey(int key);
    bool loadFile(const QString &path);
    void saveFile(const QString &path);
    void noteRecent(const QString &path);
    bool mayReachDocument(QObject *watched, QEvent *event) const;
    void applyLaterFormats();
    void dropLaterFormats();
    void laterContentsChange(int position, int removed, int added);
    void watchLineCounts(QTextDocument *document);

    QTextEdit *m_richTxt = nullptr;
    QPushButton *m_cmdDummy = nullptr;

    bool m_myChange = false;
    bool m_myNew = true;
    QString m_docKey;
    QString m_strFile;
    bool m_dWrap = false;

    bool m_selReady = false;
    bool m_freshLoad = false;
    bool m_busy = false;
    bool m_skippedContent = false;
    PlainTextForm m_plainForm;

    std::unique_ptr<RtfLaterFormats> m_laterFormats;
    QTimer *m_formatTimer = nullptr;
    QObject *m_inputWatcher = nullptr; // on the application while formats wait
    bool m_applyingFormats = false;

    mutable ParagraphLineCounts m_lineCounts; // for the caret position without wrap
};

} // namespace qv
