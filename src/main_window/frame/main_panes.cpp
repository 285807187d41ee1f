/*
 * Builds the widgets of the main window's client area once and later moves them whenever a layout
 * has been computed. The constructor creates the top bar, side bar, MDI area and main pane in that
 * order, measuring size hints to fix pixel places inside the bars. After that layoutInput reports
 * the current sizes in twips, the layout rules turn them into a LayoutResult, and apply converts
 * that back to pixels. The splitter line's own position holds the split between passes, while the
 * side bar width and the frame height are kept in members.
 */
#include "main_window/frame/main_panes.h"

#include "main_window/frame/command_state.h"
#include "main_window/frame/focus_keeping_pane.h"
#include "main_window/frame/main_bars.h"
#include "main_window/job_monitor/report_view.h"
#include "desktop/twips.h"
#include "desktop/separator_line.h"
#include "desktop/separator_line_vertical.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// Design places inside the bar frames, pixels. The frames keep their upper border
// out of sight above the top bar, so their content starts below it.
constexpr int FrameTopPx = 6;
constexpr int RowGapPx = 2;

template<typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *barLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = named(new QLabel(text, parent), name);
    label->setMinimumWidth(160);
    return label;
}

} // namespace

// Hands out plain pointers to widgets that the client's widget tree still owns, so the copy must
// not be used after the client is gone.
JobMonitorControls MainPanes::jobMonitorControls() const
{
    JobMonitorControls c;
    c.Jobs = Jobs;
    c.TreeView1 = TreeView1;
    c.ListView2 = ListView2;
    c.ListV1Text = ListV1Text;
    c.VorFolderView1 = VorFolderView1;
    c.Label7 = Label7;
    c.Label8 = Label8;
    c.Label9 = Label9;
    c.StatusPanel2 = StatusPanel2;
    c.JobTab = JobTab;
    c.RichTXT = RichTXT;
    c.UpDown1 = UpDown1;
    return c;
}

// The client is both the ancestor of the widgets and the QObject parent of this object, so
// deleting it deletes everything here.
MainPanes::MainPanes(QWidget *clientWidget, CommandSet &commands)
    : QObject(clientWidget)
    , client(clientWidget)
{
    buildTopBar(commands);
    buildSideBar(commands);
    mdiArea = named(new QMdiArea(client), "mdiArea");
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Comes after the MDI area because siblings stack in creation order: FoldersPic, once shown,
    // must cover the child windows.
    buildMainPane();
}

