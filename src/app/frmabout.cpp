/*
 * Builds the modal About box: the logo, the program caption in an enlarged bold font, the version
 * aligned right, a wrapped description, and a read-only field with the working database path.
 * These sit on a grid, with an OK button that accepts the dialog. The path is read once, when the
 * box is built, so it does not follow a file switched while the box is open.
 */
#include "app/frmabout.h"

#include "app/applogo.h"
#include "app/frmsplash.h"
#include "base/appinfo.h"
#include "shell/dbfilecommands.h"

#include <QGridLayout>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    // The size is fixed at 385 by 283 pixels, and the window hints leave no resize frame, so the
    // grid must fit all rows within it.
    setFixedSize(385, 283);

    auto *logo = new QLabel(this);
    logo->setPixmap(AppLogo(64));

    auto *title = new QLabel(MainCaption(), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    // The title is four points above the label's inherited size.
    bold.setPointSize(bold.pointSize() + 4);
    title->setFont(bold);

    auto *version = new QLabel(VersionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *description = new QLabel(DescriptionText(), this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);

    // Which file is open, to be read whole or copied: a clerk with two folders asks it here.
    auto *fileCaption = new QLabel(QStringLiteral("Файл базы данных:"), this);
    auto *file = new QLineEdit(QDir::toNativeSeparators(WorkingDbPath()), this);
    file->setObjectName(QStringLiteral("txtDbFile"));
    file->setReadOnly(true);
    file->setFocusPolicy(Qt::ClickFocus); // OK keeps the focus, Enter and Escape as before
    // With the cursor at the start, a long path shows from its beginning; the tooltip gives the
    // path whole.
    file->setCursorPosition(0);
    file->setToolTip(file->text());
    fileCaption->setBuddy(file);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    // The logo spans the title and version rows; the description, caption, path and their rows
    // span both columns.
    grid->addWidget(logo, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(title, 0, 1);
    grid->addWidget(version, 1, 1);
    grid->addWidget(description, 2, 0, 1, 2);
    grid->addWidget(fileCaption, 3, 0, 1, 2);
    grid->addWidget(file, 4, 0, 1, 2);
    grid->addWidget(ok, 5, 1, Qt::AlignRight);
    // Any extra height goes to the description row, not to the path or the button.
    grid->setRowStretch(2, 1);
}
