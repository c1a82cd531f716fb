// HelpWindow.cpp - the help window.
#include "ui/HelpWindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace lintrove {

// The browser follows links itself, with external ones switched off. Close has Qt's reject role,
// so it arrives as rejected and only hides the window; the next ShowTopic shows the same one
// again.
THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("HelpWindow");
    setWindowTitle("Lintrove Help");
    resize(640, 520);
    auto* column = new QVBoxLayout(this);
    Browser = new QTextBrowser(this);
    Browser->setObjectName("HelpBrowser");
    Browser->setOpenExternalLinks(false);
    Browser->setOpenLinks(true);
    column->addWidget(Browser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    column->addWidget(buttons);
}

void THelpWindow::ShowTopic(const QString& topic) {
    QString page = topic.isEmpty() ? QString::fromLatin1(DefaultTopic) : topic;
    // Topics are paths below the help folder; nothing outside it is opened.
    page = QDir::cleanPath(page);
    // QDir::filePath returns an absolute path unchanged, so the slashes go first: "/html/a.htm" is
    // looked up as "html/a.htm".
    while (page.startsWith('/'))
        page.remove(0, 1);
    const QString path = QDir(HelpFolder).filePath(page);
    // After cleanPath a relative path that climbs out has its ".." in front: "html/../../a.htm" is
    // now "../a.htm" and gets the note.
    if (!page.startsWith("..") && QFileInfo(path).isFile()) {
        Browser->setSearchPaths({HelpFolder});
        Browser->setSource(QUrl::fromLocalFile(path));
    } else {
        Browser->setHtml("<p><b>Help page not found</b></p><p>The help page " +
                         page.toHtmlEscaped() + " is not installed in " +
                         HelpFolder.toHtmlEscaped() + ".</p>");
    }
    show();
    raise();
    activateWindow();
}

} // namespace lintrove
