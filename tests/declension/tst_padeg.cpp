/*
 * Checks Russian name declension. PadegSuffix applies an ordered list of ending pairs to a single
 * word. PadegDecline puts surname, given name and patronymic into the genitive or dative for a
 * stated sex. PadegRod and PadegDat build the whole name string, and without a sex argument they
 * guess it from the parts. Most slots are data-driven: a nominative form with its expected
 * genitive and dative. checkPart fills only one of the three parts and reads that part back, so
 * each part is checked alone.
 */
#include "declension/padeg.h"

#include <QTest>

namespace {

// The original genitive surname table, as a fixture for the generic ending routine.
const QList<PadegPair> OldSurnamePairs{
    {"на", "ной"}, {"ва", "вой"}, {"н", "на"}, {"в", "ва"}, {"х", "х"},
    {"ь", "я"}, {"ий", "ого"}, {"ая", "ой"}, {"ч", "ч"}, {"я", "и"},
};

// Values match the argument order of PadegDecline and index the in[3] array in checkPart.
enum Part { Surname, Name, Patronymic };

QString partOf(const PadegParts &p, int part)
{
    return part == Surname ? p.surname : part == Name ? p.name : p.patronymic;
}

} // namespace

class TestPadeg : public QObject
{
    Q_OBJECT

