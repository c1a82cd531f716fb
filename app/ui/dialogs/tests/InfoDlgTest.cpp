// InfoDlgTest.cpp - the message dialog as a user sees it.
#include "ui/dialogs/InfoDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace lintrove;

// Drives TInfoDlg through SetTexts and then either show, to inspect the layout, or exec, to see
// how it closes. Each test makes its own dialog, so no texts carry over.
class InfoDlgTest : public QObject {
    Q_OBJECT
private slots:
    void showsItsThreeTexts() {
        TInfoDlg dlg;
        // The order is window caption, bold heading, message text.
        dlg.SetTexts("Search Error", "An error has occured:", "Unable to search in folder /x");
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.objectName(), QString("InfoDlg"));
        QCOMPARE(dlg.windowTitle(), QString("Search Error"));
        QCOMPARE(dlg.Title->text(), QString("An error has occured:"));
        QVERIFY(dlg.Title->font().bold());
        QCOMPARE(dlg.InfoText->text(), QString("Unable to search in folder /x"));
        QVERIFY(dlg.InfoText->wordWrap());
        QCOMPARE(dlg.OK->text(), QString("&OK"));
        QVERIFY(dlg.OK->isDefault());
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
        QVERIFY(dlg.width() >= 297);
    }

    void longTextIsNeverCut() {
        TInfoDlg dlg;
        // Four copies of the sentence make the text wrap over several lines, so a label of fixed
        // height would cut it.
        const QString text =
            QString("You haven't entered which folders you want to search in. ").repeated(4);
        dlg.SetTexts("Search Assistant Error", "Sorry - I can't search yet...", text);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // heightForWidth gives the height the wrapped text needs at the label's present width; the
        // label must have at least that.
        QVERIFY(dlg.InfoText->height() >= dlg.InfoText->heightForWidth(dlg.InfoText->width()));
    }

    void enterAndOKClose_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Enter") << true;
        QTest::newRow("OK button") << false;
    }
    void enterAndOKClose() {
        QFETCH(bool, byKey);
        TInfoDlg dlg;
        dlg.SetTexts("c", "t", "x");
        // exec is what users of the dialog call; the timer plays the user.
        QTimer::singleShot(0, &dlg, [&] {
            // Runs inside the event loop of exec, so it has to be queued before it. The key goes
            // to the dialog, not the button, and so depends on OK being the default button.
            if (byKey)
                QTest::keyClick(&dlg, Qt::Key_Return);
            else
                QTest::mouseClick(dlg.OK, Qt::LeftButton);
        });
        // Both ways of closing must give Accepted.
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        // The texts stay as last set.
        QCOMPARE(dlg.InfoText->text(), QString("x"));
    }
};

QTEST_MAIN(InfoDlgTest)
#include "InfoDlgTest.moc"
