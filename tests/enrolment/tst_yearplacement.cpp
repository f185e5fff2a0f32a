#include "enrolment/placement.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

// The placement of a year on plain data: small campaigns with the rows they must end with,
// and generated campaigns held to what the placement promises.
class TestPlacement : public QObject
{
    Q_OBJECT

    // places: "2 1" (competition 0 has 2 places, 1 has 1); ranks: per competition its
    // candidates best first, "1 2 3|3 1"; prefs: each applicant's competitions in his priority
    // order, "1:0,1 2:1"; held: "1:0" (enrolled there before); others: "applicant:competition"
    // rows that may not be enrolled.
    static PlacementInput input(const QString &places, const QString &ranks, const QString &prefs, const QString &held,
                                const QString &others = {})
    {
        PlacementInput in;
        for (const QString &p : places.split(' ', Qt::SkipEmptyParts))
            in.places.push_back(p.toLongLong());
        std::map<std::pair<qint64, int>, qint64> rankOf;
        const QStringList perCompetition = ranks.split('|');
        for (int c = 0; c < perCompetition.size(); ++c) {
            qint64 n = 0;
            for (const QString &a : perCompetition[c].split(' ', Qt::SkipEmptyParts))
                rankOf[{a.toLongLong(), c}] = n++;
        }
        std::set<std::pair<qint64, int>> heldAt;
        for (const QString &h : held.split(' ', Qt::SkipEmptyParts)) {
            heldAt.insert({h.section(':', 0, 0).toLongLong(), h.section(':', 1).toInt()});
            in.enrolled.insert(h.section(':', 0, 0).toLongLong());
        }
        qint64 row = 0;
        for (const QString &p : prefs.split(' ', Qt::SkipEmptyParts)) {
            const qint64 a = p.section(':', 0, 0).toLongLong();
            qint64 preference = 0;
            for (const QString &c : p.section(':', 1).split(',')) {
                const int competition = c.toInt();
                in.rows.push_back({++row, a, competition, rankOf.at({a, competition}), preference++,
                                   heldAt.count({a, competition}) > 0, true});
            }
        }
        for (const QString &o : others.split(' ', Qt::SkipEmptyParts)) {
            const qint64 a = o.section(':', 0, 0).toLongLong();
            const int competition = o.section(':', 1).toInt();
            in.rows.push_back({++row, a, competition, rankOf.at({a, competition}), 0, false, false});
        }
        return in;
    }

    // "applicant:competition" of every row that holds or takes a place, by applicant.
    static QString placed(const PlacementInput &in, const PlacementResult &r)
    {
        std::map<qint64, QStringList> at;
        for (size_t i = 0; i < in.rows.size(); ++i)
            if (TakesPlace(r.of[i]))
                at[in.rows[i].applicant] << QString::number(in.rows[i].competition);
        QStringList out;
        for (const auto &[a, cs] : at)
            out << QString::number(a) + ':' + cs.join(',');
        return out.join(' ');
    }

private slots:
    void smallCampaigns_data()
    {
        QTest::addColumn<QString>("places");
        QTest::addColumn<QString>("ranks");
        QTest::addColumn<QString>("prefs");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("others");
        QTest::addColumn<QString>("expected");

        // He is the best everywhere but his first two choices take him last.
        QTest::newRow("third priority when the first two are full")
            << "1 1 1" << "1 3|2 3|3" << "1:0 2:1 3:0,1,2" << "" << "" << "1:0 2:1 3:2";
        QTest::newRow("first priority wins over a better rank elsewhere")
            << "1 1" << "1 2|1 2" << "1:1,0 2:0,1" << "" << "" << "1:1 2:0";
        // A row that may not be enrolled takes no place and turns nobody away.
        QTest::newRow("a row that may not be enrolled")
            << "1" << "1 2" << "2:0" << "" << "1:0" << "2:0";
        // Enrolled before: he keeps his place, even beyond the plan, and goes only where he
        // prefers to be; the place he leaves goes on to the next.
        QTest::newRow("enrolled moves up, his place goes on")
            << "1 1" << "1 2|2 1" << "1:0,1 2:1,0" << "1:1" << "" << "1:0 2:1";
        QTest::newRow("enrolled beyond the plan")
            << "1" << "1 2" << "1:0 2:0" << "1:0 2:0" << "" << "1:0";
        QTest::newRow("enrolled takes his preferred place")
            << "1 1" << "1 2|1" << "1:0,1 2:0" << "1:1" << "" << "1:0";
        QTest::newRow("enrolled stays where his preferred place is full")
            << "1 1" << "2 1|1" << "1:0,1 2:0" << "1:1" << "" << "1:1 2:0";
        // A chain: he moves up, the one his move frees a place for moves up too.
        QTest::newRow("a chain of moves")
            << "1 1 1" << "1|2 1|2 3" << "1:1,0 2:2,1 3:2" << "1:0 2:1" << "" << "1:1 2:2";
        // A better applicant come later does not take an enrolled place.
        QTest::newRow("the enrolled keep their places")
            << "1" << "2 1" << "1:0 2:0" << "1:0" << "" << "1:0";
        // Marked enrolled with no row here (a competition the input has not, 9): he goes nowhere.
        QTest::newRow("enrolled without a row here")
            << "1" << "1 2" << "1:0 2:0" << "1:9" << "" << "2:0";
        QTest::newRow("no places") << "0 2" << "1 2|2 1" << "1:0,1 2:0,1" << "" << "" << "1:1 2:1";
        QTest::newRow("nobody") << "1" << "" << "" << "" << "" << "";
    }
    void smallCampaigns()
    {
        QFETCH(QString, places);
        QFETCH(QString, ranks);
        QFETCH(QString, prefs);
        QFETCH(QString, held);
        QFETCH(QString, others);
        QFETCH(QString, expected);
        PlacementInput in = input(places, ranks, prefs, held, others);
        QCOMPARE(placed(in, Place(in)), expected);
        // The same result whatever the order of the rows.
        std::reverse(in.rows.begin(), in.rows.end());
        QCOMPARE(placed(in, Place(in)), expected);
    }

