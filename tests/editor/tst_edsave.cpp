#include <QTest>
class TstEdSave : public QObject { Q_OBJECT };
QTEST_MAIN(TstEdSave)
#include "tst_edsave.moc"
