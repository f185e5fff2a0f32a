#include "app/frmsplash.h"

#include "app/applogo.h"
#include "base/appinfo.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

QString VersionText() { return QStringLiteral("Версия ") + ProgramVersion.text(); }

QString DescriptionText()
{
    return QStringLiteral("Программа для автоматизации работы приемной комиссии образовательных учреждений "
                          "высшего образования");
}

frmSplash::frmSplash(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(MainCaption());
    setFixedSize(496, 333);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("frmSplash { border: 1px solid #1f4e8c; background: white; }"));

    auto *description = new QLabel(DescriptionText(), this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);

    auto *logo = new QLabel(this);
    logo->setPixmap(AppLogo(120));

    auto *title = new QLabel(MainCaption(), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = title->font();
    big.setPointSize(28);
    big.setBold(true);
    title->setFont(big);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);

    auto *version = new QLabel(VersionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    version->setAlignment(Qt::AlignRight | Qt::AlignBottom);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(24, 20, 24, 16);
    grid->addWidget(description, 0, 0, 1, 2);
    grid->addWidget(logo, 1, 0, 2, 1, Qt::AlignCenter);
    grid->addWidget(title, 1, 1, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(rule, 2, 1, Qt::AlignTop);
    grid->addWidget(version, 3, 0, 1, 2);
    grid->setRowStretch(1, 1);

    QTimer::singleShot(2000, this, &QDialog::close);
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    close();
}

void frmSplash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    activateWindow();
    setFocus();
}
