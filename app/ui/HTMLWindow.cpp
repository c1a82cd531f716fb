// HTMLWindow.cpp - the results viewer control.
#include "ui/HTMLWindow.h"

#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace lintrove {
namespace {

// Length of the UTF-8 sequence that starts with lead, 0 for a byte that
// cannot start one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Valid UTF-8 but for one sequence cut short (a lead byte and fewer
// continuation bytes than it announces, followed by a byte that is not a
// continuation), which is left out of cleaned: the one cut a line of the
// document can have. The rest of the line must hold a whole multi-byte
// character, or a Latin-1 letter before markup would pass for a cut. False
// when the line is not UTF-8 so read.
bool CleanUtf8(const QByteArray& line, QByteArray& cleaned) {
    cleaned.clear();
    cleaned.reserve(line.size());
    const auto* p = reinterpret_cast<const unsigned char*>(line.constData());
    const qsizetype n = line.size();
    int truncated = 0;
    bool multiByte = false;
    for (qsizetype i = 0; i < n;) {
        const int length = SequenceLength(p[i]);
        if (length == 0) return false;
        if (length == 1) {
            cleaned.append(static_cast<char>(p[i]));
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && j < i + length && IsContinuation(p[j]))
            ++j;
        if (j - i < length) {
            // Cut short: tolerated, the partial character is dropped.
            if (++truncated > 1) return false;
            i = j;
            continue;
        }
        multiByte = true;
        cleaned.append(reinterpret_cast<const char*>(p + i), length);
        i = j;
    }
    if (!multiByte) return false;
    // The strict decoder has the last word on overlong and surrogate forms.
    QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(check(cleaned));
    return !check.hasError();
}

// Whether the text after line lies inside a preformatted block, given
// whether line began inside one: the last "<pre" or "</pre" tag decides.
bool InsidePreformatted(const QString& line, bool inside) {
    for (qsizetype at = line.indexOf('<'); at >= 0; at = line.indexOf('<', at + 1)) {
        const bool closing = at + 1 < line.size() && line[at + 1] == '/';
        const qsizetype name = at + (closing ? 2 : 1);
        if (QStringView(line).mid(name, 3).compare(u"pre", Qt::CaseInsensitive) != 0) continue;
        const QChar after = name + 3 < line.size() ? line[name + 3] : QChar('>');
        if (after != '>' && !after.isSpace()) continue;
        inside = !closing;
    }
    return inside;
}

} // namespace

THTMLWindow::THTMLWindow(QWidget* parent) : QTextBrowser(parent) {
    setObjectName("HTMLWindow");
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::StyledPanel);
    document()->setMaximumBlockCount(0);
}

QString THTMLWindow::DecodeLine(const QByteArray& line) {
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = strict(line);
    if (!strict.hasError()) return text;
    QByteArray cleaned;
    if (CleanUtf8(line, cleaned)) return QString::fromUtf8(cleaned);
    return QString::fromLatin1(line);
}

void THTMLWindow::Unload() {
    DocumentName.clear();
    clear();
}

bool THTMLWindow::LoadDocument(const std::string& path) {
    const QString name = QString::fromStdString(path);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        DocumentName.clear();
        clear();
        return false;
    }
    const QByteArray bytes = file.readAll();
    QString html;
    html.reserve(bytes.size());
    qsizetype start = 0;
    bool preformatted = false;
    bool closedBlock = false; // the last line ended a preformatted block
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r') --stop;
        QString line = DecodeLine(bytes.mid(start, stop - start));
        start = end + 1;
        // Blanks between the end of a preformatted block and the next text
        // are nothing in HTML, but the control would add them to the block's
        // last line: they are left out.
        if (closedBlock && line.trimmed().isEmpty()) continue;
        const bool wasPreformatted = preformatted;
        preformatted = InsidePreformatted(line, preformatted);
        // Inside a preformatted block the line end already breaks the line;
        // a line break before it would show as an empty line after it.
        if (preformatted && line.endsWith(QLatin1String("<br>"), Qt::CaseInsensitive)) line.chop(4);
        html += line;
        closedBlock = wasPreformatted && !preformatted &&
                      line.trimmed().endsWith(QLatin1String("</pre>"), Qt::CaseInsensitive);
        if (!closedBlock) html += '\n';
    }
    document()->setBaseUrl(QUrl::fromLocalFile(name));
    setHtml(html);
    DocumentName = name;
    return true;
}

QVariant THTMLWindow::loadResource(int type, const QUrl& name) {
    // The style sheet is named by its full path; nothing but local files is read.
    if (type == QTextDocument::StyleSheetResource) {
        const QUrl url = name.isRelative() ? document()->baseUrl().resolved(name) : name;
        QFile file(url.isLocalFile() ? url.toLocalFile() : url.path());
        if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll());
        return {};
    }
    if (type == QTextDocument::ImageResource) return {};
    return QTextBrowser::loadResource(type, name);
}

void THTMLWindow::ScrollToTop() {
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

bool THTMLWindow::PositionTo(const QString& anchor) {
    const QString wanted = anchor.startsWith('#') ? anchor.mid(1) : anchor;
    if (wanted.isEmpty()) return false;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            for (const QString& name : fragment.charFormat().anchorNames()) {
                if (name.compare(wanted, Qt::CaseInsensitive) != 0) continue;
                scrollToAnchor(name);
                QTextCursor cursor(document());
                cursor.setPosition(fragment.position());
                setTextCursor(cursor);
                scrollToAnchor(name);
                return true;
            }
        }
    }
    return false;
}

int THTMLWindow::SelectionLength() const {
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

QString THTMLWindow::SelectedText() const {
    return textCursor().selectedText();
}

void THTMLWindow::mousePressEvent(QMouseEvent* event) {
    PressedAnchor = event->button() == Qt::LeftButton ? anchorAt(event->pos()) : QString();
    QTextBrowser::mousePressEvent(event);
}

void THTMLWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QString anchor = event->button() == Qt::LeftButton ? anchorAt(event->pos()) : QString();
    const bool click = !anchor.isEmpty() && anchor == PressedAnchor && SelectionLength() == 0;
    PressedAnchor.clear();
    if (click) {
        // Reported as written; the control follows nothing itself.
        emit HotSpotClick(anchor);
        event->accept();
        return;
    }
    QTextBrowser::mouseReleaseEvent(event);
}

} // namespace lintrove