// Works in two passes: first all four frames with their controls, then the pixel places, since the
// common height depends on size hints from several frames. The frames lie on top of one another in
// Picture1, and only Frame1 is left unhidden.
void MainPanes::buildTopBar(CommandSet &commands)
{
    Picture1 = named(new QWidget(client), "Picture1");

    // Document bars: the edit bar above, the format bar with the font combos below.
    Frame1 = named(new QWidget(Picture1), "Frame1");
    Toolbar1 = buildBar(QStringLiteral("Toolbar1"), Frame1, commands);
    WrtTools = named(new QWidget(Frame1), "WrtTools");
    auto *wrt = new QHBoxLayout(WrtTools);
    wrt->setContentsMargins(0, 0, 0, 0);
    wrt->setSpacing(4);
    Toolbar2 = buildBar(QStringLiteral("Toolbar2"), WrtTools, commands);
    ImageCombo1 = named(new QComboBox(WrtTools), "ImageCombo1");
    ImageCombo1->setEditable(true);
    ImageCombo1->setMinimumWidth(180);
    ImageCombo2 = named(new QComboBox(WrtTools), "ImageCombo2");
    ImageCombo2->setEditable(true);
    ImageCombo2->setMinimumWidth(60);
    wrt->addWidget(Toolbar2);
    wrt->addWidget(ImageCombo1);
    wrt->addWidget(ImageCombo2);
    wrt->addStretch(1);
    VorLine1 = named(new VorLine(Frame1), "VorLine1");

    // Task bar.
    Frame2 = named(new QWidget(Picture1), "Frame2");
    Toolbar3 = buildBar(QStringLiteral("Toolbar3"), Frame2, commands);
    Label4 = barLabel(Frame2, "Label4", QStringLiteral("Quorvane Server: "));
    ucLNV1 = named(new ucLNV(Frame2), "ucLNV1");
    Label5 = barLabel(Frame2, "Label5", QStringLiteral("User Name: "));
    ucLNV2 = named(new ucLNV(Frame2), "ucLNV2");
    Label6 = barLabel(Frame2, "Label6", QStringLiteral("Domain: "));
    VorLine3 = named(new VorLine(Frame2), "VorLine3");

    // Job monitor bar.
    Frame3 = named(new QWidget(Picture1), "Frame3");
    Toolbar4 = buildBar(QStringLiteral("Toolbar4"), Frame3, commands);
    Label9 = barLabel(Frame3, "Label9", QStringLiteral("Quorvane Server: "));
    ucLNV3 = named(new ucLNV(Frame3), "ucLNV3");
    Label8 = barLabel(Frame3, "Label8", QStringLiteral("User Name: "));
    ucLNV4 = named(new ucLNV(Frame3), "ucLNV4");
    Label7 = barLabel(Frame3, "Label7", QStringLiteral("Domain: "));
    VorLine4 = named(new VorLine(Frame3), "VorLine4");

    // Explorer address bar.
    Frame4 = named(new QWidget(Picture1), "Frame4");
    Label3 = named(new QLabel(QStringLiteral("Address:"), Frame4), "Label3");
    AddCombo = named(new QComboBox(Frame4), "AddCombo");
    AddCombo->setEditable(true);
    tbToolBar = buildBar(QStringLiteral("tbToolBar"), Frame4, commands);
    VorLine2 = named(new VorLine(Frame4), "VorLine2");

    // Design places. Every frame has the height of the document bars.
    const int barHeight = qMax(qMax(Toolbar1->sizeHint().height(), Toolbar2->sizeHint().height()),
                               qMax(Toolbar3->sizeHint().height(), tbToolBar->sizeHint().height()));
    const int comboHeight = qMax(AddCombo->sizeHint().height(), ImageCombo1->sizeHint().height());
    const int row1 = FrameTopPx;
    const int row2 = row1 + barHeight + RowGapPx;
    const int wrtHeight = qMax(barHeight, comboHeight);
    m_frameHeight = row2 + wrtHeight + 6;

    Toolbar1->setGeometry(4, row1, Toolbar1->sizeHint().width(), barHeight);
    WrtTools->setGeometry(4, row2, 600, wrtHeight);
    Toolbar3->setGeometry(4, row1, Toolbar3->sizeHint().width(), barHeight);
    Toolbar4->setGeometry(4, row1, Toolbar4->sizeHint().width(), barHeight);
    const int labelHeight = Label4->sizeHint().height();
    const int labelTop = row2 + (wrtHeight - labelHeight) / 2;
    int x = 8;
    // Lays out the task bar and the job monitor bar alike, so the texts do not jump when one frame
    // replaces the other. In the second frame the labels count down: Label9 is the server, Label8
    // the user, Label7 the domain. From x = 8 the labels start at 8, 242 and 456, with the lines
    // at 234 and 448.
    for (auto [a, line, b, line2, c] : {std::tuple{Label4, ucLNV1, Label5, ucLNV2, Label6},
                                         std::tuple{Label9, ucLNV3, Label8, ucLNV4, Label7}}) {
        a->setGeometry(x, labelTop, 220, labelHeight);
        line->setGeometry(x + 226, row2, 2, wrtHeight);
        b->setGeometry(x + 234, labelTop, 200, labelHeight);
        line2->setGeometry(x + 440, row2, 2, wrtHeight);
        c->setGeometry(x + 448, labelTop, 200, labelHeight);
    }
    const int labelWidth = Label3->sizeHint().width();
    Label3->setGeometry(8, row1 + (comboHeight - Label3->sizeHint().height()) / 2, labelWidth,
                        Label3->sizeHint().height());
    AddCombo->setGeometry(8 + labelWidth + 6, row1, 400, comboHeight);
    tbToolBar->setGeometry(4, row1 + comboHeight + RowGapPx, tbToolBar->sizeHint().width(), barHeight);
    // Frame4 stacks the combo over its tool bar, so its need is counted too: with bars 24 and
    // combos 30 high it is 6 + 30 + 2 + 24 + 6 = 68. The value must be final before the lines and
    // frames below use it.
    m_frameHeight = qMax(m_frameHeight, row1 + comboHeight + RowGapPx + barHeight + 6);
    // Two pixels high, starting three above the frame's lower edge: in a frame of 62 the line
    // covers rows 59 and 60. Later apply changes only its left and width.
    for (VorLine *line : {VorLine1, VorLine2, VorLine3, VorLine4})
        line->setGeometry(1, m_frameHeight - 3, 100, 2);
    for (QWidget *frame : {Frame1, Frame2, Frame3, Frame4})
        frame->resize(800, m_frameHeight);
    Frame2->hide();
    Frame3->hide();
    Frame4->hide();
}

