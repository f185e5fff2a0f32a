#include "db/dbcreate.h"
#include "platform/messagebox.h"
#include "shell/appinfo.h"
#include "shell/settings.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("abitorium"));
    QApplication::setApplicationDisplayName(MainCaption());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    QMessageBoxSink messages;
    SetMessageSink(&messages);

    if (!DbCreate(DbPath()))
        return 1;

    QMainWindow main;
    main.setWindowTitle(MainCaption());
    main.resize(1024, 700);
    main.show();
    return app.exec();
}
