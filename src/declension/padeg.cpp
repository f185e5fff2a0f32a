#include "declension/padeg.h"

#include "db/padegfemale.h"

#include <QSet>
#include <QStringList>

#include <initializer_list>

namespace {

// One row of a rule table: the ending found and what it becomes in each case.
struct Rule
{
    Rule(const char *f, const char *g, const char *d, bool stemVowel = false, const char *a = "")
        : found(QString::fromUtf8(f)), genitive(QString::fromUtf8(g)), dative(QString::fromUtf8(d)),
          needsStemVowel(stemVowel), after(QString::fromUtf8(a))
    {
    }
    QString found;
    QString genitive;
    QString dative;
    bool needsStemVowel;
    QString after;
};

struct RuleTable
{
    QList<PadegPair> genitive;
    QList<PadegPair> dative;
    QString genitiveDefault;
    QString dativeDefault;
};

using Rows = std::initializer_list<Rule>;

RuleTable makeTable(std::initializer_list<Rows> groups, const QString &genitiveDefault,
                    const QString &dativeDefault)
{
    RuleTable t;
    for (const Rows &rows : groups)
        for (const Rule &r : rows) {
            t.genitive << PadegPair{r.found, r.genitive, r.needsStemVowel, r.after};
            t.dative << PadegPair{r.found, r.dative, r.needsStemVowel, r.after};
        }
    t.genitiveDefault = genitiveDefault;
    t.dativeDefault = dativeDefault;
    return t;
}

const RuleTable &table(int part, bool female)
{
    // Foreign and Ukrainian endings that do not decline: Шевченко, Гюго, Дюпре, Ли, Шоу,
    // and the patronymic words оглы, кызы, улы, уулу.
    static const Rows Indeclinable{
        {"о", "о", "о"}, {"е", "е", "е"}, {"ё", "ё", "ё"}, {"и", "и", "и"},
        {"ы", "ы", "ы"}, {"у", "у", "у"}, {"ю", "ю", "ю"}, {"э", "э", "э"},
    };

    // A stressed foreign а after a vowel does not decline (Галуа, Гарсиа); Черных, Долгих
    // never decline.
    static const Rows IndeclinableSurname{
        {"иа", "иа", "иа"}, {"уа", "уа", "уа"}, {"оа", "оа", "оа"}, {"еа", "еа", "еа"},
        {"ых", "ых", "ых"}, {"их", "их", "их"},
    };

    // Feminine possessive and adjectival surnames, whatever the guessed sex: a woman whose
    // patronymic does not end in а (Рашид кызы) still gets her surname right.
    static const Rows FeminineSurname{
        {"ова", "овой", "овой"}, {"ева", "евой", "евой"}, {"ёва", "ёвой", "ёвой"},
        {"жая", "жей", "жей", true}, {"шая", "шей", "шей", true},
        {"чая", "чей", "чей", true}, {"щая", "щей", "щей", true},
        {"ая", "ой", "ой", true}, {"яя", "ей", "ей", true},
    };

    // Nouns in а/я: after г, к, х, ж, ш, ч, щ the genitive takes и (Ольги, Глинки, Маши);
    // after и the dative too (Марии, Ии).
    static const Rows FirstDeclension{
        {"я", "и", "и", false, "и"}, {"я", "и", "е"},
        {"га", "ги", "ге"}, {"ка", "ки", "ке"}, {"ха", "хи", "хе"},
        {"жа", "жи", "же"}, {"ша", "ши", "ше"}, {"ча", "чи", "че"}, {"ща", "щи", "ще"},
        {"а", "ы", "е"},
    };

    // part: 0 surname, 1 given name, 2 patronymic.
    static const RuleTable tables[3][2] = {
        {
            makeTable({Indeclinable, IndeclinableSurname, FeminineSurname,
                       {
                           {"жий", "жего", "жему", true}, {"ший", "шего", "шему", true},
                           {"чий", "чего", "чему", true}, {"щий", "щего", "щему", true},
                           {"ний", "него", "нему", true}, {"ий", "ого", "ому", true},
                           {"ый", "ого", "ому", true}, {"ой", "ого", "ому", true},
                           {"й", "я", "ю"}, {"ь", "я", "ю"},
                       },
                       FirstDeclension},
                      "а", "у"),
            // A woman's surname ending in a consonant (Ким, Гоголь, Шостакович) does not decline.
            makeTable({Indeclinable, IndeclinableSurname,
                       {{"ина", "иной", "иной"}, {"ына", "ыной", "ыной"}},
                       FeminineSurname, FirstDeclension},
                      "", ""),
        },
        {
            // The fleeting vowels of Павел, Пётр and Лев.
            makeTable({Indeclinable,
                       {
                           {"авел", "авла", "авлу"}, {"ётр", "етра", "етру"}, {"ев", "ьва", "ьву"},
                           {"й", "я", "ю"}, {"ь", "я", "ю"},
                       },
                       FirstDeclension},
                      "а", "у"),
            // A woman's name ending in a consonant (Кармен, Гульназ) does not decline.
            makeTable({Indeclinable, FirstDeclension, {{"ь", "и", "и"}}}, "", ""),
        },
        {
            makeTable({Indeclinable}, "а", "у"),
            makeTable({Indeclinable, {{"а", "ы", "е"}}}, "", ""),
        },
    };
    return tables[part][female ? 1 : 0];
}

bool isVowel(QChar c)
{
    static const QString vowels = QStringLiteral("аеёиоуыэюя");
    return vowels.contains(c.toLower());
}

bool hasVowel(QStringView s)
{
    for (QChar c : s)
        if (isVowel(c))
            return true;
    return false;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

QString declineWord(const QString &word, const RuleTable &t, PadegCase padegCase)
{
    // A single letter (an initial, the surname О) is left as it stands rather than lost.
    if (word.size() < 2)
        return word;
    return padegCase == PadegCase::Genitive ? PadegSuffix(word, t.genitive, t.genitiveDefault)
                                            : PadegSuffix(word, t.dative, t.dativeDefault);
}

QSet<QString> wordSet(const char *words)
{
    const QStringList list = QString::fromUtf8(words).split(QLatin1Char(' '));
    return QSet<QString>(list.begin(), list.end());
}

// Whether a list holds the word, letter case and ё aside.
bool listed(const QSet<QString> &words, const QString &word)
{
    QString w = word.toLower();
    w.replace(QChar(0x0451), QChar(0x0435)); // ё as е
    return words.contains(w);
}

// The first parts of surnames that never decline: Тер-Петросян, Бонч-Бруевич, Сен-Жюст,
// Ван-Дейк, Фон-Визин, Ибн-Сина, Абу-Бакр, Мак-Грегор.
bool isSurnamePrefix(const QString &piece)
{
    static const QSet<QString> prefixes = wordSet("тер бонч грум сен сент сан ван фон дер де ди дю да дель дос ла ле ибн бен бин абу аль эль мак");
    return listed(prefixes, piece);
}

// Words Russian leaves as they are, whatever their ending says: French names stressed on the
// last vowel (Дюма, Золя, Николя, Франсуа), as the reference rules keep such a list.
bool isIndeclinableWord(const QString &word)
{
    static const QSet<QString> words = wordSet("дюма золя дега петипа тальма гюго николя франсуа люка бенуа фуа труа");
    return listed(words, word);
}

// The given names edition 2 moved from a man's to the sex stored.
const QSet<QString> &movedToTheStoredSex()
{
    static const QSet<QString> names = wordSet("габриэль даниэль ян");
    return names;
}

// One word by this edition's rules: an indeclinable one stays.
QString declineWordAsOf(int edition, const QString &word, const RuleTable &t, PadegCase padegCase)
{
    if (edition >= 3 && isIndeclinableWord(word))
        return word;
    return declineWord(word, t, padegCase);
}

QString declinePart(const QString &text, int part, bool female, PadegCase padegCase, int edition)
{
    const RuleTable &t = table(part, female);
    // Particles and first words (де Голль, Рашид кызы) stay; the last word declines.
    qsizetype lastBlank = -1;
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (isBlank(text.at(i))) {
            lastBlank = i;
            break;
        }
    const QString head = text.left(lastBlank + 1);
    const QString last = text.mid(lastBlank + 1);
    // A woman's double given name declines in each part (Анны-Марии), a man's in its last part
    // alone, as Russian declines Жан-Поль (Жан-Поля). Edition 3 declined each part of both;
    // editions 1 and 2 the last alone of both.
    const bool eachPart = part == 1 && (edition == 3 || (edition >= 4 && female));
    if (part == 2 || (part == 1 && !eachPart))
        return head + declineWordAsOf(edition, last, t, padegCase);
    // Each part of a double surname declines: Римского-Корсакова, Смирновой-Лебедевой; a
    // prefix before the hyphen stays: Тер-Петросяна, Бонч-Бруевича.
    QStringList pieces = last.split(QLatin1Char('-'));
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (i == pieces.size() - 1 || part != 0 || !isSurnamePrefix(pieces[i]))
            pieces[i] = declineWordAsOf(edition, pieces[i], t, padegCase);
    return head + pieces.join(QLatin1Char('-'));
}

// The last word of a part, in lower case: the word that carries the ending.
QString lastWord(const QString &text)
{
    const QString t = text.trimmed().toLower();
    qsizetype i = t.size();
    while (i > 0 && !isBlank(t.at(i - 1)))
        --i;
    return t.mid(i);
}

bool oneOf(const QString &word, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (word == QString::fromUtf8(w))
            return true;
    return false;
}

// The sex a patronymic states: -ич, оглы, улы are a man's; -вна, -чна, кызы a woman's.
int patronymicSex(const QString &patronymic)
{
    const QString w = lastWord(patronymic);
    if (w.size() < 2)
        return -1;
    if (w.endsWith(u"ич") || oneOf(w, {"оглы", "огли", "улы", "уулу"}))
        return 0;
    if (w.endsWith(u"вна") || w.endsWith(u"чна") || oneOf(w, {"кызы", "гызы", "кизи", "кыз"}))
        return 1;
    return -1;
}

// The sex a given name suggests. Names in а/я are a woman's and names in a consonant or й a
// man's, save the names listed; names in ь, names of either sex and foreign names in other
// vowels suggest nothing.
int givenNameSex(const QString &name)
{
    const QString w = lastWord(name);
    if (w.size() < 2)
        return -1;
    if (NameOfEitherSex(w))
        return -1;
    if (oneOf(w, {"никита", "илья", "фома", "кузьма", "савва", "лука", "фока", "гаврила", "данила",
                  "михайла", "ерёма", "емеля", "добрыня", "муса", "иса", "абдулла", "габдулла", "мирза",
                  "хамза", "исаия", "иеремия", "захария", "илия", "товия", "миша", "гоша", "ваня", "петя",
                  "коля", "вася", "федя", "дима", "лёша", "алёша", "серёжа", "юра", "витя", "володя"}))
        return 0;
    if (oneOf(w, {"кармен", "гульназ", "гульнар", "наргиз", "эстер", "ирен", "элизабет", "мерседес",
                  "любовь", "нинель", "рахиль", "айгуль", "гузель", "юдифь", "эсфирь", "руфь",
                  "асель", "жизель", "ассоль", "гюзель", "мадлен", "николь", "лилиан", "суламифь"}))
        return 1;
    if (oneOf(w, {"игорь", "лазарь", "шамиль", "эмиль", "рафаэль", "израиль", "мигель", "ярославь", "михаэль"}))
        return 0;
    const QChar last = w.back();
    if (last == u'а' || last == u'я')
        return 1;
    if (last == u'ь' || isVowel(last) || !last.isLetter())
        return -1;
    return 0;
}

} // namespace

bool PadegIsFemale(const QString &surname, const QString &name, const QString &patronymic)
{
    int sex = patronymicSex(patronymic);
    if (sex < 0)
        sex = givenNameSex(name);
    if (sex < 0)
        sex = PadegFemale(surname, name, patronymic);
    return sex == 1;
}

bool PadegIsFemale(const QString &surname, const QString &name, const QString &patronymic, std::optional<bool> stored)
{
    std::optional<bool> stated = SexOfName(surname, name, patronymic);
    if (!stated)
        if (const int sex = patronymicSex(patronymic); sex >= 0)
            stated = sex == 1;
    if (stated)
        return *stated;
    if (stored)
        return *stored;
    return PadegIsFemale(surname, name, patronymic);
}

QString PadegSuffix(const QString &word, const QList<PadegPair> &pairs, const QString &defaultEnding)
{
    if (word.size() < 2)
        return QString();
    QString w = word.trimmed();
    if (w.isEmpty())
        return QString();
    const QChar last = w.back();
    const bool lastUpper = last == last.toUpper();
    for (const PadegPair &p : pairs) {
        if (w.size() <= p.found.size() || !QStringView(w).endsWith(p.found, Qt::CaseInsensitive))
            continue;
        const QStringView stem = QStringView(w).left(w.size() - p.found.size());
        if (p.needsStemVowel && !hasVowel(stem))
            continue;
        if (!p.after.isEmpty() && (stem.isEmpty() || !p.after.contains(stem.back().toLower())))
            continue;
        return stem.toString() + (lastUpper ? p.written.toUpper() : p.written);
    }
    return w + (lastUpper ? defaultEnding.toUpper() : defaultEnding.toLower());
}

PadegParts PadegDeclineAsOf(int edition, const QString &surname, const QString &name, const QString &patronymic,
                            PadegCase padegCase, bool female)
{
    const QString in[3] = {surname.trimmed(), name.trimmed(), patronymic.trimmed()};
    QString out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = declinePart(in[i], i, female, padegCase, edition);
    return {out[0], out[1], out[2]};
}

PadegParts PadegDecline(const QString &surname, const QString &name, const QString &patronymic,
                        PadegCase padegCase, bool female)
{
    return PadegDeclineAsOf(PadegRulesEdition, surname, name, patronymic, padegCase, female);
}

bool PadegIsFemaleAsOf(int edition, const QString &surname, const QString &name, const QString &patronymic,
                       std::optional<bool> stored)
{
    // Edition 1 read a man into Габриэль, Даниэль and Ян whatever the sex stored.
    if (edition < 2 && patronymicSex(patronymic) < 0 && !SexOfName(surname, name, patronymic)
        && listed(movedToTheStoredSex(), name.simplified().section(QLatin1Char(' '), 0, 0).section(QLatin1Char('-'), 0, 0)))
        return false;
    return PadegIsFemale(surname, name, patronymic, stored);
}

bool PadegRulesMoved(const QString &surname, const QString &name, const QString &patronymic)
{
    const QString words = (surname + QLatin1Char(' ') + name + QLatin1Char(' ') + patronymic).simplified().toLower();
    if (name.contains(QLatin1Char('-')))
        return true;
    for (const QString &w : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        for (const QString &piece : w.split(QLatin1Char('-'), Qt::SkipEmptyParts))
            if (isIndeclinableWord(piece) || listed(movedToTheStoredSex(), piece))
                return true;
    return false;
}

QString PadegRod(const QString &surname, const QString &name, const QString &patronymic, bool female)
{
    const PadegParts p = PadegDecline(surname, name, patronymic, PadegCase::Genitive, female);
    return (p.surname + QLatin1Char(' ') + p.name + QLatin1Char(' ') + p.patronymic).trimmed();
}

QString PadegRod(const QString &surname, const QString &name, const QString &patronymic)
{
    return PadegRod(surname, name, patronymic, PadegIsFemale(surname, name, patronymic));
}

QString PadegDat(const QString &surname, const QString &name, const QString &patronymic, bool female)
{
    const PadegParts p = PadegDecline(surname, name, patronymic, PadegCase::Dative, female);
    return p.surname + QLatin1Char(' ') + p.name + QLatin1Char(' ') + p.patronymic;
}

QString PadegDat(const QString &surname, const QString &name, const QString &patronymic)
{
    return PadegDat(surname, name, patronymic, PadegIsFemale(surname, name, patronymic));
}
