/*
 * Checks how the options dialog loads its settings, stores them and passes the refresh rate on.
 * The dialog reads its starting values while it is being constructed, so each test sets up the
 * settings, the main window and any stored values first. The open mode and the two check boxes
 * travel through the settings store, while the rate is read from the main window and handed back
 * to it. Apply and OK both write; Cancel discards what changed since the last Apply.
 */
#include "core/settings_store.h"
#include "documents/dialogs/frm_options.h"
#include "recording_main_window.h"
#include "temp_settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

// The widget must match both the name and the type T, otherwise the result is null. The name is
// read as Latin-1.
template <typename T>
T *child(const QWidget &w, const char *name)
{
    return w.findChild<T *>(QString::fromLatin1(name));
}

// The fallback text makes a value that was never written show up as "<missing>", distinct from one
// stored as empty.
QString stored(const QString &name)
{
    return GetRegSetting(RegSection::Settings, name, QStringLiteral("<missing>")).toString();
}

} // namespace

class TestFrmOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingStoredShowsTheDefaultsAndTheRunningRate()
    {
        TempSettings settings;
        RecordingMainWindow main;
        // Not one of the dialog's own steps from 0, so the 25 shown below can only have come from
        // the main window.
        main.refreshSeconds = 25;
        frmOptions dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Options"));
        QVERIFY(child<QRadioButton>(dlg, "O1")->isChecked());
        QVERIFY(!child<QRadioButton>(dlg, "O2")->isChecked());
        QVERIFY(!child<QCheckBox>(dlg, "Check1")->isChecked());
        QVERIFY(!child<QCheckBox>(dlg, "Check2")->isChecked());
        QCOMPARE(child<QLineEdit>(dlg, "Text1")->text(), QStringLiteral("25"));
        // The rate cannot be typed in; the arrows change it, which keeps it within their limits.
        QVERIFY(child<QLineEdit>(dlg, "Text1")->isReadOnly());
        QCOMPARE(child<QTabBar>(dlg, "tbsOptions")->tabText(0), QStringLiteral("Task Editor"));
        QCOMPARE(child<QTabBar>(dlg, "tbsOptions")->tabToolTip(0), QStringLiteral("Task Editor Options"));
    }

    void storedValuesAreReadOnLoad_data()
    {
        QTest::addColumn<QString>("openMode");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("fullEditing");
        QTest::addColumn<bool>("refreshChecked");
        QTest::addColumn<bool>("nowChecked");
        QTest::newRow("all on") << "1" << "1" << "1" << true << true << true;
        QTest::newRow("open mode 0") << "0" << "0" << "0" << false << false << false;
        // Any number other than 1 counts as off, and so does the text "x" for the third setting.
        QTest::newRow("open mode 2") << "2" << "2" << "x" << false << false << false;
        // An open mode that is no number behaves as if nothing were stored and selects O1, unlike
        // 0 or 2, which select O2.
        QTest::newRow("not a number keeps the default") << "abc" << "1" << "0" << true << true << false;
    }
    void storedValuesAreReadOnLoad()
    {
        QFETCH(QString, openMode);
        QFETCH(QString, refresh);
        QFETCH(QString, now);
        QFETCH(bool, fullEditing);
        QFETCH(bool, refreshChecked);
        QFETCH(bool, nowChecked);
        TempSettings settings;
        RecordingMainWindow main;
        SaveRegSetting(RegSection::Settings, OptionName::OpenMode, openMode);
        SaveRegSetting(RegSection::Settings, OptionName::RefreshServerPath, refresh);
        SaveRegSetting(RegSection::Settings, OptionName::Now, now);
        frmOptions dlg;
        QCOMPARE(child<QRadioButton>(dlg, "O1")->isChecked(), fullEditing);
        QCOMPARE(child<QRadioButton>(dlg, "O2")->isChecked(), !fullEditing);
        QCOMPARE(child<QCheckBox>(dlg, "Check1")->isChecked(), refreshChecked);
        QCOMPARE(child<QCheckBox>(dlg, "Check2")->isChecked(), nowChecked);
    }

    void applyWritesAllThreeAndHandsTheRateOver()
    {
        TempSettings settings;
        RecordingMainWindow main;
        // The 2 selects O2 on load and is written back by Apply as 0, so storing reduces the open
        // mode to 0 or 1.
        SaveRegSetting(RegSection::Settings, OptionName::OpenMode, QStringLiteral("2"));
        frmOptions dlg;
        child<QPushButton>(dlg, "cmdApply")->click();
        QCOMPARE(stored(OptionName::OpenMode), QStringLiteral("0"));
        QCOMPARE(stored(OptionName::RefreshServerPath), QStringLiteral("0"));
        QCOMPARE(stored(OptionName::Now), QStringLiteral("0"));
        // The rate is handed over on Apply even though no arrow has been clicked.
        QCOMPARE(main.refreshSets, QList<quint8>{10});
        QVERIFY(dlg.result() != QDialog::Accepted);

        child<QRadioButton>(dlg, "O1")->setChecked(true);
        child<QCheckBox>(dlg, "Check1")->setChecked(true);
        child<QCheckBox>(dlg, "Check2")->setChecked(true);
        child<QToolButton>(dlg, "Up")->click();
        // OK writes just as Apply does and then accepts the dialog; the one click on Up has taken
        // the rate from 10 to 15.
        child<QPushButton>(dlg, "cmdOK")->click();
        QCOMPARE(stored(OptionName::OpenMode), QStringLiteral("1"));
        QCOMPARE(stored(OptionName::RefreshServerPath), QStringLiteral("1"));
        QCOMPARE(stored(OptionName::Now), QStringLiteral("1"));
        QCOMPARE(main.refreshSets, (QList<quint8>{10, 15}));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void cancelStoresNothingButKeepsWhatApplyStored()
    {
        TempSettings settings;
        RecordingMainWindow main;
        frmOptions dlg;
        child<QCheckBox>(dlg, "Check2")->setChecked(true);
        // Stores the second check box as 1 and the first as 0, and hands the rate over once. The
        // changes made after this are the ones Cancel must drop, so no second rate is recorded.
        dlg.Apply();
        child<QCheckBox>(dlg, "Check1")->setChecked(true);
        child<QToolButton>(dlg, "Down")->click();
        child<QPushButton>(dlg, "cmdCancel")->click();
        QCOMPARE(stored(OptionName::Now), QStringLiteral("1"));
        QCOMPARE(stored(OptionName::RefreshServerPath), QStringLiteral("0"));
        QCOMPARE(main.refreshSets, QList<quint8>{10});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void arrowsStepByFiveAndStopAtTheEnds()
    {
        TempSettings settings;
        RecordingMainWindow main;
        // Steps are added to the current value without rounding to a multiple of five, so 7 goes
        // to 12.
        main.refreshSeconds = 7;
        frmOptions dlg;
        auto *rate = child<QLineEdit>(dlg, "Text1");
        dlg.UpDown1_UpClick();
        QCOMPARE(rate->text(), QStringLiteral("12"));
        // Goes 12, 7, 2 and then stops at 0 instead of reaching -3; the remaining clicks change
        // nothing.
        for (int i = 0; i < 10; ++i)
            dlg.UpDown1_DownClick();
        QCOMPARE(rate->text(), QStringLiteral("0"));
        // From 0, 36 steps of 5 reach the upper end of 180 and the other 14 have no effect. The
        // limit also fits the quint8 that carries the rate.
        for (int i = 0; i < 50; ++i)
            dlg.UpDown1_UpClick();
        QCOMPARE(rate->text(), QStringLiteral("180"));
        dlg.Apply();
        QCOMPARE(main.refreshSeconds, quint8(180));
    }
};

QTEST_MAIN(TestFrmOptions)
#include "test_frm_options.moc"
