#pragma once

#include "main_window/frame/main_layout.h"
#include "main_window/job_monitor/job_monitor_controls.h"

#include <QObject>

class QComboBox;
class QLabel;
class QMdiArea;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeView;
class QLineEdit;
class QListWidget;
class QWidget;

namespace qv {

class CommandSet;
class VorLine;
class ucLNV;
class Twips;
class ReportView;

// The controls of the main window's client area, by their names, and the code that
// places them. The client holds the top bar, the side bar, the MDI area of the child
// windows and, over that, the main pane with the explorer and the job monitor.
class MainPanes : public QObject
{
    Q_OBJECT
public:
    MainPanes(QWidget *client, CommandSet &commands);

    QWidget *client = nullptr;

    // top bar and its four frames
    QWidget *Picture1 = nullptr;
    QWidget *Frame1 = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QWidget *WrtTools = nullptr;
    QToolBar *Toolbar2 = nullptr;
    QComboBox *ImageCombo1 = nullptr;
    QComboBox *ImageCombo2 = nullptr;
    VorLine *VorLine1 = nullptr;
    QWidget *Frame2 = nullptr;
    QToolBar *Toolbar3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    ucLNV *ucLNV1 = nullptr;
    ucLNV *ucLNV2 = nullptr;
    VorLine *VorLine3 = nullptr;
    QWidget *Frame3 = nullptr;
    QToolBar *Toolbar4 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    ucLNV *ucLNV3 = nullptr;
    ucLNV *ucLNV4 = nullptr;
    VorLine *VorLine4 = nullptr;
    QWidget *Frame4 = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *AddCombo = nullptr;
    QToolBar *tbToolBar = nullptr;
    VorLine *VorLine2 = nullptr;

    // side bar
    QWidget *Picture5 = nullptr;
    QLabel *Label1 = nullptr;
    VorLine *ucLHN3 = nullptr;
    QTreeWidget *ListView3 = nullptr;
    VorLine *ucLNH1 = nullptr;
    QToolBar *Toolbar5 = nullptr;

    // child windows
    QMdiArea *mdiArea = nullptr;

    // main pane
    QWidget *FoldersPic = nullptr;
    QWidget *ExV1 = nullptr;   // holds the explorer view control once the library is there
    QWidget *Folders = nullptr; // hidden
    QListWidget *FTLW = nullptr;
    QWidget *Jobs = nullptr;
    QTreeView *TreeView1 = nullptr;  // over the job tree model
    QTreeView *ListView2 = nullptr;  // over the job list model
    QLineEdit *ListV1Text = nullptr;
    QWidget *VorFolderView1 = nullptr; // holds the folder view control
    VorLine *ucLNH2 = nullptr;
    QTabWidget *JobTab = nullptr; // report tabs, tabs along the bottom
    ReportView *RichTXT = nullptr;
    QWidget *UpDown1 = nullptr;
    QStatusBar *StatusBar2 = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QLabel *StatusPanel2 = nullptr;
    QTextEdit *PrintRT = nullptr;

    // The controls of the job monitor pane, for the monitor and its reports.
    JobMonitorControls jobMonitorControls() const;

    // The inputs of the layout rules as the controls stand now.
    LayoutInput layoutInput(const Twips &t, int split, bool wholeWindow, bool minimised) const;
    // Places the controls by a computed layout.
    void apply(const LayoutResult &r, const Twips &t);

    // The split position: the top of the splitter line inside the job monitor, twips.
    int splitterTop(const Twips &t) const;
    void setSplitterTop(int twips, const Twips &t);

private:
    void buildTopBar(CommandSet &commands);
    void buildSideBar(CommandSet &commands);
    void buildMainPane();

    int m_picture5Width = 1950; // design width of the side bar, twips
    int m_frameHeight = 0;      // design height of the bar frames, pixels
};

} // namespace qv
