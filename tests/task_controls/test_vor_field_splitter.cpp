/*
 * Tests the header band of a task step: a tick box and a caption over a picture strip. The tests
 * set the three-valued Check property and see how the box shows it, then click the box and see
 * which signals come out with which arguments. Others cover the mapping between a step's execute
 * mode and the Check value, the effect of a disabled parent form, and the band's size, which is
 * fixed in twips and compared after conversion to pixels. Tests build their own widgets, so they
 * share no state except the band image that the bands have in common.
 */
#include "task_controls/vor_field_splitter.h"

#include "desktop/form_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace qv;

class TestVorFieldSplitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Check runs the other way from a boolean: 0 is ticked, 1 is unticked, 2 is ticked and greyed.
    // The last two rows fix the fallback: a value outside 0 to 2, such as -1 or 7, shows as
    // unticked and reads back as 1, not as the number that was given.
    void checkValues_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("read");
        QTest::newRow("0 ticked") << 0 << true << true << 0;
        QTest::newRow("1 unticked") << 1 << false << true << 1;
        QTest::newRow("2 ticked, greyed") << 2 << true << false << 2;
        QTest::newRow("-1 unticked") << -1 << false << true << 1;
        QTest::newRow("7 unticked") << 7 << false << true << 1;
    }

    void checkValues()
    {
        QFETCH(int, set);
        QFETCH(bool, ticked);
        QFETCH(bool, enabled);
        QFETCH(int, read);
        VorFieldSplitter header;
        QSignalSpy checked(&header, &VorFieldSplitter::Checked);
        header.setCheck(set);
        QCOMPARE(header.checkBox()->isChecked(), ticked);
        QCOMPARE(header.checkBox()->isEnabled(), enabled);
        QCOMPARE(header.Check(), read);
        QCOMPARE(checked.size(), 0); // never for a value set from code
    }

    void userClickRaisesChecked()
    {
        VorFieldSplitter header;
        // The step number has no effect on the box; it comes back as the second argument of
        // Checked, so a receiver can tell which step was clicked.
        header.setParentStep(4);
        header.setCheck(0);
        QSignalSpy checked(&header, &VorFieldSplitter::Checked);
        QSignalSpy changed(&header, &VorFieldSplitter::CheckChanged);
        header.checkBox()->click();
        QCOMPARE(checked.size(), 1);
        // The click takes Check from 0 (ticked) to 1 (unticked). The expected variants are built
        // as qint32 and qint16 to match the signal's own argument types.
        QCOMPARE(checked.first(), (QVariantList{QVariant::fromValue<qint32>(1), QVariant::fromValue<qint16>(4)}));
        QCOMPARE(changed.size(), 1);
        header.checkBox()->click();
        QCOMPARE(checked.last().first().toInt(), 0);

        checked.clear();
        // The second click left Check at 0, so this call does change the value, and still Checked
        // must stay silent.
        header.setCheck(1);
        QCOMPARE(checked.size(), 0);
    }

    void disabledBoxCannotBeClicked()
    {
        VorFieldSplitter header;
        header.setCheck(2);
        QSignalSpy checked(&header, &VorFieldSplitter::Checked);
        // Sends real mouse events through the widget, so the disabled state itself has to stop
        // them.
        QTest::mouseClick(header.checkBox(), Qt::LeftButton);
        QCOMPARE(checked.size(), 0);
        QCOMPARE(header.Check(), 2);
    }

    void propertiesRoundTrip()
    {
        VorFieldSplitter header;
        QSignalSpy caption(&header, &VorFieldSplitter::CaptionChanged);
        QSignalSpy check(&header, &VorFieldSplitter::CheckChanged);
        QSignalSpy step(&header, &VorFieldSplitter::ParentStepChanged);
        // setProperty() returns true only for a property declared with Q_PROPERTY; an undeclared
        // name would become a dynamic property and return false. These checks therefore also guard
        // the property names.
        QVERIFY(header.setProperty("Caption", QStringLiteral("Step 2 Copy")));
        QCOMPARE(header.property("Caption").toString(), QStringLiteral("Step 2 Copy"));
        QCOMPARE(header.captionLabel()->text(), QStringLiteral("Step 2 Copy"));
        QVERIFY(header.setProperty("Check", 2));
        QCOMPARE(header.property("Check").toInt(), 2);
        QVERIFY(header.setProperty("ParentStep", QVariant::fromValue<qint16>(3)));
        QCOMPARE(header.property("ParentStep").toInt(), 3);
        QCOMPARE(caption.size(), 1);
        QCOMPARE(check.size(), 1);
        QCOMPARE(step.size(), 1);
        QCOMPARE(header.checkBox()->text(), QStringLiteral("Execute"));
        QCOMPARE(header.checkBox()->font().family(), ProgramFontFamily);
    }

    void executeModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("ticked");
        QTest::addColumn<int>("unticked");
        // Modes 5 to 7 are the hidden forms of 1 to 3 and share their Check values. Going back,
        // the old mode is passed in so that the hidden half survives: from mode 7, ticking gives 5
        // and unticking gives 6, where mode 3 gives 1 and 2.
        QTest::newRow("1") << 1 << 0 << 1 << 2;
        QTest::newRow("2") << 2 << 1 << 1 << 2;
        QTest::newRow("3") << 3 << 2 << 1 << 2;
        QTest::newRow("5 hidden") << 5 << 0 << 5 << 6;
        QTest::newRow("6 hidden") << 6 << 1 << 5 << 6;
        QTest::newRow("7 hidden") << 7 << 2 << 5 << 6;
    }

    void executeModes()
    {
        QFETCH(int, mode);
        QFETCH(int, check);
        QFETCH(int, ticked);
        QFETCH(int, unticked);
        QCOMPARE(VorFieldSplitter::checkFromExecuteMode(mode), check);
        QCOMPARE(VorFieldSplitter::executeModeFromCheck(mode, 0), ticked);
        QCOMPARE(VorFieldSplitter::executeModeFromCheck(mode, 1), unticked);
    }

    // Every entry form makes its bands anew; their image is one shared pixmap, not a new
    // scaled copy (and a new entry in Qt's pixmap cache) per band.
    void bandsShareOneImage()
    {
        VorFieldSplitter first;
        VorFieldSplitter second;
        const auto *a = first.findChild<QLabel *>(QStringLiteral("Image1"));
        const auto *b = second.findChild<QLabel *>(QStringLiteral("Image1"));
        QVERIFY(a && b);
        QVERIFY(!a->pixmap().isNull());
        // Equal cache keys mean both labels refer to the same pixmap data; two equal-looking
        // copies would have different keys.
        QCOMPARE(a->pixmap().cacheKey(), b->pixmap().cacheKey());
    }

    void keepsTheBandHeight()
    {
        VorFieldSplitter header;
        const double tx = twipsPerPixelX(&header);
        const double ty = twipsPerPixelY(&header);
        header.show();
        // Asks for more height than the band accepts. At 15 twips per pixel this is 600 by 67
        // pixels; the width is taken, but the height must come back as 480 twips, or 32 pixels.
        header.resize(qRound(9000 / tx), qRound(1000 / ty));
        QCOMPARE(header.height(), qRound(480 / ty));
        QCOMPARE(header.width(), qRound(9000 / tx));
        const int gap = header.width() - header.checkBox()->x() - header.checkBox()->width();
        QCOMPARE(gap, qRound(100 / tx));
        QVERIFY(header.checkBox()->width() >= qRound(915 / tx));

        auto *band = header.findChild<QWidget *>(QStringLiteral("Picture1"));
        QVERIFY(band);
        QCOMPARE(band, header.band());
        QCOMPARE(band->width(), qRound(9000 / tx));
        QCOMPARE(band->height(), qRound(480 / ty));
        QCOMPARE(header.checkBox()->parentWidget(), band);
        // QRect::right() is left + width - 1, so the extra 1 is taken off to get the same gap as
        // above.
        QCOMPARE(band->width() - header.checkBox()->geometry().right() - 1, qRound(100 / tx));
    }

    void checkIsNotTwoWhenTheFormAroundIsDisabled_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("read");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
    }

    void checkIsNotTwoWhenTheFormAroundIsDisabled()
    {
        QFETCH(int, set);
        QFETCH(int, read);
        QWidget form;
        auto *header = new VorFieldSplitter(&form);
        // Disabling the form makes the box report itself disabled too, so Check cannot be worked
        // out from isEnabled() alone: a plain ticked step would then read as 2.
        form.setEnabled(false);
        header->setCheck(set);
        QCOMPARE(header->Check(), read);
        form.setEnabled(true);
        QCOMPARE(header->Check(), read);
        QCOMPARE(header->checkBox()->isEnabled(), read != 2);
    }

    void captionSetsTheBoxFontEvenWhenUnchanged()
    {
        VorFieldSplitter header;
        // Puts a foreign font on the box first, so that the font set by setCaption() can be seen
        // even though the caption text stays the same and CaptionChanged is not raised.
        QFont other = header.checkBox()->font();
        other.setFamily(QStringLiteral("Courier"));
        header.checkBox()->setFont(other);
        QSignalSpy caption(&header, &VorFieldSplitter::CaptionChanged);
        header.setCaption(header.Caption());
        QCOMPARE(header.checkBox()->font().family(), ProgramFontFamily);
        QCOMPARE(caption.size(), 0);
    }
};

QTEST_MAIN(TestVorFieldSplitter)
#include "test_vor_field_splitter.moc"
