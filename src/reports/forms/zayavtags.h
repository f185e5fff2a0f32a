#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

// The application form's tags: what the form reads for one applicant and the value each
// tag of a template receives. Everything here is read only.

// The rows of a parameterised query as maps of field to value; none when it fails.
QList<QVariantMap> QueryRows(const QString &sql, const QVariantList &params = {});

// The tag of a cell's text: between its first "<" and the first ">" after it, as written
// (the caller upper-cases it); "" when the text carries none.
QString TagName(const QString &text);

// Value conventions of the form.
QString Flat(const QString &text);            // line breaks become single blanks
QString SurnameInitials(const QString &fam, const QString &name, const QString &otch);
QString ShortDate(const QDate &d);            // dd.MM.yyyy, "" for none

struct ZayavApplication
{
    qint64 id = 0;
    qint64 idSpec = 0, idFO = 0, idStep = 0, idProf = 0, idBudget = 0;
    QString code, name, budget, form, profile, step;
};

struct ZayavCertificate
{
    QString subject, kind;
    QVariant point, urOlimp, stepDipl;
    QString seria, num;
    QDate date;
};

// The enrolment order that an application ended in (variant with the order's extract).
struct ZayavOrder
{
    bool found = false;
    bool enrolled = false;
    QString number;
    QDate date;
    QString budget;
    QString mark; // not enrolled: the row's mark on its list («не прошел(ла) по конкурсу», …)
    bool recommended = false; // not enrolled: the enrolment of the order takes the row
};

struct ZayavData
{
    qint64 abitId = 0;
    bool found = false;
    QVariantMap abit;          // the Abit row
    QString bzName, privName;  // level of education, kind of benefit
    bool hasPadeg = false;
    QString famRod, imRod, otchRod;
    bool hasSetting = false;
    QVariantMap setting;
    bool hasIdDoc = false, hasEduDoc = false;
    QVariantMap idDoc, eduDoc;    // SdDoc rows with "KindName"
    QString benefitDocKind;       // "" when no document is marked as the benefit's
    bool hasBenefitDoc = false;
    QStringList languages;
    QString regYear;              // "0" without a registration date
    QStringList tests;            // entrance-test subjects
    QList<ZayavApplication> applications; // by priority
    QList<ZayavCertificate> certificates;
    // The application the form concerns (variant with the order's extract) and its order.
    ZayavApplication chosen;
    bool hasChosen = false;
    ZayavOrder order;
};

// Reads everything the form needs for applicant `abitId`; `applicationId` names the
// application the form concerns (0: the one the applicant is enrolled on, if any, else the
// first by priority).
ZayavData LoadZayavData(qint64 abitId, qint64 applicationId = 0);

enum class ZayavAnchor { None, Napr, VidFin, FormaObuch, Predm, Ball, FormaIsp, Olimp, DannyeDok, Vstup };

struct TagValue
{
    enum Kind { Unknown, Text, Date, Number, Anchor };
    Kind kind = Unknown;
    QString text;  // Text: written as typed (a leading apostrophe keeps it text)
    QDate date;
    double number = 0;
    ZayavAnchor anchor = ZayavAnchor::None;

    static TagValue t(const QString &s) { TagValue v; v.kind = Text; v.text = s; return v; }
};

// The value of an upper-cased tag for the form variant (1 … 4); Unknown leaves the cell to
// the clearing of leftover tags.
TagValue ZayavTagValue(const ZayavData &d, const QString &tag, int variant);

// The list rows.
QString ApplicationDirectionCell(const ZayavApplication &a); // "'" code, blank, name
QString CertificateOlympiadCell(const ZayavCertificate &c);
QString CertificateDataCell(const ZayavCertificate &c);
QString PointText(const QVariant &point);
// The certificates' points in one format on every form, whoever's they are: a tenth always
// ("71,0" as "63,5"), a hundredth where one was typed.
QString PointFormat();
