#include "common/campaign.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbcreate.h"
#include "db/sqltypes.h"
#include "declension/padeg.h"
#include "enrolment/entrancetests.h"
#include "enrolment/yearplacement.h"
#include "enrolment/zachlist.h"
#include "platform/messages.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantList>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>

namespace {

const char *MaleSurnames[] = {"Иванов", "Смирнов", "Кузнецов", "Попов", "Васильев", "Петров", "Соколов", "Михайлов",
                              "Новиков", "Фёдоров", "Морозов", "Волков", "Алексеев", "Лебедев", "Семёнов", "Егоров",
                              "Павлов", "Козлов", "Степанов", "Николаев", "Орлов", "Андреев", "Макаров", "Никитин",
                              "Захаров", "Зайцев", "Соловьёв", "Борисов", "Яковлев", "Григорьев", "Романов", "Воробьёв",
                              "Толстой", "Гоголь", "Белый", "Шевченко", "Черных", "Дурново", "Ким", "Пак"};
const char *MaleNames[] = {"Александр", "Дмитрий", "Максим", "Сергей", "Андрей", "Алексей", "Артём", "Илья",
                           "Кирилл", "Михаил", "Никита", "Матвей", "Роман", "Егор", "Арсений", "Иван",
                           "Денис", "Евгений", "Даниил", "Тимофей", "Владислав", "Игорь", "Павел", "Лев", "Пётр"};
const char *FemaleNames[] = {"Анастасия", "Мария", "Анна", "Виктория", "Екатерина", "Наталья", "Марина", "Полина",
                             "София", "Дарья", "Алиса", "Ксения", "Александра", "Елена", "Ольга", "Татьяна",
                             "Юлия", "Вероника", "Арина", "Елизавета", "Софья", "Зоя", "Любовь", "Нинель", "Валерия"};
const char *Fathers[] = {"Александров", "Дмитриев", "Сергеев", "Андреев", "Алексеев", "Михайлов", "Иванов",
                         "Петров", "Николаев", "Владимиров", "Викторов", "Юрьев", "Павлов", "Олегов", "Игорев"};
const char *Cities[] = {"г. Москва", "г. Казань", "г. Самара", "г. Пермь", "г. Уфа", "г. Тверь", "г. Омск", "г. Томск"};
const char *Streets[] = {"ул. Ленина", "ул. Мира", "пр. Победы", "ул. Гагарина", "ул. Садовая", "ул. Школьная"};

// A woman's form of a surname: Иванов gives Иванова, Толстой and Белый give Толстая and
// Белая; Гоголь, Шевченко, Черных, Ким stay as they are.
QString feminine(const QString &surname)
{
    for (const char *end : {"ов", "ев", "ёв", "ин", "ын"})
        if (surname.endsWith(QString::fromUtf8(end)))
            return surname + QStringLiteral("а");
    for (const char *end : {"ой", "ый", "ий"})
        if (surname.endsWith(QString::fromUtf8(end)))
            return surname.left(surname.size() - 2) + QStringLiteral("ая");
    return surname;
}

// Answers the enrolment's questions as a clerk who keeps the recommended list whole (whoever
// the check would take off stays on it, not enrolled) and enrols, without a word on stderr.
class KeepAndEnrol final : public MessageSink
{
public:
    MsgAnswer show(MsgIcon, const QString &, MsgButtons buttons, MsgAnswer preset) override
    {
        switch (buttons) {
        // A removal is declined; a list not built yet does not stop him.
        case MsgButtons::OkCancel: return preset == MsgAnswer::Cancel ? MsgAnswer::Ok : MsgAnswer::Cancel;
        case MsgButtons::Ok: return MsgAnswer::Ok;
        default: return MsgAnswer::Yes;
        }
    }
};

template <size_t N>
const char *pick(const char *const (&a)[N], std::mt19937 &rng)
{
    return a[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// Inserts rows through SQLite's own interface: the campaign's millions of rows are written
// in a fraction of the time bound values through the driver would take.
class Inserter
{
public:
    Inserter(QSqlDatabase db, const QString &table, const QStringList &fields, qint64 *rows)
        : m_db(SqliteHandle(db))
        , m_rows(rows)
    {
        QStringList cols, marks;
        for (const auto &f : fields) {
            cols << QuoteIdent(f);
            marks << QStringLiteral("?");
        }
        m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(QuoteIdent(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                    .toUtf8();
        if (!m_db || sqlite3_prepare_v2(m_db, m_sql.constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
            qFatal("cannot prepare %s", m_sql.constData());
    }
    ~Inserter() { sqlite3_finalize(m_stmt); }
    Inserter(const Inserter &) = delete;
    Inserter &operator=(const Inserter &) = delete;

    qint64 add(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            if (v.isNull())
                sqlite3_bind_null(m_stmt, i + 1);
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::QString) {
                const QString text = v.toString();
                sqlite3_bind_text16(m_stmt, i + 1, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
            } else
                sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
        }
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            qFatal("insert failed: %s: %s", m_sql.constData(), sqlite3_errmsg(m_db));
        sqlite3_reset(m_stmt);
        ++*m_rows;
        return sqlite3_last_insert_rowid(m_db);
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QByteArray m_sql;
    qint64 *m_rows;
};

QString padded(qint64 n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

// A direction of the campaign: its faculty, its profiles (half of them have none) and the
// disciplines of its entrance tests in their order.
struct Direction
{
    qint64 id = 0;
    int faculty = 0;
    std::vector<qint64> profiles;
    std::vector<int> tests;
    bool partTime = false; // a part-time form besides the full-time one
    bool target = false;   // places for target training besides the budget and paid ones

    // The profiles an application, a line of the plan or an order can name; a direction
    // without profiles has one, named by no profile.
    int profileCount() const { return std::max(1, int(profiles.size())); }
    QVariant profile(int slot) const { return profiles.empty() ? QVariant() : QVariant(profiles[size_t(slot)]); }
    std::vector<int> forms() const { return partTime ? std::vector<int>{2, 1} : std::vector<int>{2}; }
    std::vector<int> financing() const { return target ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 2}; }
};

// One application: a direction (index), its profile (index, 0 without profiles), form of
// study and kind of financing.
struct Application
{
    int dir = 0;
    int prof = 0;
    int fo = 0;
    int budget = 0;
};

// What decides an applicant's place in the lists, kept to size the plan by.
struct Candidate
{
    bool original = false;
    bool exempt = false; // a benefit whose ground enrols without tests
    int priority = 0;    // the benefit's place in the enrolment
    std::vector<Application> apps;
    std::vector<std::pair<int, int>> results; // discipline, best points (certificates and exams)

    int points(int predm) const
    {
        int best = -1;
        for (const auto &[p, pts] : results)
            if (p == predm)
                best = std::max(best, pts);
        return best;
    }
};

// The competitions of the plan: direction, profile, form of study (1 part-time, 2 full-time)
// and kind of financing (1 to 3).
int competition(const Application &a) { return ((a.dir * 2 + a.prof) * 2 + (a.fo - 1)) * 3 + (a.budget - 1); }

} // namespace

bool GenerateCampaign(const QString &path, const CampaignSize &size, CampaignStats *stats)
{
    QElapsedTimer timer;
    timer.start();
    if (QFileInfo::exists(path) || !DbMakeNew(path))
        return false;
    const QString conn = QStringLiteral("campaign.generate");
    qint64 rows = 0;
    {
        auto opened = OpenConnection(conn, path, false, nullptr);
        if (!opened)
            return false;
        QSqlDatabase db = *opened;
        Exec(db, QStringLiteral("PRAGMA synchronous=OFF"));
        Exec(db, QStringLiteral("PRAGMA cache_size=-524288")); // the whole file in memory as it grows
        Exec(db, QStringLiteral("BEGIN"));
        std::mt19937 rng(size.seed);
        auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
        auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        // State-exam and entrance-exam points: most pass the minimums, a few score full marks.
        auto score = [&](double mean, double spread) {
            return std::clamp(int(std::lround(std::normal_distribution<double>(mean, spread)(rng))), 20, 100);
        };
        const int year = 2026;

        // The seed names two disciplines "Иностранный язык"; an office tells them apart.
        Exec(db, QStringLiteral("UPDATE Predm SET Naim = 'Собеседование по иностранному языку' WHERE ID = 4"));
        std::map<int, int> minimum; // discipline -> its minimum points
        std::vector<int> graded;    // disciplines a state exam certifies, besides mathematics and Russian
        {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT ID, IFNULL(min, 0), IFNULL(zachet, 0) FROM Predm ORDER BY ID"));
            while (q.next()) {
                const int id = q.value(0).toInt();
                minimum[id] = q.value(1).toInt();
                if (q.value(2).toInt() == 0 && id != 1 && id != 2)
                    graded.push_back(id);
            }
        }
        std::set<int> examFree;        // benefits whose ground enrols without tests
        std::map<int, int> enrolPlace; // benefit -> its place in the enrolment
        {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT v.ID, g.withoutExam, g.sort, v.sort FROM Priv v JOIN ZachGr g ON g.ID = v.idZachGr"));
            while (q.next()) {
                if (q.value(1).toInt() != 0)
                    examFree.insert(q.value(0).toInt());
                enrolPlace[q.value(0).toInt()] = EnrolPriority(q.value(2), q.value(3));
            }
        }

        // Reference books of an institution the size of its campaign: a faculty of six
        // directions per thousand applicants, two to ten of them.
        Inserter fac(db, QStringLiteral("Fac"), {"Naim", "Code", "Sokr"}, &rows);
        Inserter spec(db, QStringLiteral("Spec"), {"Naim", "Code", "Sokr", "idFac", "idCource"}, &rows);
        Inserter prof(db, QStringLiteral("Profile"), {"idSpec", "Naim", "Sokr"}, &rows);
        Inserter colm(db, QStringLiteral("Colm"), {"idSpec", "idFO", "idBudget", "idStep", "cmest", "idProf", "dateColm"}, &rows);
        Inserter sppr(db, QStringLiteral("SpPr"), {"idSpec", "idPredm", "idprof", "idstep", "year", "minb", "sort"}, &rows);
        Inserter prepod(db, QStringLiteral("Prepod"), {"Fam", "Name", "Otch"}, &rows);
        const int faculties = std::clamp((size.applicants + 999) / 1000, 2, 10), specsPerFac = 6;
        std::vector<Direction> dirs;
        std::vector<qint64> facIds;
        for (int f = 1; f <= faculties; ++f) {
            facIds.push_back(fac.add({QStringLiteral("Факультет %1").arg(f), QString::number(f), QStringLiteral("Ф%1").arg(f)}));
            for (int s = 1; s <= specsPerFac; ++s) {
                Direction d;
                d.faculty = f - 1;
                d.id = spec.add({QStringLiteral("Направление %1.%2").arg(f).arg(s),
                                 QStringLiteral("%1.03.%2").arg(padded(f, 2), padded(s, 2)),
                                 QStringLiteral("Н%1.%2").arg(f).arg(s), facIds.back(), 1});
                // Every other direction has two profiles.
                for (int p = 1; p <= 2 && s % 2 == 1; ++p)
                    d.profiles.push_back(prof.add({d.id, QStringLiteral("Профиль %1 направления %2.%3").arg(p).arg(f).arg(s),
                                                   QStringLiteral("П%1").arg(p)}));
                // The tests are set per profile, as the applications and the plan are.
                d.tests = {2, 1, graded[size_t(between(0, int(graded.size()) - 1))]};
                d.partTime = chance(0.4);
                d.target = chance(0.4);
                for (int p = 0; p < d.profileCount(); ++p) {
                    int order = 0;
                    for (int predm : d.tests)
                        sppr.add({d.id, predm, d.profile(p), 1, year, QVariant(), ++order});
                }
                dirs.push_back(d);
            }
        }
        // A popular direction without profiles: every fifth applicant applies to it (10,000
        // in the full campaign), with entrance tests in mathematics and Russian and an order
        // whose list is still to be built.
        const int popular = int(dirs.size());
        {
            Direction d;
            d.id = spec.add({QStringLiteral("Бизнес-информатика"), QStringLiteral("38.03.05"), QStringLiteral("БИ"), facIds[0], 1});
            d.tests = {1, 2};
            d.target = true;
            int order = 0;
            for (int predm : d.tests)
                sppr.add({d.id, predm, QVariant(), 1, year, QVariant(), ++order});
            dirs.push_back(d);
        }
        for (int i = 0; i < 40; ++i)
            prepod.add({QString::fromUtf8(pick(MaleSurnames, rng)), QString::fromUtf8(pick(MaleNames, rng)),
                        QString::fromUtf8(pick(Fathers, rng)) + QStringLiteral("ич")});

        // Applicants with their detail rows.
        Inserter abit(db, QStringLiteral("Abit"),
                      {"RegN", "dReg", "Fam", "Name", "Otch", "dBirth", "mBirth", "Gr", "AdrReg", "Adr", "Tel", "idBZ",
                       "yearBZ", "SrBall", "Obch", "cel", "Zach", "PodgKurs", "idPriv", "nExlist", "perv", "oznorig",
                       "oznlic", "obr", "pol", "email", "national"},
                      &rows);
        Inserter prior(db, QStringLiteral("PriorSpec"), {"Sort", "idSpec", "idAb", "idBudget", "idFO", "idStep", "idProf"}, &rows);
        Inserter sddoc(db, QStringLiteral("SdDoc"), {"idAb", "idDoc", "sDoc", "nDoc", "cDoc", "dDoc", "kemvid", "Copy", "Vidan"}, &rows);
        Inserter svid(db, QStringLiteral("Svid"), {"num", "seria", "date", "copy", "vidan", "point", "zpoint", "idPredm", "idAb", "idTip"}, &rows);
        Inserter yaz(db, QStringLiteral("YazAb"), {"idAb", "idInYaz"}, &rows);
        Inserter padeg(db, QStringLiteral("PADEG"),
                       {"FamAIm", "ImAIm", "OtchAIm", "FamARod", "ImARod", "OtchARod", "FamADat", "ImADat", "OtchADat", "idab"}, &rows);
        // Declined names as the program declines them; the names repeat, so each is made once.
        QHash<QString, QStringList> declined;
        auto decline = [&](const QString &fam, const QString &name, const QString &otch, bool female) {
            const QString key = fam + QLatin1Char('|') + name + QLatin1Char('|') + otch + QLatin1Char(female ? 'f' : 'm');
            auto it = declined.find(key);
            if (it == declined.end()) {
                const PadegParts rod = PadegDecline(fam, name, otch, PadegCase::Genitive, female);
                const PadegParts dat = PadegDecline(fam, name, otch, PadegCase::Dative, female);
                it = declined.insert(key, {rod.surname, rod.name, rod.patronymic, dat.surname, dat.name, dat.patronymic});
            }
            return *it;
        };
        std::vector<qint64> abitIds;
        std::vector<Candidate> people;
        abitIds.reserve(size.applicants);
        people.reserve(size.applicants);
        const int regular = popular; // directions 0 .. popular-1
        for (int i = 1; i <= size.applicants; ++i) {
            const bool female = chance(0.55);
            QString fam = QString::fromUtf8(pick(MaleSurnames, rng));
            if (female)
                fam = feminine(fam);
            const QString name = QString::fromUtf8(female ? pick(FemaleNames, rng) : pick(MaleNames, rng));
            const QString otch = QString::fromUtf8(pick(Fathers, rng)) + (female ? QStringLiteral("на") : QStringLiteral("ич"));
            const QDate reg = QDate(year, 6, 20).addDays(between(0, 40));
            const QString city = QString::fromUtf8(pick(Cities, rng));
            const QString registered = QStringLiteral("%1, %2, д. %3").arg(city, QString::fromUtf8(pick(Streets, rng))).arg(between(1, 120));
            // Most live where they are registered; others rent a room in the university's town.
            const QString actual = chance(0.6) ? registered
                                               : QStringLiteral("г. Тверь, %1, д. %2, кв. %3")
                                                     .arg(QString::fromUtf8(pick(Streets, rng)))
                                                     .arg(between(1, 120))
                                                     .arg(between(1, 200));
            const int benefit = chance(0.97) ? 12 : between(1, 18);
            qint64 id = abit.add({padded(i, 5), DbDateValue(reg), fam, name, otch,
                                  // 17 to 25 years old on the day of registration, most of
                                  // them school leavers of 17 or 18
                                  DbDateValue(chance(0.7) ? QDate(year - 19, 7, 1).addDays(between(0, 2 * 365 - 45))
                                                          : QDate(year - 25, 8, 1).addDays(between(0, 6 * 365))),
                                  QString::fromUtf8(pick(Cities, rng)), QStringLiteral("Российская Федерация"), registered, actual,
                                  QStringLiteral("+7 9%1").arg(padded(between(0, 999999999), 9)),
                                  chance(0.85) ? 1 : 2, year - (chance(0.8) ? 0 : 1), 3.0 + between(0, 200) / 100.0,
                                  chance(0.3) ? 1 : 0, chance(0.05) ? 1 : 0, 0, 0, benefit,
                                  padded(i, 5), 1, 1, 1, 1, female ? 1 : 0,
                                  QStringLiteral("abit%1@example.ru").arg(i), QStringLiteral("русский")});
            abitIds.push_back(id);
            Candidate c;
            c.exempt = examFree.count(benefit) > 0;
            c.priority = enrolPlace.count(benefit) ? enrolPlace[benefit] : EnrolPriority(0, 0);

            // Up to as many directions as the card allows, never one twice; the later ones
            // mostly with the tests of the first, as applicants choose them. Every fifth
            // applies to the popular direction too, at a priority of his own.
            const bool toPopular = (i - 1) % 5 == 0;
            const int others = toPopular ? between(0, ApplicationsAllowed - 1) : between(1, ApplicationsAllowed);
            std::vector<int> chosen;
            while (int(chosen.size()) < others) {
                int d = between(0, regular - 1);
                if (!chosen.empty() && chance(0.6)) {
                    std::vector<int> alike;
                    for (int k = 0; k < regular; ++k)
                        if (dirs[size_t(k)].tests == dirs[size_t(chosen.front())].tests)
                            alike.push_back(k);
                    d = alike[size_t(between(0, int(alike.size()) - 1))];
                }
                if (std::find(chosen.begin(), chosen.end(), d) == chosen.end())
                    chosen.push_back(d);
            }
            if (toPopular)
                chosen.insert(chosen.begin() + between(0, int(chosen.size())), popular);
            int priority = 0;
            for (int d : chosen) {
                Application a;
                a.dir = d;
                const Direction &dir = dirs[size_t(d)];
                a.budget = chance(0.7) ? 1 : (dir.target && chance(0.2) ? 3 : 2);
                a.fo = dir.partTime && chance(0.25) ? 1 : 2;
                a.prof = between(0, dir.profileCount() - 1);
                prior.add({++priority, dir.id, id, a.budget, a.fo, 1, dir.profile(a.prof)});
                c.apps.push_back(a);
            }
            sddoc.add({id, 5, padded(between(1000, 9999), 4), padded(between(0, 999999), 6), 1,
                       DbDateValue(QDate(year - 3, 1, 1).addDays(between(0, 900))), QStringLiteral("ОУФМС России"), 1, 0});
            c.original = !chance(0.4);
            sddoc.add({id, 2, QVariant(), padded(between(0, 99999999), 8), 1, DbDateValue(QDate(year, 6, 25)),
                       QStringLiteral("МБОУ СОШ № %1").arg(between(1, 200)), c.original ? 0 : 1, 0});
            sddoc.add({id, 4, QVariant(), QVariant(), 6, QVariant(), QVariant(), 0, 0});
            if (chance(0.7))
                sddoc.add({id, 3, QVariant(), QVariant(), 1, QVariant(), QVariant(), 0, 0});
            // The state exams of the directions' tests, one certificate per discipline; a
            // few come without one and sit the institution's own examination instead.
            std::vector<int> certified;
            for (int d : chosen)
                for (int predm : dirs[size_t(d)].tests)
                    if (std::find(certified.begin(), certified.end(), predm) == certified.end())
                        certified.push_back(predm);
            for (int predm : certified) {
                if (chance(0.05))
                    continue;
                const int pts = score(predm == 2 ? 70 : 64, 14);
                svid.add({padded(between(0, 999999999), 9), QVariant(), DbDateValue(QDate(year, 6, 15)), 1, 0, pts, pts,
                          predm, id, 1});
                c.results.push_back({predm, pts});
            }
            yaz.add({id, between(1, 4)});
            const QStringList d = decline(fam, name, otch, female);
            padeg.add({fam, name, otch, d[0], d[1], d[2], d[3], d[4], d[5], id});
            people.push_back(std::move(c));
        }

        // Exam sheets: who has no certificate for a test of his directions sits it, in a
        // sheet of its discipline at the faculty of his first such direction, once.
        Inserter vedom(db, QStringLiteral("Vedom"), {"nVedom", "dVedom", "tBegin", "tEnd", "idBZ", "idStatus", "idPredm", "idTip", "idOC"}, &rows);
        Inserter exam(db, QStringLiteral("Exam"), {"Ocenka", "zpoint", "idVedom", "idAb"}, &rows);
        Inserter prv(db, QStringLiteral("PrV"), {"idVedom", "idPrepod"}, &rows);
        Inserter prnapr(db, QStringLiteral("PRNAPR"), {"idVedom", "idSpec"}, &rows);
        std::map<std::pair<int, int>, std::vector<int>> sitters; // (discipline, faculty) -> applicants
        for (size_t k = 0; k < people.size(); ++k) {
            Candidate &c = people[k];
            std::vector<int> sat;
            for (const Application &a : c.apps)
                for (int predm : dirs[size_t(a.dir)].tests)
                    if (c.points(predm) < 0 && std::find(sat.begin(), sat.end(), predm) == sat.end()) {
                        sat.push_back(predm);
                        if (chance(0.85))
                            sitters[{predm, dirs[size_t(a.dir)].faculty}].push_back(int(k));
                    }
        }
        int sheetNo = 0;
        const int perSheet = 25;
        for (const auto &[group, who] : sitters) {
            const auto &[predm, faculty] = group;
            for (size_t from = 0; from < who.size(); from += perSheet) {
                const size_t to = std::min(who.size(), from + perSheet);
                const qint64 vid = vedom.add({QString::number(++sheetNo), DbDateValue(QDate(year, 7, 10).addDays(sheetNo % 15)),
                                              DbTimeValue(QTime(9, 0)), DbTimeValue(QTime(13, 0)), 1, 2, predm, 4, 2});
                const int first = between(1, 40), second = between(1, 39);
                prv.add({vid, first});
                prv.add({vid, second < first ? second : second + 1});
                std::set<qint64> directions; // the sheet's directions: those its applicants sit it for
                for (size_t k = from; k < to; ++k)
                    for (const Application &a : people[size_t(who[k])].apps) {
                        const Direction &d = dirs[size_t(a.dir)];
                        if (d.faculty == faculty && std::find(d.tests.begin(), d.tests.end(), predm) != d.tests.end())
                            directions.insert(d.id);
                    }
                for (qint64 sid : directions)
                    prnapr.add({vid, sid});
                for (size_t k = from; k < to; ++k) {
                    const int pts = score(58, 16);
                    exam.add({QString::number(pts), pts, vid, abitIds[size_t(who[k])]});
                    people[size_t(who[k])].results.push_back({predm, pts});
                }
            }
        }

        // The plan, sized to the applicants. The orders are enrolled one after another, full-time
        // first, each taking whoever is not enrolled yet, holds the original and passed every
        // test, best first; so each competition's places are those it could enrol when its
        // order comes over its competition: most are over-subscribed, some short of applicants.
        const int competitions = competition({int(dirs.size()), 0, 1, 1});
        std::vector<std::vector<int>> applying(static_cast<size_t>(competitions));
        for (size_t k = 0; k < people.size(); ++k)
            for (const Application &a : people[k].apps)
                applying[size_t(competition(a))].push_back(int(k));
        std::vector<int> plan(size_t(competitions), 0);
        std::vector<char> taken(people.size(), 0);
        auto sizeOrder = [&](int d, int p, int fo) {
            const auto &tests = dirs[size_t(d)].tests;
            for (int budget : dirs[size_t(d)].financing()) {
                struct Ranked
                {
                    int priority, total, k;
                };
                std::vector<Ranked> list;
                for (int k : applying[size_t(competition({d, p, fo, budget}))]) {
                    const Candidate &c = people[size_t(k)];
                    if (taken[size_t(k)] || !c.original)
                        continue;
                    int total = 0;
                    bool passed = true;
                    for (int predm : tests) {
                        const int pts = c.points(predm);
                        passed = passed && pts >= minimum[predm];
                        total += std::max(0, pts);
                    }
                    if (passed || c.exempt)
                        list.push_back({c.priority, total, k});
                }
                std::sort(list.begin(), list.end(), [](const Ranked &x, const Ranked &y) {
                    return x.priority != y.priority ? x.priority < y.priority : x.total != y.total ? x.total > y.total : x.k < y.k;
                });
                const int could = int(list.size());
                const int places = chance(0.85) ? std::max(1, int(std::lround(could / (between(13, 30) / 10.0))))
                                               : could + between(1, 3);
                plan[size_t(competition({d, p, fo, budget}))] = places;
                for (int i = 0; i < std::min(places, could); ++i)
                    taken[size_t(list[size_t(i)].k)] = 1;
            }
        };
        for (int fo : {2, 1})
            for (int d = 0; d < regular; ++d)
                if (fo == 2 || dirs[size_t(d)].partTime)
                    for (int p = 0; p < dirs[size_t(d)].profileCount(); ++p)
                        sizeOrder(d, p, fo);
        sizeOrder(popular, 0, 2);
        for (int d = 0; d < int(dirs.size()); ++d) {
            const Direction &dir = dirs[size_t(d)];
            for (int p = 0; p < dir.profileCount(); ++p)
                for (int fo : dir.forms())
                    for (int budget : dir.financing())
                        colm.add({dir.id, fo, budget, 1, plan[size_t(competition({d, p, fo, budget}))],
                                  dir.profile(p),
                                  DbDateValue(QDate(year, 7, 30))});
        }

        // Enrolment orders: one per direction, profile and form of study, full-time first;
        // their lists are built, checked and enrolled by the program once the file is written.
        Inserter przach(db, QStringLiteral("PrZach"), {"prikaz", "dZach", "idFO", "idStep", "idSpec", "idProf"}, &rows);
        std::vector<qint64> orderIds;
        int orderNo = 0;
        for (int fo : {2, 1})
            for (int d = 0; d < regular; ++d)
                for (int p = 0; p < dirs[size_t(d)].profileCount() && (fo == 2 || dirs[size_t(d)].partTime); ++p)
                    orderIds.push_back(przach.add({QString::number(++orderNo), DbDateValue(QDate(year, 8, fo == 2 ? 3 : 25)), fo, 1,
                                                   dirs[size_t(d)].id, dirs[size_t(d)].profile(p)}));
        przach.add({QString::number(++orderNo), DbDateValue(QDate(year, 8, 3)), 2, 1, dirs[size_t(popular)].id, QVariant()});

        // The institution as an office fills it in: details, the rector and the secretary.
        {
            const PadegParts rector = PadegDecline(QStringLiteral("Петров"), QStringLiteral("Иван"),
                                                   QStringLiteral("Сергеевич"), PadegCase::Dative, false);
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "UPDATE Setting SET Name = ?, Sokr = ?, Adr = ?, Rukov = ?, Otvet = ?, Zam = ?, RegN = ?, nLic = ?,"
                " sLic = ?, dLic = ?, dEndLic = ?, INN = ?, Tel = ?, site = ?, FamIm = ?, ImIm = ?, OthIm = ?,"
                " FamDat = ?, ImDat = ?, OthDat = ?, FamOtvet = ?, ImOtvet = ?, OthOtvet = ?"));
            for (const QVariant &v : QVariantList{
                     QStringLiteral("Федеральное государственное бюджетное образовательное учреждение высшего"
                                    " образования \"Тверской государственный университет\""),
                     QStringLiteral("ТвГУ"), QStringLiteral("170100, г. Тверь, ул. Желябова, д. 33"),
                     QStringLiteral("Петров И.С."), QStringLiteral("Сидорова А.И."), QStringLiteral("Орлов О.О."),
                     QStringLiteral("1026900578606"), QStringLiteral("2298"), QStringLiteral("90Л01"),
                     DbDateValue(QDate(year - 4, 7, 25)), DbDateValue(QDate(year + 6, 7, 25)),
                     QStringLiteral("6903003987"), QStringLiteral("(4822) 34-24-52"), QStringLiteral("tversu.ru"),
                     QStringLiteral("Петров"), QStringLiteral("Иван"), QStringLiteral("Сергеевич"), rector.surname,
                     rector.name, rector.patronymic, QStringLiteral("Сидорова"), QStringLiteral("Анна"),
                     QStringLiteral("Ильинична")})
                q.addBindValue(v);
            q.exec();
        }
        if (!Exec(db, QStringLiteral("COMMIT")))
            return false;
        if (!EnrolCampaignOrders(db, orderIds, year))
            return false;
        rows += RowCount(db, QStringLiteral("SpZach")) + RowCount(db, QStringLiteral("SPZACHBALLS"));
        AbitZachSync(db);
    }
    CloseConnection(conn);
    if (stats) {
        stats->rows = rows;
        stats->seconds = timer.elapsed() / 1000.0;
    }
    return true;
}

bool EnrolCampaignOrder(QSqlDatabase db, qint64 orderId, bool build)
{
    KeepAndEnrol clerk;
    MessageSink *sink = CurrentMessageSink();
    SetMessageSink(&clerk);
    const bool enrolled = (!build || ZachListFill(db, orderId, ZachMode::Exams).outcome == FillResult::Built)
                          && ZachListEnrol(db, orderId, ZachMode::Exams).outcome == EnrolResult::Enrolled;
    SetMessageSink(sink);
    return enrolled;
}

bool EnrolCampaignOrders(QSqlDatabase db, const std::vector<qint64> &orders, int year)
{
    KeepAndEnrol clerk;
    MessageSink *sink = CurrentMessageSink();
    SetMessageSink(&clerk);
    for (qint64 order : orders)
        ZachListFill(db, order, ZachMode::Exams);
    SetMessageSink(sink);
    // What enrolling them one after another comes to, whatever the sequence: the rows the
    // placement of the year puts in them, marked at once.
    const YearPlacement placement = ReadYearPlacement(db, year, ZachMode::Exams);
    if (!placement.ok)
        return false;
    std::vector<qint64> rows, applicants;
    for (const auto &[id, r] : placement.rows)
        if (r.placed == Placed::Placed) {
            rows.push_back(id);
            applicants.push_back(r.applicant);
        }
    return Exec(db, QStringLiteral("UPDATE SpZach SET Abzach=1 WHERE ID") + InIdArray(), {IdArray(rows)})
        && Exec(db, QStringLiteral("UPDATE Abit SET Zach=1 WHERE ID") + InIdArray(), {IdArray(applicants)});
}

QString CampaignFile(int applicants)
{
    const QString dir = QStringLiteral(ABITORIUM_BENCH_CAMPAIGNS);
    QDir().mkpath(dir);
    // The name changes with what the generator writes, so that a cached file of an older
    // generator is never taken for the present one.
    const QString path = QDir(dir).filePath(QStringLiteral("campaign-%1-r10.db").arg(applicants));
    if (!QFileInfo::exists(path))
        GenerateCampaign(path, CampaignSize{applicants, 20260701});
    return path;
}

QString AnnouncedCampaign(int applicants)
{
    const QString source = CampaignFile(applicants);
    std::printf("campaign file: %s (%.1f MB, %d applicants)\n", qPrintable(source), QFileInfo(source).size() / 1e6, applicants);
    return source;
}

CampaignCopies CopyCampaign(const QString &source, const QTemporaryDir &dir)
{
    const CampaignCopies copies{dir.filePath(QStringLiteral("raw.db")), dir.filePath(QStringLiteral("vuz.db"))};
    QFile::copy(source, copies.raw);
    QFile::copy(source, copies.work);
    return copies;
}

bool OpenWorkingCopy(const QString &path)
{
    DbError error;
    if (DbOpenWorking(path, &error))
        return true;
    std::fprintf(stderr, "cannot open the working file: %s\n", qPrintable(error.description));
    return false;
}

std::vector<int> BenchSizes(int argc, char *argv[], int first)
{
    std::vector<int> sizes;
    for (int i = first; i < argc; ++i)
        if (const int n = QString::fromLocal8Bit(argv[i]).toInt(); n > 0)
            sizes.push_back(n);
    if (sizes.empty())
        sizes = {10000, 50000, 200000};
    return sizes;
}
