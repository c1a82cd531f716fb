// HTMLWindow.h - THTMLWindow, the control that shows the results document.
//
// A read-only text browser that loads the document file written by THTMLWin.
// Each line of the file is decoded as UTF-8 when it is valid UTF-8 (a
// sequence cut short where the line cut it is dropped) and as Latin-1
// otherwise, so documents over UTF-8 and 8-bit files both read right. Inside
// a preformatted block a line's closing "<br>" is left out, since the line end
// after it already breaks the line (browsers get the same from style.css). A
// click on a link is reported with the link's target exactly as written in
// the document (HotSpotClick); the control itself never follows a link.
#pragma once

#include "output/HTMLViewer.h"

#include <QTextBrowser>

namespace lintrove {

class THTMLWindow : public QTextBrowser, public THTMLViewer {
    Q_OBJECT
public:
    explicit THTMLWindow(QWidget* parent = nullptr);

    bool LoadDocument(const std::string& path) override;
    void ScrollToTop() override;
    bool HasDocument() const override { return !DocumentName.isEmpty(); }
    // Shows nothing; the document file itself is left as it is.
    void Unload();

    // The file of the loaded document; empty when none.
    QString LoadedDocument() const { return DocumentName; }
    // Positions to a named anchor given as "#" + name; the name compares
    // without regard to case; an unknown name does nothing. True when found.
    bool PositionTo(const QString& anchor);
    int SelectionLength() const;
    QString SelectedText() const;

    // The text of one document line as the control shows it.
    static QString DecodeLine(const QByteArray& line);

signals:
    void HotSpotClick(const QString& target);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString DocumentName;
    QString PressedAnchor;
};

} // namespace lintrove