// Places only the label and the line under it. layoutInput reads that line's y as a fixed input;
// the list, the tool bar and the lower line get their places from apply.
void MainPanes::buildSideBar(CommandSet &commands)
{
    Picture5 = named(new QWidget(client), "Picture5");
    Label1 = named(new QLabel(QStringLiteral("Open Files:"), Picture5), "Label1");
    Label1->setGeometry(6, 4, 120, Label1->sizeHint().height());
    ucLHN3 = named(new VorLine(Picture5), "ucLHN3");
    // QRect's bottom is the last row inside the rectangle, so a label 16 high at y = 4 ends at 19,
    // and the line at 22 leaves two rows free.
    ucLHN3->setGeometry(0, Label1->geometry().bottom() + 3, 100, 2);
    ListView3 = named(new QTreeWidget(Picture5), "ListView3");
    ListView3->setColumnCount(1);
    ListView3->setHeaderLabels({QStringLiteral("Opened Files")});
    ListView3->setRootIsDecorated(false);
    ListView3->setUniformRowHeights(true);
    ucLNH1 = named(new VorLine(Picture5), "ucLNH1");
    Toolbar5 = buildBar(QStringLiteral("Toolbar5"), Picture5, commands);
}

void MainPanes::buildMainPane()
{
    FoldersPic = named(new FocusKeepingPane(client), "FoldersPic");
    // The pane lies over the MDI area, which would show through the unpainted parts without a
    // filled background.
    FoldersPic->setAutoFillBackground(true);

    Folders = named(new QWidget(FoldersPic), "Folders");
    FTLW = named(new QListWidget(Folders), "FTLW");
    Folders->hide();

    ExV1 = named(new QWidget(FoldersPic), "ExV1");
    auto *exLayout = new QVBoxLayout(ExV1);
    exLayout->setContentsMargins(0, 0, 0, 0);

    Jobs = named(new QWidget(FoldersPic), "Jobs");
    TreeView1 = named(new QTreeView(Jobs), "TreeView1");
    TreeView1->setHeaderHidden(true);
    // Names are shown whole: the column takes the widest name and the tree scrolls sideways.
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ListView2 = named(new QTreeView(Jobs), "ListView2");
    ListView2->setRootIsDecorated(false);
    ListView2->setUniformRowHeights(true);
    ListV1Text = named(new QLineEdit(Jobs), "ListV1Text");
    ListV1Text->hide();
    VorFolderView1 = named(new QWidget(Jobs), "VorFolderView1");
    auto *fvLayout = new QVBoxLayout(VorFolderView1);
    fvLayout->setContentsMargins(0, 0, 0, 0);
    VorFolderView1->hide();
    ucLNH2 = named(new VorLine(Jobs), "ucLNH2");
    ucLNH2->setMouseOverPointer(true);
    JobTab = named(new QTabWidget(Jobs), "JobTab");
    JobTab->setTabPosition(QTabWidget::South);
    RichTXT = named(new ReportView(Jobs), "RichTXT");
    UpDown1 = named(new QWidget(Jobs), "UpDown1");
    auto *upDown = new QVBoxLayout(UpDown1);
    upDown->setContentsMargins(0, 0, 0, 0);
    upDown->setSpacing(0);
    // The buttons get no connections here; they can be found by the object names Up and Down. Both
    // expand, so they share the height of UpDown1 equally.
    for (auto [name, arrow] : {std::pair{"Up", Qt::UpArrow}, std::pair{"Down", Qt::DownArrow}}) {
        auto *button = new QToolButton(UpDown1);
        button->setObjectName(QLatin1String(name));
        button->setArrowType(arrow);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        upDown->addWidget(button);
    }
    // The width of 17 is an input to the layout rules through layoutInput; the height lasts only
    // until apply places the control.
    UpDown1->resize(17, 40);
    StatusBar2 = named(new QStatusBar(Jobs), "StatusBar2");
    StatusBar2->setSizeGripEnabled(false);
    StatusPanel1 = named(new QLabel(StatusBar2), "StatusPanel1");
    StatusPanel1->setMinimumWidth(120);
    StatusPanel2 = named(new QLabel(QStringLiteral("No User Profile Selected"), StatusBar2), "StatusPanel2");
    StatusBar2->addWidget(StatusPanel1);
    StatusBar2->addWidget(StatusPanel2, 1);
    PrintRT = named(new QTextEdit(Jobs), "PrintRT");
    PrintRT->hide();

    FoldersPic->hide();
    // Hidden in its own right, so showing FoldersPic alone brings up ExV1 but not the job monitor.
    Jobs->hide();
}

