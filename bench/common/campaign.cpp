#include "common/campaign.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbcreate.h"
#include "db/sqltypes.h"
#include "declension/padeg.h"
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

#include <cstdio>
#include <random>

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
    MsgAnswer show(MsgIcon, const QString &, MsgButtons buttons, MsgAnswer) override
    {
        switch (buttons) {
        case MsgButtons::OkCancel: return MsgAnswer::Cancel;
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

class Inserter
{
public:
    Inserter(QSqlDatabase db, const QString &table, const QStringList &fields, qint64 *rows)
        : m_q(db)
        , m_rows(rows)
    {
        QStringList cols, marks;
        for (const auto &f : fields) {
            cols << QuoteIdent(f);
            marks << QStringLiteral("?");
        }
        m_q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(QuoteIdent(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    }
    qint64 add(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_q.bindValue(i, values[i]);
        if (!m_q.exec())
            qFatal("insert failed: %s", qPrintable(m_q.lastQuery()));
        ++*m_rows;
        return m_q.lastInsertId().toLongLong();
    }

private:
    QSqlQuery m_q;
    qint64 *m_rows;
};

QString padded(qint64 n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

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
        Exec(db, QStringLiteral("BEGIN"));
        std::mt19937 rng(size.seed);
        auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
        auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const int year = 2026;

        // Reference books of a mid-sized institution.
        Inserter fac(db, QStringLiteral("Fac"), {"Naim", "Code", "Sokr"}, &rows);
        Inserter spec(db, QStringLiteral("Spec"), {"Naim", "Code", "Sokr", "idFac", "idCource"}, &rows);
        Inserter prof(db, QStringLiteral("Profile"), {"idSpec", "Naim", "Sokr"}, &rows);
        Inserter colm(db, QStringLiteral("Colm"), {"idSpec", "idFO", "idBudget", "idStep", "cmest", "idProf", "dateColm"}, &rows);
        Inserter sppr(db, QStringLiteral("SpPr"), {"idSpec", "idPredm", "idprof", "idstep", "year", "minb", "sort"}, &rows);
        Inserter prepod(db, QStringLiteral("Prepod"), {"Fam", "Name", "Otch"}, &rows);
        // The seed names two disciplines "Иностранный язык"; an office tells them apart.
        Exec(db, QStringLiteral("UPDATE Predm SET Naim = 'Собеседование по иностранному языку' WHERE ID = 4"));
        const int faculties = 10, specsPerFac = 6;
        std::vector<qint64> specIds, profIds;
        std::vector<std::vector<qint64>> profOfSpec;
        std::vector<int> thirdTest; // per direction: the discipline of its third test
        for (int f = 1; f <= faculties; ++f) {
            qint64 facId = fac.add({QStringLiteral("Факультет %1").arg(f), QString::number(f), QStringLiteral("Ф%1").arg(f)});
            for (int s = 1; s <= specsPerFac; ++s) {
                qint64 sid = spec.add({QStringLiteral("Направление %1.%2").arg(f).arg(s),
                                       QStringLiteral("%1.03.%2").arg(padded(f, 2), padded(s, 2)),
                                       QStringLiteral("Н%1.%2").arg(f).arg(s), facId, 1});
                specIds.push_back(sid);
                std::vector<qint64> ps;
                for (int p = 1; p <= 2; ++p) {
                    qint64 pid = prof.add({sid, QStringLiteral("Профиль %1 направления %2.%3").arg(p).arg(f).arg(s),
                                           QStringLiteral("П%1").arg(p)});
                    ps.push_back(pid);
                    profIds.push_back(pid);
                    for (int fo : {1, 2})
                        for (int budget : {1, 2, 3})
                            colm.add({sid, fo, budget, 1, budget == 3 ? between(2, 5) : between(15, 60), pid,
                                      DbDateValue(QDate(year, 7, 30))});
                }
                profOfSpec.push_back(ps);
                // The tests are set per profile, as the applications and the plan are.
                thirdTest.push_back(between(3, 10));
                for (qint64 pid : ps) {
                    int order = 0;
                    for (int predm : {2, 1, thirdTest.back()})
                        sppr.add({sid, predm, pid, 1, year, QVariant(), ++order});
                }
            }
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
        std::vector<qint64> firstSpec;
        abitIds.reserve(size.applicants);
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
            qint64 id = abit.add({padded(i, 5), DbDateValue(reg), fam, name, otch,
                                  // 17 to 25 years old on the day of registration, most of
                                  // them school leavers of 17 or 18
                                  DbDateValue(chance(0.7) ? QDate(year - 19, 7, 1).addDays(between(0, 2 * 365 - 45))
                                                          : QDate(year - 25, 8, 1).addDays(between(0, 6 * 365))),
                                  QString::fromUtf8(pick(Cities, rng)), QStringLiteral("Российская Федерация"), registered, actual,
                                  QStringLiteral("+7 9%1").arg(padded(between(0, 999999999), 9)),
                                  chance(0.85) ? 1 : 2, year - (chance(0.8) ? 0 : 1), 3.0 + between(0, 200) / 100.0,
                                  chance(0.3) ? 1 : 0, chance(0.05) ? 1 : 0, 0, 0, chance(0.97) ? 12 : between(1, 18),
                                  padded(i, 5), 1, 1, 1, 1, female ? 1 : 0,
                                  QStringLiteral("abit%1@example.ru").arg(i), QStringLiteral("русский")});
            abitIds.push_back(id);
            const int apps = between(1, 5);
            for (int a = 1; a <= apps; ++a) {
                int s = between(0, int(specIds.size()) - 1);
                if (a == 1)
                    firstSpec.push_back(s);
                prior.add({a, specIds[s], id, chance(0.7) ? 1 : (chance(0.8) ? 2 : 3), chance(0.8) ? 2 : 1, 1,
                           profOfSpec[s][between(0, 1)]});
            }
            sddoc.add({id, 5, padded(between(1000, 9999), 4), padded(between(0, 999999), 6), 1,
                       DbDateValue(QDate(year - 3, 1, 1).addDays(between(0, 900))), QStringLiteral("ОУФМС России"), 1, 0});
            sddoc.add({id, 2, QVariant(), padded(between(0, 99999999), 8), 1, DbDateValue(QDate(year, 6, 25)),
                       QStringLiteral("МБОУ СОШ № %1").arg(between(1, 200)), chance(0.4) ? 1 : 0, 0});
            sddoc.add({id, 4, QVariant(), QVariant(), 6, QVariant(), QVariant(), 0, 0});
            if (chance(0.7))
                sddoc.add({id, 3, QVariant(), QVariant(), 1, QVariant(), QVariant(), 0, 0});
            // Most bring the certificates their first direction's tests ask for.
            const int third = chance(0.85) ? thirdTest[size_t(firstSpec.back())] : between(3, 10);
            for (int predm : {2, 1, third}) {
                double pts = between(30, 100);
                svid.add({padded(between(0, 999999999), 9), QVariant(), DbDateValue(QDate(year, 6, 15)), 1, 0, pts, pts,
                          predm, id, 1});
            }
            yaz.add({id, between(1, 4)});
            const QStringList d = decline(fam, name, otch, female);
            padeg.add({fam, name, otch, d[0], d[1], d[2], d[3], d[4], d[5], id});
        }

        // Exam sheets: a tenth of the applicants sit entrance examinations.
        Inserter vedom(db, QStringLiteral("Vedom"), {"nVedom", "dVedom", "tBegin", "tEnd", "idBZ", "idStatus", "idPredm", "idTip", "idOC"}, &rows);
        Inserter exam(db, QStringLiteral("Exam"), {"Ocenka", "zpoint", "idVedom", "idAb"}, &rows);
        Inserter prv(db, QStringLiteral("PrV"), {"idVedom", "idPrepod"}, &rows);
        Inserter prnapr(db, QStringLiteral("PRNAPR"), {"idVedom", "idSpec"}, &rows);
        const int sheets = std::max(1, size.applicants / 250);
        for (int v = 1; v <= sheets; ++v) {
            qint64 vid = vedom.add({QString::number(v), DbDateValue(QDate(year, 7, 10).addDays(v % 15)),
                                    DbTimeValue(QTime(9, 0)), DbTimeValue(QTime(13, 0)), 1, 2, between(1, 10), 4, 2});
            prv.add({vid, between(1, 40)});
            prnapr.add({vid, specIds[between(0, int(specIds.size()) - 1)]});
            for (int e = 0; e < 25; ++e) {
                int pts = between(20, 100);
                exam.add({QString::number(pts), pts, vid, abitIds[between(0, int(abitIds.size()) - 1)]});
            }
        }

        // Enrolment orders: one per direction and form of study, for its first profile; their
        // lists are built, checked and enrolled by the program once the file is written.
        Inserter przach(db, QStringLiteral("PrZach"), {"prikaz", "dZach", "idFO", "idStep", "idSpec", "idProf"}, &rows);
        std::vector<qint64> orderIds;
        int orderNo = 0;
        for (size_t s = 0; s < specIds.size(); ++s)
            orderIds.push_back(przach.add({QString::number(++orderNo), DbDateValue(QDate(year, 8, 3)), 2, 1, specIds[s], profOfSpec[s][0]}));

        // A popular direction without profiles: every fifth applicant applies to it (10,000
        // in the full campaign), with entrance tests in mathematics and Russian, a plan per
        // kind of financing and an order whose list is still to be built. Its own random
        // stream keeps everything above as it was.
        {
            std::mt19937 rng2(size.seed + 1);
            auto chance2 = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng2) < p; };
            const qint64 sid = spec.add({QStringLiteral("Бизнес-информатика"), QStringLiteral("38.03.05"),
                                         QStringLiteral("БИ"), 1, 1});
            int order = 0;
            for (int predm : {1, 2})
                sppr.add({sid, predm, QVariant(), 1, year, QVariant(), ++order});
            const int places[] = {1500, 600, 100};
            for (int budget : {1, 2, 3})
                colm.add({sid, 2, budget, 1, places[budget - 1], QVariant(), DbDateValue(QDate(year, 7, 30))});
            for (size_t i = 0; i < abitIds.size(); i += 5)
                prior.add({6, sid, abitIds[i], chance2(0.7) ? 1 : (chance2(0.8) ? 2 : 3), 2, 1, QVariant()});
            przach.add({QString::number(++orderNo), DbDateValue(QDate(year, 8, 3)), 2, 1, sid, QVariant()});
        }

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
        for (qint64 order : orderIds)
            EnrolCampaignOrder(db, order);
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

bool EnrolCampaignOrder(QSqlDatabase db, qint64 orderId)
{
    KeepAndEnrol clerk;
    MessageSink *sink = CurrentMessageSink();
    SetMessageSink(&clerk);
    const bool enrolled = ZachListFill(db, orderId, ZachMode::Exams).outcome == FillResult::Built
                          && ZachListEnrol(db, orderId, ZachMode::Exams).outcome == EnrolResult::Enrolled;
    SetMessageSink(sink);
    return enrolled;
}

QString CampaignFile(int applicants)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("abitorium-bench"));
    QDir().mkpath(dir);
    // The name changes with what the generator writes, so that a cached file of an older
    // generator is never taken for the present one.
    const QString path = QDir(dir).filePath(QStringLiteral("campaign-%1-r5.db").arg(applicants));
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
