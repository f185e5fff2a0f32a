// The word-processor document writer: what it saves is a valid package whose parts an
// independent reader (Python's zipfile) gives back, with the texts, tables and page set-up.

#include "platform/docx.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// Each test builds a DocxDocument, saves it under tmp, and reads parts of the saved file back
// through part() and parse(); the files stay until the object is destroyed.
class TestDocx : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    // A part of the package as Python's zipfile reads it ("" when the package is unreadable).
    static QByteArray part(const QString &path, const QString &name)
    {
        QProcess p;
        // Path and part name go in as argv, not into the script text; testzip's assert makes a
        // damaged archive exit nonzero, just as a missing part name does.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, zipfile\n"
                                "z = zipfile.ZipFile(sys.argv[1])\n"
                                "assert z.testzip() is None\n"
                                "sys.stdout.buffer.write(z.read(sys.argv[2]))"),
                 path, name});
        // A run longer than 60 seconds or a nonzero exit gives an empty array, so callers can only
        // tell failure by emptiness.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return p.readAllStandardOutput();
    }

    struct Parsed
    {
        bool wellFormed = false;
        QStringList paragraphs; // the text of each w:p, runs joined, w:br as "\n"
        // Each counter counts start tags over the whole document: rows counts every w:tr of every
        // table, and boldRuns counts every w:b wherever it appears.
        int tables = 0, rows = 0, headerRows = 0, pageBreaks = 0, boldRuns = 0;
        QString orient, pageWidth;
    };

    // One forward pass. readElementText consumes each w:t through its end tag, so the end-element
    // branch only ever sees paragraphs closing. Paragraphs inside table cells are collected too,
    // e.g. <w:p><w:t>a</w:t><w:br/><w:t>b</w:t></w:p> gives "a\nb".
    static Parsed parse(const QByteArray &xml)
    {
        Parsed r;
        QXmlStreamReader x(xml);
        QString cur;
        bool inP = false;
        while (!x.atEnd()) {
            x.readNext();
            // Names are matched with their prefix, so these checks depend on the writer using the
            // literal "w:" prefix.
            const QString n = x.qualifiedName().toString();
            if (x.isStartElement()) {
                if (n == u"w:p") {
                    inP = true;
                    cur.clear();
                } else if (n == u"w:t") {
                    cur += x.readElementText();
                } else if (n == u"w:br") {
                    // A page break adds nothing to the text; any other w:br counts as a line
                    // break.
                    if (x.attributes().value(QStringLiteral("w:type")) == u"page")
                        ++r.pageBreaks;
                    else
                        cur += QLatin1Char('\n');
                } else if (n == u"w:tbl") {
                    ++r.tables;
                } else if (n == u"w:tr") {
                    ++r.rows;
                } else if (n == u"w:tblHeader") {
                    ++r.headerRows;
                } else if (n == u"w:b") {
                    ++r.boldRuns;
                } else if (n == u"w:pgSz") {
                    r.orient = x.attributes().value(QStringLiteral("w:orient")).toString();
                    r.pageWidth = x.attributes().value(QStringLiteral("w:w")).toString();
                }
            } else if (x.isEndElement() && n == u"w:p" && inP) {
                r.paragraphs << cur;
                inP = false;
            }
        }
        r.wellFormed = !x.hasError();
        return r;
    }