// The line is a child of Jobs, so the value counts from the top of that pane, not from the client
// area.
int MainPanes::splitterTop(const Twips &t) const
{
    return t.fromPixelsY(ucLNH2->y());
}

// Moves the line alone. The other controls follow only when layoutInput has read the new position
// and apply places the result.
void MainPanes::setSplitterTop(int twips, const Twips &t)
{
    ucLNH2->move(ucLNH2->x(), t.toPixelsY(twips));
}

// Changes nothing. The sizes come from the current geometry, from size hints for Toolbar5 and
// StatusBar2, whose present size may still be that of an earlier layout, and from the two members.
LayoutInput MainPanes::layoutInput(const Twips &t, int split, bool wholeWindow, bool minimised) const
{
    LayoutInput in;
    in.minimised = minimised;
    in.wholeWindow = wholeWindow;
    in.split = split;
    in.splitterTop = splitterTop(t);
    // The rules count the window's sizing border into the width (the 120 twips they
    // take off); the client area here has none, so it is added back.
    in.windowWidth = t.fromPixelsX(client->width()) + 120;
    in.windowHeight = t.fromPixelsY(client->height());
    in.nonClientHeight = 0;
    in.picture1Width = t.fromPixelsX(client->width());
    in.picture1Height = t.fromPixelsY(Picture1->height());
    in.frame1Height = t.fromPixelsY(m_frameHeight);
    in.picture5Width = m_picture5Width;
    const QSize side = Toolbar5->sizeHint();
    in.toolbar5ButtonWidth = t.fromPixelsX(side.width());
    in.toolbar5Height = t.fromPixelsY(side.height());
    in.ucLHN3Top = t.fromPixelsY(ucLHN3->y());
    in.statusBar2Height = t.fromPixelsY(StatusBar2->sizeHint().height());
    in.upDown1Width = t.fromPixelsX(UpDown1->width());
    in.addComboLeft = t.fromPixelsX(AddCombo->x());
    return in;
}