    // nominative, female, genitive, dative of one part of the name
    void addPartColumns()
    {
        // Shared columns for the surname, given name and patronymic tables: nominative, female,
        // genitive, dative.
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("female");
        QTest::addColumn<QString>("rod");
        QTest::addColumn<QString>("dat");
    }
    // The other two entries of in[] stay empty strings, so the result depends on the one part
    // under test. That part is read from both the genitive and the dative result.
    void checkPart(int part)
    {
        QFETCH(QString, word);
        QFETCH(bool, female);
        QFETCH(QString, rod);
        QFETCH(QString, dat);
        QString in[3];
        in[part] = word;
        QCOMPARE(partOf(PadegDecline(in[0], in[1], in[2], PadegCase::Genitive, female), part), rod);
        QCOMPARE(partOf(PadegDecline(in[0], in[1], in[2], PadegCase::Dative, female), part), dat);
    }

private slots:
    void suffix_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pair н") << "Смирнов" << "Смирнова";
        QTest::newRow("order: на before н") << "Сорокина" << "Сорокиной";
        QTest::newRow("unchanged pair") << "Кузьмич" << "Кузьмич";
        QTest::newRow("default ending") << "Ким" << "Кима";
        // "Ва" is the ending "ва" with no stem left, so the pair does not apply and the default
        // "а" is appended, giving "Ваа".
        QTest::newRow("word equal to ending") << "Ва" << "Ваа";
        // Endings match regardless of case, and a word ending in a capital gets a capital ending.
        QTest::newRow("upper case ending") << "СМИРНОВ" << "СМИРНОВА";
        QTest::newRow("upper case default") << "КИМ" << "КИМА";
        // The rows show that any last character that is not a lowercase letter, such as a digit or
        // a dot, gets the capital default "А".
        QTest::newRow("digit counts as upper") << "Ким1" << "Ким1А";
        QTest::newRow("dot counts as upper") << "Ким." << "Ким.А";
        QTest::newRow("blanks trimmed") << "  Смирнов " << "Смирнова";
        // One-letter and empty words give an empty string, not the word.
        QTest::newRow("one character") << "Я" << "";
        QTest::newRow("empty") << "" << "";
    }
    void suffix()
    {
        QFETCH(QString, word);
        QFETCH(QString, expected);
        // "а" is the ending used when no pair matches.
        QCOMPARE(PadegSuffix(word, OldSurnamePairs, QStringLiteral("а")), expected);
    }

    // The conditions a pair can put on the letters before its ending.
    void suffixConditions_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stem with a vowel") << "Толстой" << "Толстого";
        QTest::newRow("stem without a vowel") << "Цой" << "Цоя";
        QTest::newRow("after и") << "Мария" << "Марии";
        QTest::newRow("after и, whole stem") << "Ия" << "Ии";
        QTest::newRow("after и, upper case") << "ИЯ" << "ИИ";
        QTest::newRow("not after и") << "Зоя" << "Зое";
    }
    void suffixConditions()
    {
        QFETCH(QString, word);
        QFETCH(QString, expected);
        // By the rows, the third field true on "ой" needs a vowel in the stem: Толстой keeps
        // "Толст" and gets ого, while Цой has "Ц" and falls through to "й"→"я". The fourth field
        // limits "я"→"и" to stems ending in и: Мария → Марии, but Зоя takes "я"→"е" → Зое.
        const QList<PadegPair> pairs{{"ой", "ого", true}, {"я", "и", false, "и"}, {"я", "е"}, {"й", "я"}};
        QCOMPARE(PadegSuffix(word, pairs, QStringLiteral("а")), expected);
    }

    void surnames_data()
    {
        addPartColumns();
        // Rules kept as they were.
        QTest::newRow("м -ов") << "Смирнов" << false << "Смирнова" << "Смирнову";
        QTest::newRow("м -ин") << "Сорокин" << false << "Сорокина" << "Сорокину";
        QTest::newRow("м consonant") << "Ким" << false << "Кима" << "Киму";
        QTest::newRow("ж -ова") << "Смирнова" << true << "Смирновой" << "Смирновой";
        QTest::newRow("ж -ина") << "Сорокина" << true << "Сорокиной" << "Сорокиной";
        QTest::newRow("м -ь gen") << "Гоголь" << false << "Гоголя" << "Гоголю";
        // Adjectival surnames.
        QTest::newRow("м -ский") << "Достоевский" << false << "Достоевского" << "Достоевскому";
        QTest::newRow("м -кий") << "Горький" << false << "Горького" << "Горькому";
        QTest::newRow("м ж+ий") << "Рыжий" << false << "Рыжего" << "Рыжему";
        QTest::newRow("м -ний") << "Крайний" << false << "Крайнего" << "Крайнему";
        QTest::newRow("м -ый") << "Белый" << false << "Белого" << "Белому";
        QTest::newRow("м -ой") << "Толстой" << false << "Толстого" << "Толстому";
        // A one-syllable -ой surname declines like a noun (Цоя), not like an adjective (Толстого).
        QTest::newRow("м -ой one syllable") << "Цой" << false << "Цоя" << "Цою";
        QTest::newRow("м -ай") << "Шахрай" << false << "Шахрая" << "Шахраю";
        QTest::newRow("ж -ая") << "Толстая" << true << "Толстой" << "Толстой";
        QTest::newRow("ж -ская") << "Достоевская" << true << "Достоевской" << "Достоевской";
        QTest::newRow("ж ж+ая") << "Рыжая" << true << "Рыжей" << "Рыжей";
        QTest::newRow("ж -яя") << "Крайняя" << true << "Крайней" << "Крайней";
        QTest::newRow("ж -ёва") << "Королёва" << true << "Королёвой" << "Королёвой";
        QTest::newRow("ж -ына") << "Птицына" << true << "Птицыной" << "Птицыной";
        // The ending -ова gives the feminine forms even with female false.
        QTest::newRow("-ова guessed male") << "Алиева" << false << "Алиевой" << "Алиевой";
        // Consonant endings by sex: a woman's do not decline.
        QTest::newRow("м -ич") << "Кузьмич" << false << "Кузьмича" << "Кузьмичу";
        // Consonant and -ь/-й surnames of a woman stay unchanged in both cases, while a man's gets
        // -а/-у.
        QTest::newRow("ж -ич") << "Шостакович" << true << "Шостакович" << "Шостакович";
        QTest::newRow("ж consonant") << "Ким" << true << "Ким" << "Ким";
        QTest::newRow("ж -ь") << "Гоголь" << true << "Гоголь" << "Гоголь";
        QTest::newRow("ж -й") << "Цой" << true << "Цой" << "Цой";
        QTest::newRow("м -х") << "Бах" << false << "Баха" << "Баху";
        // Indeclinable endings.
        QTest::newRow("м -ых") << "Черных" << false << "Черных" << "Черных";
        QTest::newRow("ж -их") << "Долгих" << true << "Долгих" << "Долгих";
        QTest::newRow("м -ко") << "Шевченко" << false << "Шевченко" << "Шевченко";
        QTest::newRow("ж -ко") << "Бойко" << true << "Бойко" << "Бойко";
        QTest::newRow("м -о") << "Гюго" << false << "Гюго" << "Гюго";
        QTest::newRow("м -е") << "Дюпре" << false << "Дюпре" << "Дюпре";
        QTest::newRow("ж -и") << "Ли" << true << "Ли" << "Ли";
        QTest::newRow("м -у") << "Шоу" << false << "Шоу" << "Шоу";
        // A vowel before the final а makes the word indeclinable, unlike Глинка or Окуджава below.
        QTest::newRow("м vowel + а") << "Галуа" << false << "Галуа" << "Галуа";
        // Nouns in -а/-я decline for both sexes; г/к/х + а takes и.
        QTest::newRow("м -ия") << "Берия" << false << "Берии" << "Берии";
        QTest::newRow("ж -ия") << "Гарсия" << true << "Гарсии" << "Гарсии";
        QTest::newRow("м к+а") << "Глинка" << false << "Глинки" << "Глинке";
        QTest::newRow("ж к+а") << "Сорока" << true << "Сороки" << "Сороке";
        QTest::newRow("м -ава") << "Окуджава" << false << "Окуджавы" << "Окуджаве";
        QTest::newRow("ж -уда") << "Дуда" << true << "Дуды" << "Дуде";
        // Letter case as typed in both cases; the ending follows the last letter.
        QTest::newRow("upper case") << "СМИРНОВА" << true << "СМИРНОВОЙ" << "СМИРНОВОЙ";
        QTest::newRow("lower case") << "толстой" << false << "толстого" << "толстому";
        // Surrounding blanks are dropped from the result.
        QTest::newRow("blanks") << "  Смирнов  " << false << "Смирнова" << "Смирнову";
        // A one-letter surname comes back unchanged, not emptied as PadegSuffix does.
        QTest::newRow("one letter") << "О" << false << "О" << "О";
        QTest::newRow("empty") << "" << true << "" << "";
    }
    void surnames() { checkPart(Surname); }

    void doubleAndCompoundSurnames_data()
    {
        addPartColumns();
        QTest::newRow("ж double") << "Смирнова-Лебедева" << true << "Смирновой-Лебедевой" << "Смирновой-Лебедевой";
        // Each hyphenated part is declined on its own by the same rules, so in the woman's
        // Кузнецова-Ким the Ким part stays.
        QTest::newRow("м double") << "Римский-Корсаков" << false << "Римского-Корсакова" << "Римскому-Корсакову";
        QTest::newRow("ж double, consonant part") << "Кузнецова-Ким" << true << "Кузнецовой-Ким" << "Кузнецовой-Ким";
        QTest::newRow("lower case double") << "салтыков-щедрин" << false << "салтыкова-щедрина" << "салтыкову-щедрину";
        // A lower-case particle before the surname stays and only the following word declines.
        QTest::newRow("particle") << "де Голль" << false << "де Голля" << "де Голлю";
        QTest::newRow("particle fon") << "фон Визин" << false << "фон Визина" << "фон Визину";
    }
    void doubleAndCompoundSurnames() { checkPart(Surname); }

    void givenNames_data()
    {
        addPartColumns();
        QTest::newRow("м consonant") << "Олег" << false << "Олега" << "Олегу";
        QTest::newRow("м -ей") << "Андрей" << false << "Андрея" << "Андрею";
        QTest::newRow("м -ий") << "Дмитрий" << false << "Дмитрия" << "Дмитрию";
        QTest::newRow("м -рь") << "Лазарь" << false << "Лазаря" << "Лазарю";
        QTest::newRow("м -орь") << "Игорь" << false << "Игоря" << "Игорю";
        QTest::newRow("м -ль") << "Шамиль" << false << "Шамиля" << "Шамилю";
        // Fleeting vowels.
        QTest::newRow("Павел") << "Павел" << false << "Павла" << "Павлу";
        // ё in the stem turns into е when the vowel drops, so Пётр and Петр give the same forms.
        QTest::newRow("Пётр") << "Пётр" << false << "Петра" << "Петру";
        QTest::newRow("Петр") << "Петр" << false << "Петра" << "Петру";
        QTest::newRow("Лев") << "Лев" << false << "Льва" << "Льву";
        // The inserted ь follows the capitals of the input.
        QTest::newRow("ЛЕВ") << "ЛЕВ" << false << "ЛЬВА" << "ЛЬВУ";
        QTest::newRow("Самвел keeps е") << "Самвел" << false << "Самвела" << "Самвелу";
        QTest::newRow("Даниел keeps е") << "Даниел" << false << "Даниела" << "Даниелу";
        // Men's names in -а/-я.
        QTest::newRow("м -ья") << "Илья" << false << "Ильи" << "Илье";
        QTest::newRow("м -та") << "Никита" << false << "Никиты" << "Никите";
        QTest::newRow("м к+а") << "Лука" << false << "Луки" << "Луке";
        QTest::newRow("м -ия") << "Иеремия" << false << "Иеремии" << "Иеремии";
        QTest::newRow("м -е") << "Хосе" << false << "Хосе" << "Хосе";
        // Women's names.
        QTest::newRow("ж -на") << "Анна" << true << "Анны" << "Анне";
        QTest::newRow("ж г+а") << "Ольга" << true << "Ольги" << "Ольге";
        QTest::newRow("ж ш+а") << "Наташа" << true << "Наташи" << "Наташе";
        QTest::newRow("ж -ия") << "Мария" << true << "Марии" << "Марии";
        QTest::newRow("ж -лия") << "Наталия" << true << "Наталии" << "Наталии";
        QTest::newRow("ж -ья") << "Наталья" << true << "Натальи" << "Наталье";
        QTest::newRow("ж -оя") << "Зоя" << true << "Зои" << "Зое";
        QTest::newRow("ж -ея") << "Медея" << true << "Медеи" << "Медее";
        QTest::newRow("ж Ия") << "Ия" << true << "Ии" << "Ии";
        // Women's names in -ь take -и in both cases.
        QTest::newRow("ж -ь") << "Нинель" << true << "Нинели" << "Нинели";
        QTest::newRow("ж -вь") << "Любовь" << true << "Любови" << "Любови";
        // A woman's name ending in a consonant stays unchanged.
        QTest::newRow("ж consonant") << "Кармен" << true << "Кармен" << "Кармен";
        QTest::newRow("ж -и") << "Софи" << true << "Софи" << "Софи";
        QTest::newRow("one letter") << "Я" << false << "Я" << "Я";
    }
    void givenNames() { checkPart(Name); }

    // A woman's double given name declines in both parts, a man's in its last part alone, as
    // Russian declines the French ones; names Russian leaves undeclined stay, whatever their
    // ending and the sex.
    void doubleAndIndeclinableNames_data()
    {
        QTest::addColumn<QStringList>("fio");
        QTest::addColumn<bool>("female");
        QTest::addColumn<QString>("rod");
        QTest::addColumn<QString>("dat");
        // PadegDat joins the three parts with single spaces even when the patronymic is empty,
        // hence the trailing blank. PadegRod leaves the empty part out.
        QTest::newRow("Анна-Мария") << QStringList{"Кох", "Анна-Мария", ""} << true << "Кох Анны-Марии" << "Кох Анне-Марии ";
        QTest::newRow("Мария-Луиза") << QStringList{"Смирнова", "Мария-Луиза", "Петровна"} << true
                                     << "Смирновой Марии-Луизы Петровны" << "Смирновой Марии-Луизе Петровне";
        QTest::newRow("Анна-Лиза") << QStringList{"Мюллер", "Анна-Лиза", ""} << true << "Мюллер Анны-Лизы" << "Мюллер Анне-Лизе ";
        QTest::newRow("Анна-Мария Петровна") << QStringList{"Кох", "Анна-Мария", "Петровна"} << true
                                             << "Кох Анны-Марии Петровны" << "Кох Анне-Марии Петровне";
        // A man's double name keeps its first part and declines only the last: Жан-Поля, Жан-Полю.
        QTest::newRow("Жан-Поль") << QStringList{"Бельмондо", "Жан-Поль", ""} << false << "Бельмондо Жан-Поля" << "Бельмондо Жан-Полю ";
        QTest::newRow("Жан-Жак") << QStringList{"Руссо", "Жан-Жак", ""} << false << "Руссо Жан-Жака" << "Руссо Жан-Жаку ";
        // Мольер here is an ordinary consonant surname of a man and declines.
        QTest::newRow("Жан-Батист") << QStringList{"Мольер", "Жан-Батист", ""} << false << "Мольера Жан-Батиста"
                                    << "Мольеру Жан-Батисту ";
        QTest::newRow("Пьер-Огюст") << QStringList{"Ренуар", "Пьер-Огюст", ""} << false << "Ренуара Пьер-Огюста"
                                    << "Ренуару Пьер-Огюсту ";
        QTest::newRow("Жан-Люк Петрович") << QStringList{"Годар", "Жан-Люк", "Петрович"} << false
                                          << "Годара Жан-Люка Петровича" << "Годару Жан-Люку Петровичу";
        QTest::newRow("ЖАН-ПОЛЬ") << QStringList{"САРТР", "ЖАН-ПОЛЬ", ""} << false << "САРТРА ЖАН-ПОЛЯ" << "САРТРУ ЖАН-ПОЛЮ ";
        QTest::newRow("АННА-МАРИЯ") << QStringList{"КОХ", "АННА-МАРИЯ", ""} << true << "КОХ АННЫ-МАРИИ" << "КОХ АННЕ-МАРИИ ";
        QTest::newRow("Дюма") << QStringList{"Дюма", "Александр", "Александрович"} << false
                              << "Дюма Александра Александровича" << "Дюма Александру Александровичу";
        QTest::newRow("Золя") << QStringList{"Золя", "Эмиль", ""} << false << "Золя Эмиля" << "Золя Эмилю ";
        // Золя stays unchanged as a surname for either sex, while the given name beside it
        // declines normally.
        QTest::newRow("Золя, a woman") << QStringList{"Золя", "Анна", ""} << true << "Золя Анны" << "Золя Анне ";
        // Николя and Франсуа stay undeclined although their endings would otherwise decline; the
        // surname Вийон beside them declines.
        QTest::newRow("Николя") << QStringList{"Леруа", "Николя", ""} << false << "Леруа Николя" << "Леруа Николя ";
        QTest::newRow("Франсуа") << QStringList{"Вийон", "Франсуа", ""} << false << "Вийона Франсуа" << "Вийону Франсуа ";
        QTest::newRow("Гюго") << QStringList{"Гюго", "Виктор", ""} << false << "Гюго Виктора" << "Гюго Виктору ";
        QTest::newRow("ДЕГА") << QStringList{"ДЕГА", "ЭДГАР", ""} << false << "ДЕГА ЭДГАРА" << "ДЕГА ЭДГАРУ ";
        QTest::newRow("Дюма-Золя") << QStringList{"Дюма-Золя", "Анна", ""} << true << "Дюма-Золя Анны" << "Дюма-Золя Анне ";
        // Дума differs from Дюма by one letter and declines like any noun in -а.
        QTest::newRow("Дума declines") << QStringList{"Дума", "Иван", "Петрович"} << false
                                       << "Думы Ивана Петровича" << "Думе Ивану Петровичу";
    }
    void doubleAndIndeclinableNames()
    {
        QFETCH(QStringList, fio);
        QFETCH(bool, female);
        QFETCH(QString, rod);
        QFETCH(QString, dat);
        QCOMPARE(PadegRod(fio[0], fio[1], fio[2], female), rod);
        QCOMPARE(PadegDat(fio[0], fio[1], fio[2], female), dat);
        // The start-up's mend looks at the rows of these names alone.
        QCOMPARE(PadegRulesMoved(fio[0], fio[1], fio[2]), QTest::currentDataTag() != QByteArray("Дума declines"));
    }

    void patronymics_data()
    {
        addPartColumns();
        QTest::newRow("м -ич") << "Олегович" << false << "Олеговича" << "Олеговичу";
        QTest::newRow("м -ьич") << "Ильич" << false << "Ильича" << "Ильичу";
        QTest::newRow("ж -вна") << "Олеговна" << true << "Олеговны" << "Олеговне";
        QTest::newRow("м -евич") << "Сергеевич" << false << "Сергеевича" << "Сергеевичу";
        QTest::newRow("ж -чна") << "Ильинична" << true << "Ильиничны" << "Ильиничне";
        QTest::newRow("ж -инична") << "Кузьминична" << true << "Кузьминичны" << "Кузьминичне";
        // A patronymic made of a name plus оглы or кызы stays unchanged whole.
        QTest::newRow("оглы") << "Ильхам оглы" << false << "Ильхам оглы" << "Ильхам оглы";
        QTest::newRow("кызы") << "Рашид кызы" << true << "Рашид кызы" << "Рашид кызы";
    }
    void patronymics() { checkPart(Patronymic); }

    // No sex is passed here, so PadegRod and PadegDat must settle it from the parts themselves.
    void fullName_data()
    {
        QTest::addColumn<QStringList>("fio");
        QTest::addColumn<QString>("rod");
        QTest::addColumn<QString>("dat");
        // The sex is guessed from the name.
        QTest::newRow("woman") << QStringList{"Смирнова", "Анна", "Олеговна"}
                               << "Смирновой Анны Олеговны" << "Смирновой Анне Олеговне";
        QTest::newRow("man") << QStringList{"Смирнов", "Олег", "Андреевич"}
                             << "Смирнова Олега Андреевича" << "Смирнову Олегу Андреевичу";
        QTest::newRow("Толстой Лев") << QStringList{"Толстой", "Лев", "Николаевич"}
                                     << "Толстого Льва Николаевича" << "Толстому Льву Николаевичу";
        QTest::newRow("Петрова Мария") << QStringList{"Петрова", "Мария", "Сергеевна"}
                                       << "Петровой Марии Сергеевны" << "Петровой Марии Сергеевне";
        // The same surname Кузьмич declines for the man but stays for the woman, whose sex follows
        // from Зоя and Кузьминична.
        QTest::newRow("Кузьмич, man") << QStringList{"Кузьмич", "Пётр", "Фомич"}
                                      << "Кузьмича Петра Фомича" << "Кузьмичу Петру Фомичу";
        QTest::newRow("Кузьмич, woman") << QStringList{"Кузьмич", "Зоя", "Кузьминична"}
                                        << "Кузьмич Зои Кузьминичны" << "Кузьмич Зое Кузьминичне";
        QTest::newRow("double surname") << QStringList{"Смирнова-Лебедева", "Наталья", "Фоминична"}
                                        << "Смирновой-Лебедевой Натальи Фоминичны"
                                        << "Смирновой-Лебедевой Наталье Фоминичне";
        QTest::newRow("indeclinable surname") << QStringList{"Шевченко", "Никита", "Ильич"}
                                              << "Шевченко Никиты Ильича" << "Шевченко Никите Ильичу";
        QTest::newRow("woman, consonant surname") << QStringList{"Ким", "Нинель", "Олеговна"}
                                                  << "Ким Нинели Олеговны" << "Ким Нинели Олеговне";
        QTest::newRow("no patronymic, guessed male") << QStringList{"Толстая", "Зоя", ""}
                                                        << "Толстой Зои" << "Толстой Зое ";
        QTest::newRow("upper case") << QStringList{"СМИРНОВА", "АННА", "ОЛЕГОВНА"}
                                    << "СМИРНОВОЙ АННЫ ОЛЕГОВНЫ" << "СМИРНОВОЙ АННЕ ОЛЕГОВНЕ";
        // Lower-case particles in the surname and patronymic stay, and "ибн Али" is left
        // undeclined.
        QTest::newRow("mixed case") << QStringList{"де Голль", "Шарль", "ибн Али"}
                                    << "де Голля Шарля ибн Али" << "де Голлю Шарлю ибн Али";
        // A given name or patronymic that states the sex outweighs the guess from the surname.
        // (Дюма itself stays undeclined: doubleAndIndeclinableNames.)
        QTest::newRow("Дума Александр") << QStringList{"Дума", "Александр", ""}
                                        << "Думы Александра" << "Думе Александру ";
        // Булат and the -ович patronymic mark a man, yet Окуджава still takes -ы/-е, since -а
        // nouns decline for both sexes.
        QTest::newRow("man, surname in -а, patronymic") << QStringList{"Окуджава", "Булат", "Шалвович"}
                                                        << "Окуджавы Булата Шалвовича" << "Окуджаве Булату Шалвовичу";
        QTest::newRow("Мамедов Ильхам оглы") << QStringList{"Мамедов", "Рашид", "Ильхам оглы"}
                                             << "Мамедова Рашида Ильхам оглы" << "Мамедову Рашиду Ильхам оглы";
        QTest::newRow("Алиева Рашид кызы") << QStringList{"Алиева", "Лейла", "Рашид кызы"}
                                           << "Алиевой Лейлы Рашид кызы" << "Алиевой Лейле Рашид кызы";
        QTest::newRow("woman's name, no patronymic") << QStringList{"Ким", "Анна", ""} << "Ким Анны" << "Ким Анне ";
        QTest::newRow("man's name in -а") << QStringList{"Сорока", "Никита", ""} << "Сороки Никиты" << "Сороке Никите ";
        QTest::newRow("woman's name, consonant") << QStringList{"Кузнец", "Кармен", ""} << "Кузнец Кармен"
                                                 << "Кузнец Кармен ";
        // Саша alone does not fix the sex; the feminine surname Ковалёва does, and both parts
        // decline.
        QTest::newRow("short form, guess fills in") << QStringList{"Ковалёва", "Саша", ""} << "Ковалёвой Саши"
                                                    << "Ковалёвой Саше ";
        // A one-letter given name is kept as written while the other parts decline.
        QTest::newRow("one-letter name") << QStringList{"Смирнов", "Я", "Олегович"}
                                         << "Смирнова Я Олеговича" << "Смирнову Я Олеговичу";
        // An empty surname still leaves its separator in the dative, giving a leading blank; the
        // genitive starts at the name.
        QTest::newRow("no surname") << QStringList{"", "Анна", "Олеговна"} << "Анны Олеговны" << " Анне Олеговне";
        QTest::newRow("blanks") << QStringList{" Смирнов ", "  Олег", "Андреевич  "}
                                << "Смирнова Олега Андреевича" << "Смирнову Олегу Андреевичу";
        // Three empty parts give an empty genitive but two blanks in the dative, the two
        // separators PadegDat always writes.
        QTest::newRow("all empty") << QStringList{"", "", ""} << "" << "  ";
    }
    void fullName()
    {
        QFETCH(QStringList, fio);
        QFETCH(QString, rod);
        QFETCH(QString, dat);
        QCOMPARE(PadegRod(fio[0], fio[1], fio[2]), rod);
        QCOMPARE(PadegDat(fio[0], fio[1], fio[2]), dat);
    }
};

QTEST_GUILESS_MAIN(TestPadeg)
#include "tst_padeg.moc"
