#pragma once

#include <QString>
#include <QUrl>

#include <vector>

class MainCommands;

// The help assistant's page doubles as a menu: a link named after a program command runs
// that command instead of leading to another page.

struct AssistantLink
{
    enum Command { Open, ReportByAge, ReportBySex, Rating, Courses, CreateDb, Manual, Info };
    QString name;
    Command command;
    int code = -1; // the SprOpen code of an Open link
};

// The link names and their commands, in the order they are compared.
const std::vector<AssistantLink> &AssistantLinks();

// The command name a link target carries: the last component of its path,
// percent-decoded, without its extension ("…/СправочникФакультеты.htm" gives
// "СправочникФакультеты").
QString AssistantLinkName(const QUrl &target);

// The row of AssistantLinks of that name, or nullptr.
const AssistantLink *FindAssistantLink(const QString &name);

// Runs the command of a link target through the main window's commands. False when the
// target names no command (an ordinary link), also when a fragment or a query follows the
// name.
bool RunAssistantLink(const QUrl &target, MainCommands *commands);

inline const QString AssistantInfoText = QStringLiteral(
    "Вы нажали на ссылку. С помощью других ссылок можно открывать справочники программы и другие "
    "возможности. Спасибо за работу в программе \"Абиториум\".");

// "IsOurHelp" of section "User": whether the assistant opens at start. An empty value
// is replaced by "1" and stored at once.
QString AssistantSetting();
bool AssistantWanted();
