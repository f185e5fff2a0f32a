#pragma once

#include <QDialog>

// "О программе": the title, version and description; OK or Escape closes it.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
};
