// HelpWindow.h - THelpWindow, the program's own help: the HTML pages in the
// "help" folder of the program folder, shown in a window of the program.
//
// ShowTopic opens a page by its path below that folder ("index.htm",
// "html/search-dialog.htm"); a page that does not exist shows a short note
// instead. Links between pages are followed inside the window; nothing but
// local pages is opened.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace lintrove {

class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // The folder holding the pages (ProgramFolder + "/help").
    QString HelpFolder;
    static constexpr const char* DefaultTopic = "index.htm";

    void ShowTopic(const QString& topic);
    QTextBrowser* Browser = nullptr;
};

} // namespace lintrove
