#include <QTest>
class TstEdLayout : public QObject { Q_OBJECT };
QTEST_MAIN(TstEdLayout)
#include "tst_edlayout.moc"
