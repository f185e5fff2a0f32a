#pragma once

#include <QDialog>

// The record editor, shown modally for Hand().TipSpr and Hand().CurId (stand-in: it takes
// its kind and record and captions itself; the fields come with the editor itself).
class frmSD1 : public QDialog
{
    Q_OBJECT
public:
    explicit frmSD1(QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    qint64 recordId() const { return m_id; }

private:
    int m_kind;
    qint64 m_id;
};
