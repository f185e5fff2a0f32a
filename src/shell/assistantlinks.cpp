/*
 * Turns links on the help assistant's page into program commands. AssistantLinkName reduces a link
 * target to a bare name, and FindAssistantLink looks that name up in a table built once.
 * RunAssistantLink then sends the match to the main window's commands, or shows the info message.
 * The assistant's start-up setting is read here too, and it is seeded with "1" when empty.
 */
#include "shell/assistantlinks.h"

#include "platform/messages.h"
#include "shell/maincommands.h"
#include "shell/settings.h"
#include "shell/valuehelpers.h"

const std::vector<AssistantLink> &AssistantLinks()
{
    using C = AssistantLink;
    // An Open link carries the code passed to SprOpen; a command link carries -1, which goes
    // unused.
    auto open = [](const char *name, int code) { return AssistantLink{QString::fromUtf8(name), C::Open, code}; };
    auto run = [](const char *name, C::Command c) { return AssistantLink{QString::fromUtf8(name), c, -1}; };
    // Built on the first call and kept for the program's life, so the returned reference and
    // FindAssistantLink's pointers stay valid. Several names share a code, e.g. 1 and 2, and then
    // open the same thing.
    static const std::vector<AssistantLink> links{
        run("ОтчетПоВозрастномуПризнаку", C::ReportByAge),
        run("ОтчетПоПоловомуПризнаку", C::ReportBySex),
        run("РейтингПоАттестату", C::Rating),
        run("СправочникКурсы", C::Courses),
        run("СоздатьБазуДанных", C::CreateDb),
        open("СправочникУчреждение", 13),
        open("СправочникУрОбр", 8),
        open("СправочникВидыФин", 10),
        open("СправочникВидыДок", 6),
        open("СправочникФормыОбуч", 9),
        open("СправочникВидыИспыт", 5),
        open("СправочникДисциплины", 3),
        open("СправочникНаправл", 2),
        open("СправочникСистОценив", 30),
        open("СправочникВидыСвид", 7),
        open("СправочникИнЯз", 12),
        open("СправочникПрофессии", 2),
        open("СправочникОснЗач", 14),
        open("СправочникВидыЛьгот", 11),
        open("СправочникВидыКвалиф", 22),
        open("СправочникФакультеты", 1),
        open("СправочникОтделения", 1),
        open("СправочникНаправлПодг", 1),
        open("СправочникПрофили", 29),
        open("СправочникКонтрЦифры", 28),
        open("СправочникВступитИсп", 16),
        open("СправочникЭкзры", 4),
        open("СправочникАбитуриенты", 0),
        open("ЖурналРегистрации", 32),
        open("ЖурналУчетаДок", 31),
        open("ВыборкаАбит", 33),
        open("КолЗаявлКонкурс", 34),
        open("СвидЕГЭ", 35),
        open("РезВступитИсп", 36),
        open("ИтогиПриема", 37),
        open("ПланПриема", 38),
        open("ДокументЭкзВедом", 19),
        open("ДокументЗачисление", 26),
        run("Руководство", C::Manual),
        run("ссылка", C::Info),
    };
    return links;
}

QString AssistantLinkName(const QUrl &target)
{
    // Pages may write the names as they are or percent-encoded; both decode the same.
    const QString path = target.path(QUrl::FullyDecoded);
    // Both kinds of separator are checked; with neither present, -1 + 1 keeps the whole path.
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes ("a.b.htm" gives "a.b"). A name that begins with a dot keeps
    // it.
    if (dot > 0)
        name.truncate(dot);
    return name;
}

const AssistantLink *FindAssistantLink(const QString &name)
{
    // A linear search: the first entry with exactly that name wins, with letter case counted.
    for (const AssistantLink &link : AssistantLinks()) {
        if (link.name == name)
            return &link;
    }
    return nullptr;
}

bool RunAssistantLink(const QUrl &target, MainCommands *commands)
{
    // A name followed by a fragment or a query is no command but an ordinary link.
    if (target.hasFragment() || target.hasQuery())
        return false;
    const AssistantLink *link = FindAssistantLink(AssistantLinkName(target));
    if (!link)
        return false;
    // Checked before `commands`, so the message shows even before the main window exists.
    if (link->command == AssistantLink::Info) {
        MsgInfo(AssistantInfoText);
        return true;
    }
    if (!commands)
        return true; // no main window yet: the link is still not followed as a page
    switch (link->command) {
    case AssistantLink::Open:
        commands->SprOpen(link->code);
        break;
    case AssistantLink::ReportByAge:
        commands->mnuVP_Click();
        break;
    case AssistantLink::ReportBySex:
        commands->mnuPP_Click();
        break;
    case AssistantLink::Rating:
        commands->mnuReiting_Click();
        break;
    case AssistantLink::Courses:
        commands->mnuCourse_Click();
        break;
    case AssistantLink::CreateDb:
        commands->mnuFileCr_Click();
        break;
    case AssistantLink::Manual:
        commands->mnuHelpManual_Click();
        break;
    // Already handled above; listed so that the switch covers every command.
    case AssistantLink::Info:
        break;
    }
    return true;
}

QString AssistantSetting()
{
    // A missing or empty value is stored as "1" at once, so later reads find it set.
    QString value = GetSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"));
    if (value.isEmpty()) {
        value = QStringLiteral("1");
        SaveSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"), value);
    }
    return value;
}

// The "0" prefix gives ValText a leading digit. The assistant is wanted when the number read is
// above zero, as the seeded "1" makes it.
bool AssistantWanted() { return ValText(QString(QLatin1Char('0') + AssistantSetting())) > 0; }
