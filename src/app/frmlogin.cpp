/*
 * Asks for the start-up password in a masked field and checks it against the stored one when OK is
 * pressed. A match sets Ok and accepts the dialog. A mismatch warns and selects the text for
 * retyping. A damaged stored value only warns and leaves the dialog open. Cancel clears Ok and
 * rejects; the caller reads Ok once the dialog has ended.
 */
#include "app/frmlogin.h"

#include "base/appinfo.h"
#include "platform/messages.h"
#include "shell/password.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(MainCaption());

    auto *label = new QLabel(QStringLiteral("Введите пароль:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("txtPassword"));
    m_text->setEchoMode(QLineEdit::Password);
    m_text->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    label->setBuddy(m_text);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_text, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 1, 0, 1, 2);
    // The dialog is at least 249 by 62 pixels, or the layout's hint if that is larger, and it
    // cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(249, 62)));
}

void frmLogin::cmdOK_Click()
{
    const QString stored = StoredPassword();
    // A damaged stored value is reported before any comparison; the dialog stays open, and the
    // message names the terminal key that sets a new password.
    if (PassIsDamaged(stored)) {
        MsgWarning(QStringLiteral("Сохраненный пароль поврежден, войти с ним невозможно. Чтобы задать пароль "
                                  "заново, запустите программу из терминала с ключом --set-password."));
        return;
    }
    if (PassMatches(m_text->text(), stored)) {
        // A plain password kept from earlier versions is replaced by its hash once it is known.
        if (!PassIsHashed(stored))
            StorePassword(m_text->text());
        Ok = true;
        accept();
        return;
    }
    MsgWarning(QStringLiteral("Неверный пароль, введите заново!"));
    m_text->setFocus();
    // With the text selected, the next keystrokes replace the wrong password instead of adding to
    // it.
    m_text->selectAll();
}

void frmLogin::cmdCancel_Click()
{
    // Closing by the title bar does not pass through this handler; Ok then keeps its initial
    // false.
    Ok = false;
    reject();
}
