#include "shell/helpaids.h"

#include <QCoreApplication>
#include <QDir>

// Stand-ins until the help assistant is built.
QString AssistantPage()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Помощник ВПО/index.htm"));
}
void AssistantShow(bool) {}
QString ManualPath() { return {}; }
void ManualOpen() {}