private slots:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void textsComeBackAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("cyrillic") << "Экзаменационный лист № 15" << "Экзаменационный лист № 15";
        QTest::newRow("markup characters") << "a < b & c > \"d\" 'e'" << "a < b & c > \"d\" 'e'";
        // Both \r\n and \n come back as a single "\n", so \r never appears in the read-back text.
        QTest::newRow("line breaks") << "первая\r\nвторая\nтретья" << "первая\nвторая\nтретья";
        QTest::newRow("leading and trailing blanks") << "  отступ  " << "  отступ  ";
        // Each control character is expected to come back as one space: "a\x01b\x1fc" reads as "a
        // b c".
        QTest::newRow("control characters") << QStringLiteral("a\x01" "b\x1f" "c") << "a b c";
    }
    void textsComeBackAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        DocxDocument doc;
        doc.AddParagraph(text);
        const QString path = tmp.filePath(QStringLiteral("text.docx"));
        QString error;
        QVERIFY2(doc.Save(path, &error), qPrintable(error));
        const Parsed p = parse(part(path, QStringLiteral("word/document.xml")));
        QVERIFY(p.wellFormed);
        // value(0) yields an empty string when no paragraph was found, so that case fails the
        // compare instead of crashing.
        QCOMPARE(p.paragraphs.value(0), readBack);
    }

    void tablesAndPages()
    {
        DocxDocument doc;
        doc.SetLandscape(true);
        DocxDocument::ParagraphStyle title;
        title.bold = true;
        title.align = DocxDocument::Align::Center;
        doc.AddParagraph(QStringLiteral("ВЕДОМОСТЬ"), title);
        DocxDocument::TableStyle ts;
        ts.widths = {1.0, 8.0};
        doc.AddTable({{QStringLiteral("№"), QStringLiteral("Предмет")},
                      {QStringLiteral("1"), QStringLiteral("Математика")},
                      {QStringLiteral("2")}}, ts);
        doc.AddPageBreak();
        doc.AddParagraphParts({{QStringLiteral("Фамилия: "), false}, {QStringLiteral("Иванов"), true}},
                              DocxDocument::ParagraphStyle());
        // The count is 2 (the title and the parts paragraph), which shows that table cells and the
        // page break are not counted.
        QCOMPARE(doc.ParagraphCount(), 2);
        const QString path = tmp.filePath(QStringLiteral("table.docx"));
        QVERIFY(doc.Save(path));
        const Parsed p = parse(part(path, QStringLiteral("word/document.xml")));
        QVERIFY(p.wellFormed);
        QCOMPARE(p.tables, 1);
        QCOMPARE(p.rows, 3);
        QCOMPARE(p.headerRows, 1);
        QCOMPARE(p.pageBreaks, 1);
        QCOMPARE(p.orient, QStringLiteral("landscape"));
        // w:w is in twentieths of a point, so a value over 16000 shows that the width itself was
        // swapped for landscape, not just the orient attribute.
        QVERIFY(p.pageWidth.toInt() > 16000);
        QVERIFY(p.paragraphs.contains(QStringLiteral("Математика")));
        QVERIFY(p.paragraphs.contains(QStringLiteral("Фамилия: Иванов")));
        QVERIFY(p.paragraphs.contains(QString())); // the short row's missing cell is empty
        // The package names its main part as a word-processor document.
        QVERIFY(part(path, QStringLiteral("[Content_Types].xml")).contains("wordprocessingml.document.main+xml"));
        QVERIFY(part(path, QStringLiteral("_rels/.rels")).contains("word/document.xml"));
        QVERIFY(!part(path, QStringLiteral("word/styles.xml")).isEmpty());
    }

    void saveReplacesAndRefusesCleanly()
    {
        const QString path = tmp.filePath(QStringLiteral("again.docx"));
        DocxDocument first;
        first.AddParagraph(QStringLiteral("первый"));
        QVERIFY(first.Save(path));
        DocxDocument second;
        second.AddParagraph(QStringLiteral("второй"));
        QVERIFY(second.Save(path));
        QCOMPARE(parse(part(path, QStringLiteral("word/document.xml"))).paragraphs.value(0), QStringLiteral("второй"));
        // After the second save replaced the file, no ".part" file may be left beside it.
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));

        QString error;
        // A missing folder must make Save return false and put a Russian reason in error.
        QVERIFY(!second.Save(tmp.filePath(QStringLiteral("нет/такой/папки.docx")), &error));
        QVERIFY(error.contains(QStringLiteral("папка не найдена")));
    }
};

QTEST_GUILESS_MAIN(TestDocx)
#include "tst_docx.moc"
