// MainFormTest.cpp - the main window as a user first sees it.
#include "MainForm.h"

#include <QApplication>
#include <QTest>

class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    void captionIsProductAndVersion() {
        lintrove::TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QString("Lintrove 2.3 "));
        QCOMPARE(form.objectName(), QString("MainForm"));
        QVERIFY(form.close());
    }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
