/*
 * Tests the window-placement logic, which works in twips. RectToTwips scales pixel rectangles,
 * RectInArea allows a small slack around an area, NearestMonitor and WorkArea pick a monitor, and
 * MainPosCompute turns stored setting strings plus a ScreenLayout into a Placement. Rectangles are
 * left, top, right and bottom, while a Placement holds left, top, width and height. Missing
 * values, or a rectangle that falls off its area, give a default of 80% of a work area with 10%
 * margins, while unparsable values give FixedPlacement. The last test saves placements through the
 * settings and reads them back.
 */
#include "common/tempsettings.h"
#include "shell/placement.h"
#include "shell/settings.h"

#include <QTest>

static TempSettings settingsFolder;

// Registered so these types can serve as columns of test data.
Q_DECLARE_METATYPE(StoredPlacement)
Q_DECLARE_METATYPE(ScreenLayout)
Q_DECLARE_METATYPE(Placement)

namespace {

// One monitor of 1920 x 1080 with a 40-pixel panel at the bottom: work area 1920 x 1040.
ScreenLayout oneMonitor()
{
    ScreenLayout s;
    // Each monitor is given as its full rectangle and then its work area, both as left, top, right
    // and bottom.
    s.monitors << MonitorInfo{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
    return s;
}

// A second monitor of 1280 x 1024 to the right of the first.
ScreenLayout twoMonitors()
{
    ScreenLayout s = oneMonitor();
    s.monitors << MonitorInfo{{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}};
    return s;
}

// A null pointer leaves that field empty, as if the setting had never been written.
StoredPlacement stored(const char *left, const char *top, const char *width, const char *height, const char *state)
{
    const auto v = [](const char *t) { return t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt; };
    return {v(left), v(top), v(width), v(height), v(state)};
}

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void rectToTwips()
    {
        // 1920 x 15 gives 28800 and 1040 x 15 gives 15600; in the next case 0.5, 1.5, 2.5 and 3.5
        // round to 0, 2, 2 and 4.
        QCOMPARE(RectToTwips({0, 0, 1920, 1040}, 15, 15), (Rect{0, 0, 28800, 15600}));
        // Halves go to the even neighbour.
        QCOMPARE(RectToTwips({1, 3, 5, 7}, 0.5, 0.5), (Rect{0, 2, 2, 4}));
    }

    void rectInArea_data()
    {
        QTest::addColumn<qint64>("dl");
        QTest::addColumn<qint64>("dt");
        QTest::addColumn<qint64>("dr");
        QTest::addColumn<qint64>("db");
        QTest::addColumn<bool>("inside");
        QTest::newRow("exactly the area") << qint64(0) << qint64(0) << qint64(0) << qint64(0) << true;
        // The slack is 120 twips on each side, 8 pixels at 15 twips per pixel, and one twip more
        // fails.
        QTest::newRow("120 past every edge") << qint64(-120) << qint64(-120) << qint64(120) << qint64(120) << true;
        QTest::newRow("121 past the left") << qint64(-121) << qint64(0) << qint64(0) << qint64(0) << false;
        QTest::newRow("121 past the top") << qint64(0) << qint64(-121) << qint64(0) << qint64(0) << false;
        QTest::newRow("121 past the right") << qint64(0) << qint64(0) << qint64(121) << qint64(0) << false;
        QTest::newRow("121 past the bottom") << qint64(0) << qint64(0) << qint64(0) << qint64(121) << false;
    }
    void rectInArea()
    {
        QFETCH(qint64, dl);
        QFETCH(qint64, dt);
        QFETCH(qint64, dr);
        QFETCH(qint64, db);
        const Rect area{1000, 2000, 20000, 15000};
        QTEST(RectInArea({area.left + dl, area.top + dt, area.right + dr, area.bottom + db}, area), "inside");
    }

    void nearestMonitor()
    {
        const QList<MonitorInfo> m = twoMonitors().monitors;
        QCOMPARE(NearestMonitor(m, {100, 100, 500, 500}), 0);
        // In the seam case the overlap is 120 pixels on the first monitor and 480 on the second;
        // 5000..5400 lies right of both and is closest to the second.
        QCOMPARE(NearestMonitor(m, {2000, 100, 2500, 500}), 1);
        // Across the seam: the larger share wins.
        QCOMPARE(NearestMonitor(m, {1800, 100, 2400, 500}), 1);
        // On no monitor: the closest.
        QCOMPARE(NearestMonitor(m, {5000, 100, 5400, 500}), 1);
        // A rectangle above and to the left of everything is nearest the first monitor.
        QCOMPARE(NearestMonitor(m, {-900, -900, -500, -500}), 0);
        // With no monitors, -1 stands for no index.
        QCOMPARE(NearestMonitor({}, {0, 0, 10, 10}), -1);
    }

    void workArea()
    {
        const ScreenLayout s = twoMonitors();
        const Rect onSecond{2000, 100, 2500, 500};
        // With true the primary monitor's work area comes back whatever the rectangle; with false
        // it is the work area of the monitor nearest the rectangle, so with one monitor the
        // rectangle off to the right still gets monitor 0.
        QCOMPARE(WorkArea(true, s, onSecond), (Rect{0, 0, 1920, 1040}));
        QCOMPARE(WorkArea(false, s, onSecond), (Rect{1920, 0, 3200, 1024}));
        QCOMPARE(WorkArea(false, oneMonitor(), onSecond), (Rect{0, 0, 1920, 1040}));
    }

    void mainPos_data()
    {
        QTest::addColumn<StoredPlacement>("stored");
        QTest::addColumn<ScreenLayout>("screens");
        QTest::addColumn<Placement>("expected");

        // The oneMonitor values imply 15 twips per pixel by default: the work area is 28800 x
        // 15600 twips, 10% of each gives left 2880 and top 1560, and 80% gives width 23040 and
        // height 12480.
        const Placement firstStart{2880, 1560, 23040, 12480, StateNormal};
        QTest::newRow("first start") << StoredPlacement{} << oneMonitor() << firstStart;
        QTest::newRow("stored placement kept")
            << stored("3000", "2000", "15000", "9000", "0") << oneMonitor() << Placement{3000, 2000, 15000, 9000, StateNormal};
        // Width and height are stored, so right is left plus width: -120 + 29040 = 28920, which is
        // 120 past 28800, and -120 + 15840 = 15720, which is 120 past 15600.
        QTest::newRow("120 twips past the edges stays")
            << stored("-120", "-120", "29040", "15840", "0") << oneMonitor() << Placement{-120, -120, 29040, 15840, StateNormal};
        QTest::newRow("121 twips past the left moves")
            << stored("-121", "0", "10000", "8000", "0") << oneMonitor() << firstStart;
        QTest::newRow("121 twips past the top moves")
            << stored("0", "-121", "10000", "8000", "0") << oneMonitor() << firstStart;
        // 0 + 28921 ends 121 twips past the right edge at 28800.
        QTest::newRow("121 twips past the right moves")
            << stored("0", "0", "28921", "8000", "0") << oneMonitor() << firstStart;
        QTest::newRow("121 twips past the bottom moves")
            << stored("0", "0", "10000", "15721", "0") << oneMonitor() << firstStart;
        // With state 2 the stored edges are kept even when they lie 121 twips outside the area.
        QTest::newRow("maximised, the check applies to the maximised rectangle")
            << stored("-121", "0", "10000", "8000", "2") << oneMonitor() << Placement{-121, 0, 10000, 8000, StateMaximized};
        {
            // 120 dots per inch: 12 twips per pixel.
            ScreenLayout fine = oneMonitor();
            fine.twipsPerPixelX = fine.twipsPerPixelY = 12;
            // 1920 x 12 = 23040 and 1040 x 12 = 12480, and their 10% and 80% give 2304, 1248,
            // 18432 and 9984.
            QTest::newRow("first start at 12 twips per pixel")
                << StoredPlacement{} << fine << Placement{2304, 1248, 18432, 9984, StateNormal};
            // The primary monitor listed second.
            ScreenLayout swapped;
            swapped.monitors << twoMonitors().monitors[1] << twoMonitors().monitors[0];
            // primary is an index into monitors, so the defaults still come from the 1920 x 1080
            // monitor.
            swapped.primary = 1;
            QTest::newRow("defaults from the primary listed second") << StoredPlacement{} << swapped << firstStart;
        }
        // State 1 is restored as normal at the stored edges.
        QTest::newRow("closed minimised opens normal")
            << stored("3000", "2000", "15000", "9000", "1") << oneMonitor() << Placement{3000, 2000, 15000, 9000, StateNormal};
        QTest::newRow("maximised stays maximised")
            << stored("3000", "2000", "15000", "9000", "2") << oneMonitor() << Placement{3000, 2000, 15000, 9000, StateMaximized};
        // Bad text in any field, a state beyond 0..2 or a negative size gives FixedPlacement
        // rather than the computed default.
        QTest::newRow("left not a number") << stored("abc", "2000", "15000", "9000", "2") << oneMonitor() << FixedPlacement;
        QTest::newRow("state not a number") << stored("3000", "2000", "15000", "9000", "x") << oneMonitor() << FixedPlacement;
        QTest::newRow("state out of range") << stored("3000", "2000", "15000", "9000", "3") << oneMonitor() << FixedPlacement;
        QTest::newRow("negative width") << stored("3000", "2000", "-15000", "9000", "0") << oneMonitor() << FixedPlacement;
        // A comma or a point separator is accepted and the value rounded: 2000.6 gives 2001 and
        // 3000,4 gives 3000.
        QTest::newRow("decimal comma") << stored("3000,4", "2000.6", "15000", "9000", "0") << oneMonitor()
                                       << Placement{3000, 2001, 15000, 9000, StateNormal};
        QTest::newRow("no screens") << StoredPlacement{} << ScreenLayout{} << FixedPlacement;

        // The second monitor spans 28800..48000 twips across and 0..15360 down.
        QTest::newRow("kept on the second monitor")
            << stored("30000", "1000", "12000", "9000", "0") << twoMonitors() << Placement{30000, 1000, 12000, 9000, StateNormal};
        // With that monitor gone the rectangle lies off every screen, so the defaults come from
        // the only monitor left.
        QTest::newRow("second monitor gone")
            << stored("30000", "1000", "12000", "9000", "0") << oneMonitor() << firstStart;
        // 40000 + 12000 = 52000 passes 48000 by more than 120, so the default is taken from the
        // nearest monitor: 10% and 80% of its 19200 x 15360 twips give 1920, 1536, 15360 and
        // 12288.
        QTest::newRow("hanging off the second monitor goes onto it")
            << stored("40000", "1000", "12000", "9000", "0") << twoMonitors()
            << Placement{28800 + 1920, 1536, 15360, 12288, StateNormal};
        QTest::newRow("defaults come from the primary with two monitors")
            << StoredPlacement{} << twoMonitors() << firstStart;
    }
    void mainPos()
    {
        QFETCH(StoredPlacement, stored);
        QFETCH(ScreenLayout, screens);
        QFETCH(Placement, expected);
        // The fields are compared one by one, so a failure names the field that differs.
        const Placement p = MainPosCompute(stored, screens);
        QCOMPARE(p.left, expected.left);
        QCOMPARE(p.top, expected.top);
        QCOMPARE(p.width, expected.width);
        QCOMPARE(p.height, expected.height);
        QCOMPARE(p.state, expected.state);
    }

    void storedRoundTrip()
    {
        // The shared settings are emptied first so that no earlier placement is read.
        TempSettings::clear();
        QVERIFY(!ReadStoredPlacement().left.has_value());
        SaveMainPlacement({2880, 1560, 23040, 12480, StateNormal});
        // Closed minimised: the edges keep the values of the last normal close.
        SaveMainPlacement({10, 20, 30, 40, StateMinimized});
        const StoredPlacement s = ReadStoredPlacement();
        // Values come back as decimal strings.
        QCOMPARE(*s.left, QStringLiteral("2880"));
        QCOMPARE(*s.top, QStringLiteral("1560"));
        QCOMPARE(*s.width, QStringLiteral("23040"));
        QCOMPARE(*s.height, QStringLiteral("12480"));
        // Only the state records the minimised close, and MainPosCompute then opens the window
        // normal at the earlier edges.
        QCOMPARE(*s.state, QStringLiteral("1"));
        const Placement p = MainPosCompute(s, oneMonitor());
        QCOMPARE(p, (Placement{2880, 1560, 23040, 12480, StateNormal}));
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
