#pragma once

class QLabel;
class QLineEdit;
class QTabWidget;
class QTreeView;
class QWidget;

namespace qv {

class ReportView;

// The controls of the job monitor pane, by their names. The window that lays out
// the pane makes them; the monitor and its report view work on them.
struct JobMonitorControls
{
    QWidget *Jobs = nullptr;         // the pane; its font measures the list caption
    QTreeView *TreeView1 = nullptr;  // the job tree
    QTreeView *ListView2 = nullptr;  // the job list
    QLineEdit *ListV1Text = nullptr; // the caption box over an empty list
    QWidget *VorFolderView1 = nullptr; // holds the server folder view control
    QLabel *Label7 = nullptr;        // "Domain: "
    QLabel *Label8 = nullptr;        // "User Name: "
    QLabel *Label9 = nullptr;        // "Quorvane Server: "
    QLabel *StatusPanel2 = nullptr;  // the listed folder
    QTabWidget *JobTab = nullptr;    // report tabs
    ReportView *RichTXT = nullptr;   // report viewer
    QWidget *UpDown1 = nullptr;      // scrolls the report tabs
};

} // namespace qv
