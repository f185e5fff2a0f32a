/*
 * Checks, without any window, the table that turns assistant link names into program commands.
 * dispatch runs each name in four URL spellings through RunAssistantLink with a FakeCommands and
 * expects exactly one recorded command and no message. The other tests cover the information link,
 * links that must fall through to ordinary navigation, how a name is taken from a URL, and how the
 * IsOurHelp setting decides whether the assistant opens at start.
 */
#include "common/fakecommands.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "shell/assistantlinks.h"
#include "shell/maincommands.h"
#include "shell/settings.h"

#include <QTest>

// openAtStart writes IsOurHelp, so settings must go to this temporary folder; initTestCase stops
// the run if it could not be prepared.
static TempSettings settingsFolder;

class TestAssistantLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(settingsFolder.ok()); }

    void dispatch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        // Expected command for every name; several names share one, e.g. three give SprOpen 1 and
        // two give SprOpen 2. These are 39 rows, while tableIsComplete expects 40 distinct names
        // in the table.
        const QList<QPair<const char *, const char *>> table{
            {"ОтчетПоВозрастномуПризнаку", "mnuVP_Click"},
            {"ОтчетПоПоловомуПризнаку", "mnuPP_Click"},
            {"РейтингПоАттестату", "mnuReiting_Click"},
            {"СправочникКурсы", "mnuCourse_Click"},
            {"СоздатьБазуДанных", "mnuFileCr_Click"},
            {"СправочникУчреждение", "SprOpen 13"},
            {"СправочникУрОбр", "SprOpen 8"},
            {"СправочникВидыФин", "SprOpen 10"},
            {"СправочникВидыДок", "SprOpen 6"},
            {"СправочникФормыОбуч", "SprOpen 9"},
            {"СправочникВидыИспыт", "SprOpen 5"},
            {"СправочникДисциплины", "SprOpen 3"},
            {"СправочникНаправл", "SprOpen 2"},
            {"СправочникСистОценив", "SprOpen 30"},
            {"СправочникВидыСвид", "SprOpen 7"},
            {"СправочникИнЯз", "SprOpen 12"},
            {"СправочникПрофессии", "SprOpen 2"},
            {"СправочникОснЗач", "SprOpen 14"},
            {"СправочникВидыЛьгот", "SprOpen 11"},
            {"СправочникВидыКвалиф", "SprOpen 22"},
            {"СправочникФакультеты", "SprOpen 1"},
            {"СправочникОтделения", "SprOpen 1"},
            {"СправочникНаправлПодг", "SprOpen 1"},
            {"СправочникПрофили", "SprOpen 29"},
            {"СправочникКонтрЦифры", "SprOpen 28"},
            {"СправочникВступитИсп", "SprOpen 16"},
            {"СправочникЭкзры", "SprOpen 4"},
            {"СправочникАбитуриенты", "SprOpen 0"},
            {"ЖурналРегистрации", "SprOpen 32"},
            {"ЖурналУчетаДок", "SprOpen 31"},
            {"ВыборкаАбит", "SprOpen 33"},
            {"КолЗаявлКонкурс", "SprOpen 34"},
            {"СвидЕГЭ", "SprOpen 35"},
            {"РезВступитИсп", "SprOpen 36"},
            {"ИтогиПриема", "SprOpen 37"},
            {"ПланПриема", "SprOpen 38"},
            {"ДокументЭкзВедом", "SprOpen 19"},
            {"ДокументЗачисление", "SprOpen 26"},
            {"Руководство", "mnuHelpManual_Click"},
        };
        // The raw UTF-8 name also serves as the row's data tag.
        for (const auto &[name, command] : table)
            QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(command);
    }
    void dispatch()
    {
        QFETCH(QString, name);
        QFETCH(QString, command);
        ScriptedMessages messages;
        FakeCommands fake;
        // As the page writes it, and as the browser may report it.
        for (const QUrl &target : {QUrl(name), QUrl(name + QStringLiteral(".htm")),
                                   QUrl::fromLocalFile(QStringLiteral("/opt/Помощник ВПО/") + name),
                                   QUrl(QString::fromLatin1(QUrl::toPercentEncoding(name)))}) {
            // Cleared for each spelling so every spelling must produce its own single call.
            fake.calls.clear();
            QVERIFY2(RunAssistantLink(target, &fake), qPrintable(target.toString()));
            QCOMPARE(fake.calls, QStringList{command});
        }
        QCOMPARE(messages.count(), 0);
    }

    // Both the length and the count of distinct names must be 40, so a repeated name fails the
    // second comparison.
    void tableIsComplete()
    {
        QCOMPARE(int(AssistantLinks().size()), 40);
        QStringList names;
        for (const AssistantLink &l : AssistantLinks())
            names << l.name;
        names.removeDuplicates();
        QCOMPARE(names.size(), 40);
    }

    // The information link counts as handled, runs no command and shows one information message.
    void infoLink()
    {
        ScriptedMessages messages;
        FakeCommands fake;
        QVERIFY(RunAssistantLink(QUrl(QStringLiteral("ссылка")), &fake));
        QVERIFY(fake.calls.isEmpty());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.shown().first().icon, MsgIcon::Information);
        QCOMPARE(messages.last(), QStringLiteral("Вы нажали на ссылку. С помощью других ссылок можно открывать "
                                                 "справочники программы и другие возможности. Спасибо за работу в "
                                                 "программе \"Абиториум\"."));
    }

    // Each must return false so the browser navigates itself. Matching is exact and
    // case-sensitive, a longer name does not match by prefix, and a fragment or query rules out a
    // command even though AssistantLinkName strips them.
    void ordinaryLinks_data()
    {
        QTest::addColumn<QUrl>("target");
        QTest::newRow("another page") << QUrl(QStringLiteral("Порядок работы.htm"));
        QTest::newRow("start page") << QUrl(QStringLiteral("index.htm"));
        QTest::newRow("anchor") << QUrl(QStringLiteral("#top"));
        QTest::newRow("web site") << QUrl(QStringLiteral("https://example.org/"));
        QTest::newRow("different case") << QUrl(QStringLiteral("справочникфакультеты"));
        QTest::newRow("longer name") << QUrl(QStringLiteral("СправочникФакультетыВсе"));
        QTest::newRow("name with a fragment") << QUrl(QStringLiteral("СправочникФакультеты#top"));
        QTest::newRow("name with a query") << QUrl(QStringLiteral("СправочникФакультеты.htm?x=1"));
    }
    void ordinaryLinks()
    {
        QFETCH(QUrl, target);
        FakeCommands fake;
        QVERIFY(!RunAssistantLink(target, &fake));
        QVERIFY(fake.calls.isEmpty());
    }

    // With a null command sink a command name is still reported as handled.
    void noMainWindowYet()
    {
        QVERIFY(RunAssistantLink(QUrl(QStringLiteral("СправочникФакультеты")), nullptr));
    }

    // The name is the last path segment after percent-decoding, with its extension, query and
    // fragment dropped; a path ending in a slash gives an empty name.
    void linkName_data()
    {
        QTest::addColumn<QUrl>("target");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QUrl(QStringLiteral("СправочникКурсы")) << "СправочникКурсы";
        QTest::newRow("extension") << QUrl(QStringLiteral("dir/СправочникКурсы.html")) << "СправочникКурсы";
        QTest::newRow("query and fragment") << QUrl(QStringLiteral("СправочникКурсы?x=1#y")) << "СправочникКурсы";
        QTest::newRow("percent-encoded") << QUrl::fromEncoded("%D0%A1%D0%BF%D1%80.htm") << "Спр";
        QTest::newRow("file url") << QUrl(QStringLiteral("file:///C:/Программа/Помощник ВПО/ВыборкаАбит"))
                                  << "ВыборкаАбит";
        QTest::newRow("folder") << QUrl(QStringLiteral("https://example.org/")) << "";
    }
    void linkName()
    {
        QFETCH(QUrl, target);
        QFETCH(QString, name);
        QCOMPARE(AssistantLinkName(target), name);
    }

    // A missing value counts as wanted and is stored as 1. Any other value is read as a number, so
    // 0 and non-numeric text mean not wanted and 2 means wanted, and such values stay as stored.
    void openAtStart_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<QString>("after");
        QTest::newRow("first start") << QString() << true << "1";
        QTest::newRow("on") << "1" << true << "1";
        QTest::newRow("off") << "0" << false << "0";
        QTest::newRow("not a number") << "abc" << false << "abc";
        QTest::newRow("any number above 0") << "2" << true << "2";
    }
    void openAtStart()
    {
        QFETCH(QString, stored);
        QFETCH(bool, wanted);
        QFETCH(QString, after);
        // A null string, not merely an empty one, marks the first-start row, which deletes the key
        // instead of saving a value.
        if (stored.isNull())
            DeleteSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"));
        else
            SaveSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"), stored);
        QCOMPARE(AssistantWanted(), wanted);
        QCOMPARE(GetSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp")), after);
    }
};

// No widgets are created here, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestAssistantLinks)
#include "tst_assistantlinks.moc"
