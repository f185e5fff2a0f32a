/*
 * Tests the toolbar pictures. ToolIcon gives a theme icon for a command key, and DrawnToolIcon
 * draws a picture of its own when no theme serves the key. Pictures are rendered at 24×24 in
 * ARGB32 and their pixels counted: any opaque ink, or strong pixels that are opaque and saturated
 * or dark, to judge whether a picture looks enabled. The last test builds the main window and a
 * list window and checks that their buttons carry these icons. The theme tests need an installed
 * icon theme.
 */
#include "app/frmmain.h"
#include "base/globals.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "lists/frmsprav.h"
#include "shell/toolicons.h"

#include <QAction>
#include <QImage>
#include <QTest>

#include <memory>

// A static object, created before any test runs and kept until the program ends.
static TempSettings settingsFolder;

namespace {

// Converted to ARGB32 so that pixel and qAlpha read every picture in the same format.
QImage pictureOf(const QIcon &icon) { return icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32); }

// Pixels that are not transparent.
int inked(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

// The command keys checked by commandsLookEnabled and drawnPictures.
const char *const Keys[] = {"SpravStud", "keyNew",  "Open",     "Save",   "Print",     "Search",   "SpravMe",
                            "SpravSpec", "SpravDisc", "SpravPrivel", "SpravDoc", "Reg",   "UchDoc",   "keyKonkurs",
                            "keyOtchIsp", "keyObn", "keyStart", "keyHelp", "keyAdd",   "keyEdit",  "keyCopy",
                            "keyDel",    "keyImp",  "keyUp",    "keyDown", "keyCopyTo", "PrintV",  "keySved"};

} // namespace

class TestToolIcons : public QObject
{
    Q_OBJECT

private slots:
    // The installed theme gives the pictures: a printer prints, a magnifier searches.
    void themePictures_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("main print") << "Print" << "document-print";
        QTest::newRow("list print") << "PrintV" << "document-print";
        QTest::newRow("search") << "Search" << "system-search";
        QTest::newRow("new row") << "keyAdd" << "document-new";
        QTest::newRow("delete") << "keyDel" << "edit-delete";
    }
    void themePictures()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        // Fails at once with a hint when no theme is installed, instead of on a name mismatch.
        QVERIFY2(!ToolIconTheme().isEmpty(), "no icon theme installed (scripts/setup.sh)");
        const QIcon icon = ToolIcon(key);
        QCOMPARE(icon.name(), name);
        // More than 20 of the 576 pixels must be inked.
        QVERIFY(inked(pictureOf(icon)) > 20);
    }

    // The row-move arrows look as enabled as they are: coloured, unlike their disabled look.
    void moveArrowsLookEnabled_data()
    {
        QTest::addColumn<QString>("key");
        // Includes keyUp1 and keyDown1, which are not in Keys.
        for (const char *key : {"keyUp", "keyDown", "keyUp1", "keyDown1"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void moveArrowsLookEnabled()
    {
        QFETCH(QString, key);
        const QIcon icon = ToolIcon(key);
        const auto coloured = [&](QIcon::Mode mode) {
            const QImage image = icon.pixmap(QSize(24, 24), mode).toImage().convertToFormat(QImage::Format_ARGB32);
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += qAlpha(image.pixel(x, y)) > 128 && QColor(image.pixel(x, y)).hsvSaturation() > 80 ? 1 : 0;
            return n;
        };
        QVERIFY2(coloured(QIcon::Normal) > 40, qPrintable(QString::number(coloured(QIcon::Normal))));
        // The disabled rendering must have no coloured pixel at all, so the two looks differ.
        QCOMPARE(coloured(QIcon::Disabled), 0);
    }

    // Every command's picture looks as enabled as it is: drawn in ink or in colour, not in
    // the pale grey that a disabled button shows.
    void commandsLookEnabled_data()
    {
        QTest::addColumn<QString>("key");
        for (const char *key : Keys)
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void commandsLookEnabled()
    {
        QFETCH(QString, key);
        const QImage image = pictureOf(ToolIcon(key));
        int strong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = QColor::fromRgba(image.pixel(x, y));
                // Pale grey fails both tests: it is neither saturated nor dark (value under 100).
                strong += c.alpha() > 128 && (c.hsvSaturation() > 80 || c.value() < 100) ? 1 : 0;
            }
        QVERIFY2(strong >= 20, qPrintable(QString::number(strong)));
    }

    // Without a theme every key still has a picture of its own.
    void drawnPictures()
    {
        QList<QImage> seen;
        for (const char *key : Keys) {
            const QImage image = pictureOf(DrawnToolIcon(QString::fromLatin1(key)));
            QVERIFY2(inked(image) > 30, key);
            seen << image;
        }
        const auto of = [](const char *key) { return pictureOf(DrawnToolIcon(QString::fromLatin1(key))); };
        // The drawn pictures must differ pixel for pixel between these pairs.
        QVERIFY(of("Print") != of("Save"));
        QVERIFY(of("keyUp") != of("keyDown"));
        QVERIFY(of("Search") != of("keyStart"));
        // An unknown key gives a null icon, not a blank picture.
        QVERIFY(DrawnToolIcon(QStringLiteral("noSuchKey")).isNull());
    }

    // The windows' toolbars show the theme's pictures: the print button is a printer.
    void windowsUseThem()
    {
        TestDb db;
        QVERIFY(db.ok());
        // The main window is built while the test database is open.
        std::unique_ptr<frmMain> main(new frmMain);
        QCOMPARE(main->toolButton(QStringLiteral("Print"))->icon().name(), QStringLiteral("document-print"));
        QCOMPARE(main->toolButton(QStringLiteral("Search"))->icon().name(), QStringLiteral("system-search"));
        // Sets the shared Hand() value before the list window is built.
        Hand().TipSpr = 0;
        frmSprav list;
        QCOMPARE(list.button(QStringLiteral("PrintV"))->icon().name(), QStringLiteral("document-print"));
        // Comparing cache keys shows that the button holds the same icon that ToolIcon returns,
        // not just one with the same name.
        QCOMPARE(list.button(QStringLiteral("keyUp"))->icon().cacheKey(), ToolIcon(QStringLiteral("keyUp")).cacheKey());
    }
};

QTEST_MAIN(TestToolIcons)
#include "tst_toolicons.moc"
