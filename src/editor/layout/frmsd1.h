#pragma once

#include "editor/layout/edfields.h"
#include "editor/layout/edlayout.h"
#include "editor/save/edform.h"
#include "platform/messages.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QSqlRecord>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The record editor: one modal dialog for a row of any kind, built when it opens from the
// kind's field definitions (Hand().TipSpr), with the row Hand().CurId, a copy of it
// (Hand().CopyMode) or a new row. OK checks and writes it; the opener reads Hand().DlgOk and
// Hand().CurId afterwards.
class frmSD1 : public QDialog, public EdForm
{
    Q_OBJECT
public:
    // readOnly shows the row for viewing only: every input control is disabled.
    explicit frmSD1(QWidget *parent = nullptr, bool readOnly = false);

    // False when the row was not found: the warning has been shown and exec() returns at once.
    bool loaded() const { return !m_loadFailed; }
    int exec() override;

    int kind() const { return EdKind; }
    qint64 recordId() const { return m_curId; }
    const FieldDefs &defs() const { return m_defs; }
    const EdLayout &layoutOf() const { return m_layout; }
    bool isDirty() const { return EdDirty; }
    bool isReadOnly() const { return EdReadOnly; }
    QString tag(int i) const;

    // The controls by field index (nullptr where the field has none of that kind).
    QWidget *FieldCtl(int i) const;
    QLineEdit *text1(int i) const { return at(Text1, i); }
    QComboBox *cm1(int i) const { return at(Cm1, i); }
    QCheckBox *ch1(int i) const { return at(Ch1, i); }
    QDateEdit *dt1(int i) const { return at(DT1, i); }
    QPlainTextEdit *text2(int i) const { return at(Text2, i); }
    QLineEdit *text3(int i) const { return at(Text3, i); }
    QLabel *label1(int i) const { return at(Label1, i); }
    QPushButton *okButton() const { return Ok; }
    QPushButton *cancelButton() const { return Cancel; }
    int fieldIdx(const QString &caption) const { return FieldIdx(m_defs, caption); }

    bool Ok_Click(); // true when the editor closed
    void Cancel_Click();
    void MarkDirty();
    void ZachetSwitch();
    void FocusNext(int i);

    // EdForm
    QString text(int i) const override;
    void setText(int i, const QString &text) override;
    bool hasChoice(int i) const override;
    qint64 choiceId(int i) const override;
    QString choiceText(int i) const override;
    void chooseId(int i, qint64 id) override;
    int listCount(int i) const override;
    bool checked(int i) const override;
    void setChecked(int i, bool on) override;
    QDate date(int i) const override;
    QString dateText(int i) const override;
    bool enabled(int i) const override;
    void focusField(int i) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    template<class T>
    static T *at(const std::vector<T *> &v, int i)
    {
        return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : nullptr;
    }
    int idx(const char *caption) const { return FieldIdx(m_defs, QString::fromUtf8(caption)); }
    int px(int twips) const;
    QRect rectOf(const EdRect &r) const;
    void load();
    void buildField(int i);
    void loadValue(int i, const QVariant &v);
    QVariant recValue(const QString &column) const;
    void placeButtons();
    void fitInto(const QRect &area);
    void fitTitle(const QRect &area);
    void applyDefaults();
    void setCaption();
    void selectById(int i, qint64 id);
    void setTextOn(QWidget *w, bool on);
    void closeEditor(bool saved);
    bool worthAsking() const;
    MsgAnswer closeDefault() const;

    // Field events.
    void textChange(int i, const QString &now, const QString &tagText);
    void text1LostFocus(int i);
    void ch1Click(int i);
    void cm1Click(int i);
    void cm1Change(int i);
    void cm1LostFocus(int i);
    void cm1GotFocus(int i);
    void leaveFocusedField();
    void ChDepend();
    void Cm1Depend(int source);
    void fillProfiles(bool chooseFirst);
    void docTypeRule();
    void financingRule();
    void upDown(int i, int step);

    int EdKind = 0;
    bool EdDirty = false;
    bool EdTouched = false; // a change came after the load, from the clerk or a rule he set off
    bool m_saveRefused = false; // the last OK was refused, and nothing changed since
    bool EdLoading = true;
    QDate m_today; // read once a load: each reading of the clock looks up the time zone
    bool EdReadOnly = false;
    QString EdTitle;
    int MinBall = 0;
    QString AbitText;
    QHash<int, QString> m_scoreGiven; // the score each mark field last put into "Балл для зачисления"
    bool m_loadFailed = false;
    bool m_activated = false;
    bool m_passwordTyped = false;
    double m_tpp = 15; // twips per pixel

    qint64 m_curId = 0;
    bool m_copy = false;
    std::optional<QSqlRecord> m_rec;
    QHash<QString, int> m_recColumns; // the record's columns by lower-case name, looked up once a load
    FieldDefs m_defs;
    EdLayout m_layout;

    QFrame *Frame1 = nullptr;
    std::vector<QLineEdit *> Text1;
    std::vector<QComboBox *> Cm1;
    std::vector<QCheckBox *> Ch1;
    std::vector<QDateEdit *> DT1;
    std::vector<QPlainTextEdit *> Text2;
    std::vector<QLineEdit *> Text3;
    std::vector<QWidget *> UpDn1;
    std::vector<QLabel *> Label1;
    std::vector<QString> m_tagText1, m_tagCm1, m_tagCh1, m_tagDT1, m_tagText2, m_tagText3;
    QPushButton *Ok = nullptr;
    QPushButton *Cancel = nullptr;
    QPushButton *Komm2 = nullptr;
};
