/*
 * Guesses a person's sex from the parts of a Russian-style full name in two ways. PadegFemale
 * always answers, by the last letter of the first non-blank part. SexOfName answers only when
 * something tells: first the patronymic's ending, then lists of given names. Every name lookup
 * goes through firstName, which folds case and ё so that one written form of each name serves. The
 * name tables are built on first use into function-local statics and only read after that.
 * eitherSexNames is checked before oneSexNames, so a name found in both tells nothing.
 */
#include "db/padegfemale.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <utility>

int PadegFemale(const QString &surname, const QString &name, const QString &patronymic)
{
    // The order is patronymic, surname, given name, and only the last character of the first
    // non-blank one counts. Example: an empty patronymic with surname "Иванова" gives 1, while
    // surname "Петров" gives 0 and the given name is never looked at.
    for (const QString &s : {patronymic.trimmed(), surname.trimmed(), name.trimmed()}) {
        if (!s.isEmpty())
            return s.back().toUpper() == QChar(0x0410) ? 1 : 0; // Cyrillic capital А
    }
    return 1;
}

namespace {

// Lower case, ё as е, so that "Алёна" and "АЛЕНА" are one name.
QString folded(const QString &word)
{
    QString w = word.toLower();
    w.replace(QChar(0x0451), QChar(0x0435));
    return w;
}

// Given names borne by one sex only: true for a woman's, false for a man's. A name of either
// sex (Саша, Женя, Валя, Ника, Адель) is in neither list.
const QHash<QString, bool> &oneSexNames()
{
    static const QHash<QString, bool> names = [] {
        // Each list is one space-separated text of words already folded (lower case, е for ё),
        // because lookups fold the name before searching; a word written with a capital or ё would
        // never be found. Men's names ending in -а (гаврила, миша) are listed, so this lookup can
        // disagree with PadegFemale's last-letter rule.
        const std::pair<const char *, bool> lists[] = {
            {"агата аделина аида айгерим айгуль айжан айнура алевтина алена александра алина алиса алия алла "
            "альбина амалия амелия амина анастасия ангелина анжела анжелика анна антонина анфиса арина асель асем "
            "ася белла богдана валентина валерия варвара василиса вера вероника виктория виолетта виталина галина "
            "гульмира гульназ гульнара гульшат гузель дана дарина дарья джамиля диана дилара диляра дина динара "
            "ева евгения евдокия екатерина елена елизавета есения жанар жанна жасмин зарема зарина залина злата "
            "зоя зульфия зухра иванна изабелла илона ильмира инна инесса ирина камила камилла карина кира клавдия "
            "кристина ксения лада лариса лейла лиана лидия лилиана лилия любовь людмила ляйсан мадина майя "
            "маргарита марианна марина мария марьям милана милена мирослава надежда наргиз наталия наталья "
            "нелли нина нонна оксана олеся ольга полина раиса регина римма роза руслана сабина светлана "
            "серафима снежана софия софья стефания таисия тамара татьяна ульяна фатима элеонора элина эльвира "
            "эльза эльмира эмилия эвелина юлиана юлия яна ярослава "
            "кармен гульнар эстер ирен элизабет мерседес нинель рахиль юдифь эсфирь руфь жизель ассоль гюзель "
            "мадлен николь лилиан суламифь",
             true},
            {"адам азат айдар айрат алан александр алексей али алишер альберт анатолий андрей антон аркадий арсен "
            "арсений артем артур асхат ахмед бахтияр богдан борис булат вадим валентин валерий василий вениамин "
            "виктор виталий владимир владислав всеволод вячеслав гавриил геннадий георгий герман глеб григорий "
            "давид даниил данил данила денис джон дмитрий евгений егор ефим захар иван игорь ильдар "
            "ильнур ильшат илья ибрагим иосиф ислам исмаил камиль карим кирилл константин лев леонид лука магомед "
            "майкл максим марат марк матвей мирон михаил мухаммад назар никита николай нурлан олег павел петр "
            "платон прохор радик рамиль ранис рафаэль рашид ренат ринат роберт родион роман ростислав руслан "
            "рустам савелий святослав семен сергей станислав степан тагир тимофей тимур тихон федор филипп фарид "
            "шамиль эдуард эльдар эмиль эрик юрий яков ярослав "
            "лазарь израиль мигель михаэль фома кузьма савва фока гаврила михайла ерема емеля добрыня "
            "муса иса абдулла габдулла хамза исаия иеремия захария миша гоша ваня петя коля федя дима леша "
            "алеша сережа юра витя володя",
             false},
        };
        QHash<QString, bool> h;
        // QHash::insert replaces, so a word placed in both lists would keep the later list's
        // value, false.
        for (const auto &[list, female] : lists)
            for (const QString &n : QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                h.insert(n, female);
        return h;
    }();
    return names;
}

// Given names borne by women and men alike, short forms and foreign names: they tell
// nothing of the sex, however they end.
const QSet<QString> &eitherSexNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> h;
        for (const QString &n : QString::fromUtf8("саша женя валя шура слава тоша паша сима стася мика ника адель "
                                                  "габриэль даниэль ариэль мишель ян")
                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts))
            h.insert(n);
        return h;
    }();
    return names;
}

// The first given name, folded; of a double one ("Анна-Мария") its first part.
QString firstName(const QString &name)
{
    // Example: "Анна-Мария Луиза" gives "анна". A blank name gives an empty string, which no table
    // holds, so callers treat it as telling nothing.
    const QStringList words = folded(name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.front().section(QLatin1Char('-'), 0, 0);
}

// The ending of the patronymic's last folded word, so a separate "оглы" or "кызы" decides as a
// suffix does. Examples: "Сергеевна" gives true, "Ахмед оглы" gives false, and a surname given by
// mistake ("Иванов") gives nullopt.
std::optional<bool> bySuffix(const QString &patronymic)
{
    const QStringList words = folded(patronymic).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    const QString &w = words.back();
    for (const char *end : {"вна", "чна", "кызы", "гызы", "кизи"})
        if (w.endsWith(QString::fromUtf8(end)))
            return true;
    for (const char *end : {"ич", "оглы", "оглу", "улы", "уулу"})
        if (w.endsWith(QString::fromUtf8(end)))
            return false;
    return std::nullopt;
}

} // namespace

std::optional<bool> SexOfName(const QString &, const QString &name, const QString &patronymic)
{
    // A patronymic that tells decides even over a given name of either sex: "Саша" with "Петровна"
    // gives true.
    if (const auto bySecond = bySuffix(patronymic))
        return bySecond;
    // Examples: "Анна-Мария" is looked up as "анна" and gives true; "Саша" stops at the either-sex
    // set; a name on neither list gives nullopt rather than a guess by its ending.
    const QString first = firstName(name);
    if (first.isEmpty() || eitherSexNames().contains(first))
        return std::nullopt;
    const auto known = oneSexNames().constFind(first);
    if (known == oneSexNames().constEnd())
        return std::nullopt;
    return *known;
}

// A blank name gives false, since firstName returns an empty string and the set holds no empty
// word (SkipEmptyParts).
bool NameOfEitherSex(const QString &name)
{
    return eitherSexNames().contains(firstName(name));
}
