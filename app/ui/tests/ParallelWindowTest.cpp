// ParallelWindowTest.cpp - the window shows the same rows, counters, log and
// status texts whatever number of search threads its preferences name.
#include "WindowTestSupport.h"
#include "engine/SearchStatus.h"

#include "support/TestZip.h"

#include <QDir>

using namespace lintrove;
using namespace lintrove::testing;

// Runs one search through a new window for each thread count and flattens everything the window
// shows into a list of strings, so a single comparison covers rows, status, details, log and
// messages. The run with one thread is the reference for the other counts. Qt Test calls init
// before each test function, so SearchWith can rely on Files being filled and does not write to
// it. The record limit test builds a folder of its own and checks where a search stops when the
// memory for matches is used up.
class ParallelWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<THome> Home;
    std::unique_ptr<QTemporaryDir> Files;

    void MakeFixture() {
        QDir root(Files->path());
        for (const char* folder : {"a", "a/b", "c", ".dot"})
            root.mkpath(folder);
        // File i gets i % 8 lines, the even ones with two hits. For i = 10 that is one line with
        // "find" and one "plain", in a/b because 10 % 3 is 1. For i = 8 the file is empty, so
        // files without any match are part of the fixture.
        for (int i = 0; i < 45; ++i) {
            QByteArray text;
            for (int line = 0; line < i % 8; ++line)
                text += line % 2 == 0 ? "find me, find\n" : "plain\n";
            const char* folder = i % 3 == 0 ? "a" : i % 3 == 1 ? "a/b" : "c";
            WriteFile(*Files, QString("%1/f%2.txt").arg(folder).arg(i), text);
        }
        WriteFile(*Files, "c/dense.txt", QByteArray("find find find\n").repeated(2000));
        WriteFile(*Files, "c/large.txt", QByteArray(30000, 'f') + " find\n");
        // The length has to be given: the text holds a zero byte, and without the 11 (4 + 3 + 4)
        // QByteArray would stop after the first "find".
        WriteFile(*Files, "a/bin.dat", QByteArray("find\0\1\2find", 11));
        WriteFile(*Files, ".dot/hidden.txt", "find\n");
        QVERIFY(
            WriteZip(Files->filePath("a/pack.zip").toStdString(), "m.txt", "find\nnot\nfind\n"));
    }

    // What the window shows after one search with threads.
    QStringList SearchWith(int threads) {
        // A new window for each call, so no rows, log or messages of an earlier thread count can
        // leak into the compared list.
        TTestWindow w;
        w.Form.ProgramData().SearchThreads = threads;
        TSearchData& d = w.Form.SearchData();
        d.SearchString = "find";
        d.SetFileSpecs("*.txt *.*");
        d.SetFolders("\"" + Files->path().toStdString() + "\" \"/no/such/folder\"");
        d.RecurseSubdirectories = true;
        d.CountFilesFirst = true;
        d.SearchMode = TSearchMode::Quick;
        d.ShowLog = true;
        d.SearchZips = true;
        d.SizeFilterMode = TSizeFilterMode::SmallerThan;
        d.LessThanSize = 20000;
        w.Form.ProgramData().OMWAS = false;
        // The rows are read as soon as trigger returns, so the search must be complete by then,
        // whatever the number of threads.
        w.Form.Command("StartButton")->trigger();
        QStringList shown;
        // Rows are taken in shown order, so the same files in a different order also fail the
        // comparison.
        for (int r = 0; r < w.Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < ColumnCount; ++c)
                cells << w.Cell(r, c);
            shown << cells.join('|');
        }
        shown << w.Form.StatusText() << w.Form.DetailsText(0) << w.Form.DetailsText(1) << w.Shown();
        for (const TMessageRecord& m : w.Messages)
            shown << m.Caption + "|" + m.Title + "|" + m.Text;
        return shown;
    }

private slots:
    void init() {
        Home = std::make_unique<THome>();
        Files = std::make_unique<QTemporaryDir>();
        MakeFixture();
    }
    void cleanup() {
        Files.reset();
        Home.reset();
    }

    void everyThreadCountShowsWhatOneThreadShows() {
        const QStringList single = SearchWith(1);
        // Guards the reference itself: if the single-threaded search found nothing, equal but
        // empty lists would pass for all counts. The 45 numbered files alone give 39 with a hit,
        // since the six with i % 8 == 0 are empty.
        QVERIFY(single.size() > 40);
        QVERIFY(single.join('\n').contains("Skipped: "));
        QVERIFY(single.join('\n').contains("Unable to search in folder /no/such/folder"));
        for (const int threads : {2, 8, 0})
            QCOMPARE(SearchWith(threads), single);
    }

    // The window's stored record limit cuts the file that reaches it at the
    // same line with any thread count: it is listed with the matches up to
    // there, the document says the rest were not kept, and the search stops.
    void recordLimitCutsTheSameFileWithAnyThreadCount() {
        QTemporaryDir dir;
        const std::string path = WriteFile(dir, "f.txt", QByteArray("a\n").repeated(50000));
        WriteFile(dir, "g.txt", "a\n");
        // Invert with a text that is not in the file makes each line one match, so the number of
        // matches kept is also the number of the last line kept, and one value serves both checks.
        // The 50000 lines reach the limit only while a TMatch takes at least 21 bytes: 1048576 /
        // 21 is 49932.
        const QString kept = QString::number((1 << 20) / sizeof(TMatch));
        for (const int threads : {1, 4}) {
            TTestWindow w;
            w.Form.ProgramData().SearchThreads = threads;
            w.Form.ProgramData().RecordMemoryLimitMB = 1;
            TSearchData& d = w.Form.SearchData();
            d.SearchString = "QZQ";
            d.SetFileSpecs("*.txt");
            d.SetFolders("\"" + dir.path().toStdString() + "\"");
            d.CountFilesFirst = false;
            d.SearchMode = TSearchMode::Quick;
            d.Invert = true;
            w.Form.ProgramData().OMWAS = false;
            w.Form.Command("StartButton")->trigger();
            QStringList cut;
            for (int r = 0; r < w.Rows(); ++r)
                if (w.Cell(r, ColumnName) == "f.txt") cut << w.Cell(r, ColumnMatches);
            QCOMPARE(cut, QStringList{kept});
            QVERIFY2(w.Shown().contains(QString::fromStdString(
                         "Not kept: " + path + ", matches after line " + kept.toStdString() +
                         " (record memory limit of 1 MB reached, search stopped)")),
                     qPrintable(w.Shown().left(400)));
            QCOMPARE(w.Form.StatusText(), QString(RecordLimitStoppedText));
        }
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included after
// it or its meta-object code would be missing at link time.
QTEST_MAIN(ParallelWindowTest)
#include "ParallelWindowTest.moc"
