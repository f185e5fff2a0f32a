#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The genitive and dative of a full name by ending rules chosen by the person's sex, with
// no dictionary. Pure text functions: they read no data and show nothing.

// One ending rule: the ending found is replaced by the ending written.
struct PadegPair
{
    PadegPair(QString f, QString w, bool stemVowel = false, QString a = {})
        : found(std::move(f)), written(std::move(w)), needsStemVowel(stemVowel), after(std::move(a))
    {
    }
    QString found;
    QString written;
    // The letters before the ending must hold a vowel: Толстой is adjectival, Цой is not.
    bool needsStemVowel;
    // When not empty, the letter before the ending must be one of these: Ия → Ии, Зоя → Зое.
    QString after;
};

// Replaces the first matching ending of word (the word must be longer than it; letter case
// ignored) by its pair, or appends defaultEnding. The ending added follows the case of the
// word's last character. A word of fewer than 2 characters gives the empty text.
QString PadegSuffix(const QString &word, const QList<PadegPair> &pairs, const QString &defaultEnding);

enum class PadegCase { Genitive, Dative };

struct PadegParts
{
    QString surname;
    QString name;
    QString patronymic;
};

// The three parts declined one by one, each trimmed; each word keeps its letter case as typed
// and an ending takes the case of the word's last letter. Each part of a double surname and
// of a woman's double given name is declined, the last part alone of a man's double given
// name; in a part of several words only the last one is.
PadegParts PadegDecline(const QString &surname, const QString &name, const QString &patronymic,
                        PadegCase padegCase, bool female);

// The edition of the rules. It grows whenever a rule changes what it gives for some name, so
// that rows the earlier rules wrote can be told from forms the clerk wrote (PadegSave).
// 2: names of either sex decline by the sex stored; 3: both parts of a double given name
// decline, and names Russian leaves undeclined (Дюма, Николя) stay; 4: a man's double given
// name declines in its last part alone (Жан-Поля), a woman's in each (Анны-Марии).
constexpr int PadegRulesEdition = 4;
// The first edition that keeps its marker in the file: rows of a file without one were
// written by the editions before it.
constexpr int PadegMarkedEdition = 3;

// The parts as the rules of an edition declined them (1 up to PadegRulesEdition).
PadegParts PadegDeclineAsOf(int edition, const QString &surname, const QString &name, const QString &patronymic,
                            PadegCase padegCase, bool female);
// The sex the rules of an edition declined a name by, as PadegIsFemale below.
bool PadegIsFemaleAsOf(int edition, const QString &surname, const QString &name, const QString &patronymic,
                       std::optional<bool> stored);
// Whether the rules of an earlier edition may have declined this name otherwise than these:
// the names whose rules moved. False for every other name, quickly.
bool PadegRulesMoved(const QString &surname, const QString &name, const QString &patronymic);

// The sex a full name declines by: what the patronymic or, failing it, the given name states
// (Дюма Александр is a man), else the guess from the whole name (PadegFemale).
bool PadegIsFemale(const QString &surname, const QString &name, const QString &patronymic);
// The sex an applicant's name declines by: what the name states (a patronymic, a given name
// borne by one sex only) outweighs the sex stored with him, which decides where the name
// does not (Нгуен Тхи Лан, a woman Леруа Габриэль); without either, the guess above. So neither a sex chosen
// by mistake nor the column's 0 that nobody chose declines «Андреевна» as a man's name.
bool PadegIsFemale(const QString &surname, const QString &name, const QString &patronymic, std::optional<bool> stored);

// The genitive: the declined parts joined by single spaces, trimmed as a whole. Without the
// sex argument the sex is PadegIsFemale's.
QString PadegRod(const QString &surname, const QString &name, const QString &patronymic);
QString PadegRod(const QString &surname, const QString &name, const QString &patronymic, bool female);

// The dative: surname, space, name, space, patronymic, not trimmed (an empty patronymic
// leaves a trailing space).
QString PadegDat(const QString &surname, const QString &name, const QString &patronymic);
QString PadegDat(const QString &surname, const QString &name, const QString &patronymic, bool female);