// A whole-window pass places the bars, the side bar and the panes; otherwise only the contents of
// the main pane move. Places in r are converted from twips here, and a result that is not done
// leaves every control as it is.
void MainPanes::apply(const LayoutResult &r, const Twips &t)
{
    if (!r.done)
        return;
    // Taken before Picture1 is resized, because the pane height was computed from this height. If
    // the bar grows from 60 to 66, the panes still start at 60 in this pass and at 66 in the next.
    const int topPx = Picture1->height();
    if (r.wholeWindow) {
        // Has to be stored before sideWidth is worked out below; it is also the width that the
        // next layoutInput reports.
        m_picture5Width = r.picture5Width;
        // The top bar first: it decides where the panes begin.
        Picture1->setGeometry(0, 0, client->width(), t.toPixelsY(r.picture1Height));
        const QRect frame = t.toPixels(r.frame1);
        for (QWidget *f : {Frame1, Frame2, Frame3, Frame4})
            f->setGeometry(frame.left(), frame.top(), frame.width(), m_frameHeight);
        const int toolWidth = t.toPixelsX(r.barToolWidth);
        WrtTools->resize(toolWidth, WrtTools->height());
        Toolbar3->resize(toolWidth, Toolbar3->height());
        Toolbar4->resize(toolWidth, Toolbar4->height());
        tbToolBar->resize(toolWidth, tbToolBar->height());
        for (VorLine *line : {VorLine1, VorLine2, VorLine3, VorLine4})
            line->setGeometry(t.toPixelsX(r.barLineLeft), line->y(), t.toPixelsX(r.barLineWidth), line->height());
        AddCombo->resize(t.toPixelsX(r.addComboWidth), AddCombo->height());
    }
    // The panes stand below the top bar as it was when the heights were computed.
    const int paneTop = r.wholeWindow ? topPx : Picture1->height();
    const int paneHeight = t.toPixelsY(r.paneHeight);
    const int sideWidth = t.toPixelsX(m_picture5Width);
    if (r.wholeWindow) {
        Picture5->setGeometry(0, paneTop, sideWidth, paneHeight);
        Toolbar5->setGeometry(t.toPixels(r.toolbar5));
        const QRect line1 = t.toPixels(r.ucLNH1);
        ucLNH1->setGeometry(line1.left(), line1.top(), line1.width(), ucLNH1->height());
        ucLHN3->resize(t.toPixelsX(r.ucLHN3Width), ucLHN3->height());
        ListView3->setGeometry(t.toPixels(r.listView3));
        ListView3->setColumnWidth(0, t.toPixelsX(r.listView3ColumnWidth));
        Folders->setGeometry(t.toPixels(r.folders));
        FoldersPic->setGeometry(sideWidth, paneTop, t.toPixelsX(r.foldersPicWidth), paneHeight);
        mdiArea->setGeometry(sideWidth, paneTop, client->width() - sideWidth, paneHeight);
    }
    Jobs->setGeometry(t.toPixels(r.jobs));
    ExV1->setGeometry(t.toPixels(r.exV1));
    const QRect splitter = t.toPixels(r.ucLNH2);
    // The line keeps its own thickness.
    ucLNH2->setGeometry(splitter.left(), splitter.top(), splitter.width(), ucLNH2->height());
    TreeView1->setGeometry(t.toPixels(r.treeView1));
    ListView2->setGeometry(t.toPixels(r.listView2));
    VorFolderView1->setGeometry(t.toPixels(r.vorFolderView1));
    JobTab->setGeometry(t.toPixels(r.jobTab));
    RichTXT->setGeometry(t.toPixels(r.richTxt));
    UpDown1->setGeometry(t.toPixels(r.upDown1));
    StatusBar2->setGeometry(t.toPixels(r.statusBar2));
    // The caption over an empty job list sits on the list's first rows.
    const QRect list = ListView2->geometry();
    const int header = ListView2->header()->height();
    ListV1Text->setGeometry(list.left() + 2, list.top() + header + 4, qMax(0, list.width() - 4),
                            ListV1Text->sizeHint().height());
}

} // namespace qv