    // The reasons of the rows: turned away, placed on a preferred one, enrolled elsewhere.
    void rowStates()
    {
        const PlacementInput in = input("1 1 1", "1 3|2 3|3 1", "1:0,2 2:1 3:0,1,2", "");
        const PlacementResult r = Place(in);
        using P = Placed;
        QCOMPARE(QList<Placed>(r.of.begin(), r.of.end()),
                 (QList<Placed>{P::Placed, P::Elsewhere, P::Placed, P::BeyondPlan, P::BeyondPlan, P::Placed}));
        QCOMPARE(in.rows[r.placedRow.at(3)].competition, 2);
    }

    // Generated campaigns: six orders of two kinds each, a few hundred applicants with up to
    // three applications, random plans, ranks, originals and priorities.
    void generatedCampaigns()
    {
        for (quint32 seed = 1; seed <= 40; ++seed) {
            QRandomGenerator rnd(seed);
            PlacementInput in;
            const int orders = 6, competitions = orders * 2;
            for (int c = 0; c < competitions; ++c)
                in.places.push_back(rnd.bounded(0, 30));
            const int applicants = 300;
            qint64 row = 0;
            for (qint64 a = 1; a <= applicants; ++a) {
                std::set<int> chosen;
                const int n = rnd.bounded(1, 4);
                while (int(chosen.size()) < n)
                    chosen.insert(rnd.bounded(competitions));
                std::vector<int> order(chosen.begin(), chosen.end());
                std::shuffle(order.begin(), order.end(), std::mt19937(rnd.generate()));
                qint64 preference = 0;
                for (int c : order)
                    in.rows.push_back({++row, a, c, qint64(rnd.bounded(100000)), preference++, false, rnd.bounded(10) < 8});
            }
            const PlacementResult once = Place(in);
            checkStable(in, once, seed);

            // Enrolling the orders one by one, in any sequence, enrols the same rows.
            std::set<qint64> expected;
            for (size_t i = 0; i < in.rows.size(); ++i)
                if (TakesPlace(once.of[i]))
                    expected.insert(in.rows[i].row);
            for (int sequence = 0; sequence < 4; ++sequence) {
                std::vector<int> seq(orders);
                std::iota(seq.begin(), seq.end(), 0);
                std::shuffle(seq.begin(), seq.end(), std::mt19937(seed * 10 + quint32(sequence)));
                PlacementInput now = in;
                for (int o : seq) {
                    const PlacementResult r = Place(now);
                    std::set<qint64> moved;
                    for (size_t i = 0; i < now.rows.size(); ++i)
                        if (r.of[i] == Placed::Placed && now.rows[i].competition / 2 == o) {
                            now.rows[i].held = true;
                            now.enrolled.insert(now.rows[i].applicant);
                            moved.insert(now.rows[i].applicant);
                        }
                    for (size_t i = 0; i < now.rows.size(); ++i)
                        if (r.of[i] == Placed::Leaves && moved.count(now.rows[i].applicant))
                            now.rows[i].held = false;
                }
                std::set<qint64> enrolled;
                for (const PlacementRow &r : now.rows)
                    if (r.held)
                        enrolled.insert(r.row);
                QVERIFY2(enrolled == expected, qPrintable(QStringLiteral("seed %1, sequence %2").arg(seed).arg(sequence)));
            }
        }
    }

private:
    // Nobody is placed on a priority, or left out, while a competition he prefers has a free
    // place or holds someone it ranks below him.
    static void checkStable(const PlacementInput &in, const PlacementResult &r, quint32 seed)
    {
        std::vector<qint64> taken(in.places.size(), 0);
        std::vector<qint64> worst(in.places.size(), -1);
        for (size_t i = 0; i < in.rows.size(); ++i)
            if (TakesPlace(r.of[i])) {
                const size_t c = size_t(in.rows[i].competition);
                ++taken[c];
                worst[c] = std::max(worst[c], in.rows[i].rank);
                QVERIFY(in.rows[i].candidate);
            }
        for (size_t c = 0; c < in.places.size(); ++c)
            QVERIFY(taken[c] <= in.places[c]);
        for (size_t i = 0; i < in.rows.size(); ++i) {
            const PlacementRow &row = in.rows[i];
            if (!row.candidate)
                continue;
            const auto at = r.placedRow.find(row.applicant);
            const qint64 mine = at == r.placedRow.end() ? PlacementRow::NoPreference : in.rows[at->second].preference;
            if (row.preference >= mine)
                continue;
            const size_t c = size_t(row.competition);
            QVERIFY2(taken[c] == in.places[c] && worst[c] < row.rank,
                     qPrintable(QStringLiteral("seed %1: applicant %2 kept out of competition %3").arg(seed).arg(row.applicant).arg(c)));
        }
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_yearplacement.moc"
