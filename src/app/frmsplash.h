#pragma once

#include <QDialog>

// The version and description the splash and the About window show.
QString VersionText();     // "Версия 4.3.0"
QString DescriptionText();

// The splash: closes itself 2 seconds after it loads, or at once on a key press.
class frmSplash : public QDialog
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
