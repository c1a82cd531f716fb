// ReplaceRecoveryTest.cpp - the window's start undoes an in-place rewrite
// that a killed replace left half done, and tells the user.
#include "WindowTestSupport.h"
#include "platform/files/ReplaceJournal.h"

#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lintrove;
using namespace lintrove::testing;

// Stages on disk what a replace killed in mid-write leaves behind, then starts the window and
// checks that the old bytes are back, the safety copy is gone and one message names the file. The
// order matters: the journal entry is made from the stat data of both files while they are intact,
// the torn text is written afterwards, and the window comes last because its start does the
// recovery.
class ReplaceRecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void aTornFileIsRestoredAtStartAndTheUserIsTold() {
        THome home;
        QTemporaryDir files;
        const QByteArray original = "old line one\nold line two\n";
        const std::string path = WriteFile(files, "a.txt", original);
        const std::string safetyPath = WriteFile(files, ".a.txt.lintrove-Ab12Cd34", original);
        struct stat fileStat {};
        struct stat safetyStat {};
        QCOMPARE(::stat(path.c_str(), &fileStat), 0);
        QCOMPARE(::stat(safetyPath.c_str(), &safetyStat), 0);
        {
            // What a process killed half-way through the rewrite leaves.
            TReplaceJournalEntry entry;
            QVERIFY(entry.Begin(path, fileStat, safetyPath, safetyStat));
            QVERIFY(entry.MarkWriting());
            // Has to come before the entry is destroyed at the closing brace, as the recovery
            // needs the journal to outlast it.
            entry.Keep();
        }
        WriteFile(files, "a.txt", "NEW LINE ONE");

        TTestWindow window;
        window.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.Form));
        // Waits up to five seconds, since the message may come after the window is exposed.
        QTRY_COMPARE_WITH_TIMEOUT(window.Messages.size(), std::size_t(1), 5000);
        QCOMPARE(window.Messages[0].Title, QString("Interrupted replace"));
        QVERIFY2(window.Messages[0].Text.contains(QString::fromStdString(path)) &&
                     window.Messages[0].Text.contains("undone"),
                 qPrintable(window.Messages[0].Text));
        QFile restored(QString::fromStdString(path));
        QVERIFY(restored.open(QIODevice::ReadOnly));
        QCOMPARE(restored.readAll(), original);
        QVERIFY(!QFile::exists(QString::fromStdString(safetyPath)));
        window.Form.Services().AskYesNo = [](const QString&, const QString&) { return true; };
        window.Form.close();
    }
};

QTEST_MAIN(ReplaceRecoveryTest)
#include "ReplaceRecoveryTest.moc"
