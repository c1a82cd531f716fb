// DialogTestSupport.h - what the dialog tests share: captured messages,
// search parameters as a new window starts with them, user input, and one
// search dialog over its own parameters.
#pragma once

#include "model/SearchData.h"
#include "platform/dates/DateTime.h"
#include "ui/dialogs/DialogHooks.h"

#include <QAbstractButton>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace lintrove::testing {

// One message a dialog showed.
struct TShownMessage {
    QString Caption;
    QString Title;
    QString Text;
};

// Collects every message instead of showing a modal dialog.
class TMessageLog {
public:
    TMessageFunction Function() {
        return [this](const QString& caption, const QString& title, const QString& text) {
            Messages.push_back({caption, title, text});
        };
    }
    QString LastText() const { return Messages.empty() ? QString() : Messages.back().Text; }
    std::vector<TShownMessage> Messages;
};

// The values a window starts with when default.par holds nothing, plus one
// file specification and one folder.
inline TSearchData StartingSearchData() {
    TSearchData data = TSearchData::Defaults();
    data.MinDate = data.MaxDate = EncodeDate(2024, 3, 5);
    data.FileSpecs = {"*.txt"};
    data.Folders = {"/tmp"};
    return data;
}

// Clicks a check box, radio or button where its indicator (or its left
// edge) is: the middle of a wide check box may lie beyond its caption.
inline void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// Replaces the text of an editable field the way a user does: select all,
// then type.
template <class Edit> void TypeInto(Edit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The texts of a list, to compare with what a dialog shows.
inline QStringList Texts(const TStringList& list) {
    QStringList texts;
    for (const std::string& s : list)
        texts << QString::fromStdString(s);
    return texts;
}

// One search dialog (criteria or assistant) over its own parameters, its
// messages captured, shown as the window would show it.
template <class Dialog> struct TSearchDialogHarness {
    explicit TSearchDialogHarness(const TSearchData& start = StartingSearchData())
        : Data(start), Dlg(Data) {
        Dlg.Message = Log.Function();
    }
    void Show() {
        Dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Dlg));
    }
    void PressOK() { Click(Dlg.OKButton); }
    bool Accepted() const { return !Dlg.isVisible() && Dlg.result() == QDialog::Accepted; }

    TSearchData Data;
    Dialog Dlg;
    TMessageLog Log;
};

} // namespace lintrove::testing
