// AppIcons.cpp - theme icons with the program's own pictures behind them.
//
// Every picture is drawn on a 24 x 24 grid scaled to the size asked for:
// dark outlines, white pages, one colour that tells the commands apart.
#include "ui/AppIcons.h"

#include "model/FileData.h"
#include "text/CharClass.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <cmath>
#include <numbers>

namespace lintrove {
namespace {

// Turns a TGlyph into a QIcon that paints itself at the size asked for. GlyphIcon keeps one icon
// per glyph and wraps it round a TGlyphEngine; when Qt wants pixels, the engine looks in its own
// store and otherwise runs Draw on a fresh pixmap scaled to the 24-unit grid. The drawing helpers
// share the colours below and set the pen and brush they need, so callers must not count on either
// surviving a helper call. ThemeIcon puts these pictures behind the desktop theme, and
// FileClassGlyph picks the glyph for a results row.
const QColor Ink(0x35, 0x3b, 0x45);
const QColor Paper(0xff, 0xff, 0xff);
const QColor Shade(0xd5, 0xda, 0xe1);
const QColor Blue(0x2a, 0x6f, 0xc9);
const QColor LightBlue(0xd4, 0xe4, 0xf7);
const QColor Green(0x2e, 0x9d, 0x46);
const QColor Red(0xd6, 0x33, 0x33);
const QColor Yellow(0xf2, 0xc1, 0x4e);
const QColor DarkYellow(0xd9, 0x9e, 0x2b);
const QColor Marker(0xff, 0xdc, 0x4a);
const QColor Brown(0xc4, 0x8b, 0x4c);
const QColor LightBrown(0xdd, 0xb0, 0x79);
const QColor Tape(0xf1, 0xe0, 0xbd);
const QColor Orange(0xef, 0x9a, 0x2e);

// The width is in grid units and scales with the picture: 1.4 becomes about 0.9 pixel in a 16
// pixel icon and 2.8 pixels in a 48 pixel one.
QPen Outline(const QColor& color = Ink, qreal width = 1.4) {
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A sheet with its top right corner folded.
void DrawPage(QPainter& p, const QRectF& r) {
    // On the 15 wide page used here the fold is 5.4, so it starts at x 14.1 and ends at y 7.9;
    // text and bits have to start below that.
    const qreal fold = r.width() * 0.36;
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(Outline());
    p.setBrush(Paper);
    p.drawPath(page);
    QPainterPath corner;
    // The triangle reuses the two ends of the cut edge, so it closes flush with the page. It also
    // keeps the outline pen set for the page.
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.setBrush(Shade);
    p.drawPath(corner);
}

// Lines of text on a page, every third one shorter.
void DrawLines(QPainter& p, qreal left, qreal right, qreal top, int count) {
    p.setPen(Outline(Ink, 1.2));
    for (int i = 0; i < count; ++i) {
        // With top 10 and count 4 the lines lie at 10, 13.2, 16.4 and 19.6, and the third stops
        // 3.5 short. Nothing clips them to the page, so the caller picks a count that fits.
        const qreal y = top + i * 3.2;
        p.drawLine(QPointF(left, y), QPointF(i % 3 == 2 ? right - 3.5 : right, y));
    }
}

void DrawTextPage(QPainter& p) {
    DrawPage(p, QRectF(4.5, 2.5, 15, 19));
    DrawLines(p, 7.5, 16.5, 10, 4);
}

// A block arrow pointing right, filling the grid's middle; callers rotate it.
void DrawArrow(QPainter& p, const QColor& color) {
    // The outline mirrors about y 12 (9.3 and 14.7, 4.5 and 19.5), the axis through the point
    // Rotated turns it on, so the arrow stays centred across its direction of travel.
    const QPointF points[] = {{3, 9.3},   {12, 9.3},  {12, 4.5}, {20.5, 12},
                              {12, 19.5}, {12, 14.7}, {3, 14.7}};
    p.setPen(Outline(color.darker(140), 1.2));
    p.setBrush(color);
    p.drawPolygon(points, 7);
}

void Rotated(QPainter& p, qreal degrees, const QColor& color) {
    p.save();
    // QPainter rotates about the origin, so the grid's centre is moved there and back again.
    // Positive angles turn clockwise because y grows downwards: 90 points down, -90 up. Without
    // the save and restore the turn would stay on the caller's painter.
    p.translate(12, 12);
    p.rotate(degrees);
    p.translate(-12, -12);
    DrawArrow(p, color);
    p.restore();
}

void DrawMagnifier(QPainter& p, const QPointF& centre, qreal radius) {
    // 0.72 of the radius on both axes is about 1.02 radii along the diagonal, so the handle starts
    // right at the rim. It is drawn before the lens, which then covers its rounded inner end. With
    // radius 6 at (10, 10) the handle runs from 14.32 to 20.5 on both axes.
    const qreal reach = radius * 0.72;
    p.setPen(Outline(Ink, 3.4));
    p.drawLine(centre + QPointF(reach, reach), centre + QPointF(radius * 1.75, radius * 1.75));
    p.setPen(Outline(Ink, 1.9));
    p.setBrush(LightBlue);
    p.drawEllipse(centre, radius, radius);
}

// A window frame with its title bar; split 0 none, 1 top and bottom, 2 side by side.
void DrawWindow(QPainter& p, const QRectF& r, int split) {
    p.setPen(Outline());
    p.setBrush(Paper);
    p.drawRect(r);
    // The body is what the 3.5 high title bar leaves. For the 19 x 17 frame at (2.5, 3.5) it
    // starts at y 7 and is 13.5 high, which puts the divider at y 13.75 for split 1 and at about x
    // 9.8 for split 2.
    const QRectF body(r.left(), r.top() + 3.5, r.width(), r.height() - 3.5);
    p.setPen(Qt::NoPen);
    p.setBrush(LightBlue);
    if (split == 1) p.drawRect(QRectF(body.left(), body.top(), body.width(), body.height() / 2));
    if (split == 2) p.drawRect(QRectF(body.left(), body.top(), body.width() / 2.6, body.height()));
    p.setBrush(Blue);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 3.5));
    // The frame is stroked a second time because the fills without a pen have painted over the
    // inner half of its line. The divider comes last for the same reason.
    p.setPen(Outline());
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    if (split == 1)
        p.drawLine(QPointF(body.left(), body.center().y()),
                   QPointF(body.right(), body.center().y()));
    if (split == 2) {
        const qreal x = body.left() + body.width() / 2.6;
        p.drawLine(QPointF(x, body.top()), QPointF(x, body.bottom()));
    }
}

// Expects a painter already scaled to the 24-unit grid. Later shapes cover earlier ones, so the
// order of calls within a case is part of the picture. There is no default: a new TGlyph value
// without a case here would leave the icon blank.
void Draw(QPainter& p, TGlyph glyph) {
    switch (glyph) {
    case TGlyph::Open: {
        QPainterPath back;
        back.moveTo(2.5, 5.5);
        back.lineTo(8.5, 5.5);
        back.lineTo(10.5, 7.5);
        back.lineTo(19.5, 7.5);
        back.lineTo(19.5, 19.5);
        back.lineTo(2.5, 19.5);
        back.closeSubpath();
        p.setPen(Outline());
        p.setBrush(DarkYellow);
        p.drawPath(back);
        // The flap shares its bottom edge with the back and leans right at the top, which makes
        // the folder look open.
        const QPointF flap[] = {{6, 11}, {22, 11}, {19.5, 19.5}, {2.5, 19.5}};
        p.setBrush(Yellow);
        p.drawPolygon(flap, 4);
        break;
    }
    case TGlyph::Save:
        p.setPen(Outline());
        p.setBrush(Blue);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 1.5, 1.5);
        p.setBrush(Paper);
        p.drawRect(QRectF(6.5, 3, 11, 7.5));
        p.setBrush(Shade);
        p.drawRect(QRectF(7.5, 14, 9, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        p.drawRect(QRectF(12.5, 15.5, 2.5, 4));
        break;
    case TGlyph::Print:
        p.setPen(Outline());
        p.setBrush(Paper);
        p.drawRect(QRectF(7, 2.5, 10, 7));
        p.setBrush(QColor(0x9a, 0xa3, 0xae));
        p.drawRoundedRect(QRectF(2.5, 8.5, 19, 9), 1.5, 1.5);
        // The lower sheet is painted after the body so that it appears to come out of it; its two
        // lines fall at y 16.8 and 20.
        p.setBrush(Paper);
        p.drawRect(QRectF(7, 14, 10, 7.5));
        DrawLines(p, 9, 15, 16.8, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawEllipse(QPointF(18.5, 11.3), 1.1, 1.1);
        break;
    case TGlyph::Find:
        DrawMagnifier(p, QPointF(10, 10), 6);
        break;
    case TGlyph::FindReplace: {
        DrawMagnifier(p, QPointF(8.5, 8.5), 5);
        // A pencil, its point to the lower left.
        p.save();
        // The pencil is laid out along the x axis round its own origin, then turned 135 degrees so
        // that +x points to the lower left. Its point at (6, 0) lands near (12.3, 20.7) on the
        // grid.
        p.translate(16.5, 16.5);
        p.rotate(135);
        p.setPen(Outline(Ink, 1.1));
        p.setBrush(Orange);
        p.drawRect(QRectF(-7, -1.9, 9.5, 3.8));
        const QPointF point[] = {{2.5, -1.9}, {6, 0}, {2.5, 1.9}};
        p.setBrush(Tape);
        p.drawPolygon(point, 3);
        p.restore();
        break;
    }
    case TGlyph::SearchAgain: {
        // A circular arrow turning anticlockwise.
        const QPointF centre(12, 12);
        const qreal radius = 7.5, start = 60, span = 270;
        p.setPen(QPen(Blue, 2.8, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree, anticlockwise from three o'clock: 60 and 270
        // degrees become 960 and 4320.
        p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                  int(start * 16), int(span * 16));
        // The arc ends at 330 degrees. Sine is negated because y grows downwards here, so the tip
        // lies near (18.5, 15.75).
        const qreal end = (start + span) * std::numbers::pi / 180;
        const QPointF tip = centre + QPointF(radius * std::cos(end), -radius * std::sin(end));
        const QPointF ahead(-std::sin(end), -std::cos(end)); // direction of travel
        // Both vectors have length 1: ahead is (0.5, -0.87), up and to the right, and across is at
        // right angles to it. The head therefore reaches 3.6 past the arc's end and is 6.8 wide at
        // its base, whatever start and span are.
        const QPointF across(ahead.y(), -ahead.x());
        const QPointF head[] = {tip + ahead * 3.6, tip + across * 3.4, tip - across * 3.4};
        p.setPen(Outline(Blue, 1));
        p.setBrush(Blue);
        p.drawPolygon(head, 3);
        break;
    }
    case TGlyph::Start: {
        const QPointF points[] = {{7, 4}, {20, 12}, {7, 20}};
        p.setPen(Outline(Green.darker(140)));
        p.setBrush(Green);
        p.drawPolygon(points, 3);
        break;
    }
    case TGlyph::Stop: {
        QPointF points[8];
        for (int i = 0; i < 8; ++i) {
            // The half step of 22.5 degrees gives the octagon flat sides at top, bottom, left and
            // right instead of corners.
            const qreal a = (22.5 + 45 * i) * std::numbers::pi / 180;
            points[i] = QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a));
        }
        p.setPen(Outline(Red.darker(140)));
        p.setBrush(Red);
        p.drawPolygon(points, 8);
        p.setPen(Outline(Paper, 2.4));
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        break;
    }
    case TGlyph::AllMatches:
        // Files, one under the other, each with its line.
        for (qreal y : {5.0, 12.0, 19.0}) {
            p.setPen(Outline(Ink, 1.1));
            p.setBrush(Marker);
            p.drawRect(QRectF(2.5, y - 2.3, 4.6, 4.6));
            p.setPen(Outline(Ink, 1.8));
            p.drawLine(QPointF(10, y), QPointF(21, y));
        }
        break;
    case TGlyph::MatchingLines:
        DrawPage(p, QRectF(4.5, 2.5, 15, 19));
        p.setPen(Qt::NoPen);
        p.setBrush(Marker);
        // The bars are centred on y 12.8 and 19.2, the second and fourth of the lines drawn below
        // from 9.6 in steps of 3.2. A change to that top or step must move the bars too. They go
        // first so that the text stays on top.
        p.drawRect(QRectF(6.3, 11.4, 11.4, 2.8));
        p.drawRect(QRectF(6.3, 17.8, 11.4, 2.8));
        DrawLines(p, 7.5, 16.5, 9.6, 4);
        break;
    case TGlyph::WholeFile:
    case TGlyph::TextFile:
        DrawTextPage(p);
        break;
    case TGlyph::NextFile:
        Rotated(p, 0, Blue);
        break;
    case TGlyph::PreviousFile:
        Rotated(p, 180, Blue);
        break;
    case TGlyph::NextMatch:
        Rotated(p, 90, Green);
        break;
    case TGlyph::PreviousMatch:
        Rotated(p, -90, Green);
        break;
    case TGlyph::HorizontalSplit:
        DrawWindow(p, QRectF(2.5, 3.5, 19, 17), 1);
        break;
    case TGlyph::VerticalSplit:
        DrawWindow(p, QRectF(2.5, 3.5, 19, 17), 2);
        break;
    case TGlyph::NewWindow:
        DrawWindow(p, QRectF(2.5, 3, 16, 13.5), 0);
        // A wider white plus under the green one leaves a rim of 1.25 units that separates it from
        // the window frame.
        p.setPen(Outline(Paper, 5.5));
        p.drawLine(QPointF(17.5, 13), QPointF(17.5, 22));
        p.drawLine(QPointF(13, 17.5), QPointF(22, 17.5));
        p.setPen(Outline(Green, 3));
        p.drawLine(QPointF(17.5, 13), QPointF(17.5, 22));
        p.drawLine(QPointF(13, 17.5), QPointF(22, 17.5));
        break;
    case TGlyph::Help: {
        p.setPen(Outline(Blue.darker(140)));
        p.setBrush(Blue);
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        // The question mark as a stroke: a hook and a dot.
        QPainterPath hook;
        hook.moveTo(8.8, 9.3);
        hook.cubicTo(8.8, 5.2, 15.2, 5.2, 15.2, 9.1);
        hook.cubicTo(15.2, 11.6, 12, 11.6, 12, 14.3);
        p.setPen(Outline(Paper, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(Paper);
        p.drawEllipse(QPointF(12, 17.8), 1.5, 1.5);
        break;
    }
    case TGlyph::BinaryFile: {
        DrawPage(p, QRectF(4.5, 2.5, 15, 19));
        // Bits: a fixed pattern of filled and empty cells.
        static const char bits[] = "101"
                                   "011"
                                   "110"
                                   "100";
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        // Cell i sits in column i % 3 and row i / 3: i = 5 is a '1' and is drawn at (13.8, 11.7).
        // The count must match the string, three cells to a row.
        for (int i = 0; i < 12; ++i)
            if (bits[i] == '1')
                p.drawRect(QRectF(7 + (i % 3) * 3.4, 8.5 + (i / 3) * 3.2, 2.4, 2.2));
        break;
    }
    case TGlyph::Archive:
        p.setPen(Outline(Brown.darker(150)));
        p.setBrush(Brown);
        p.drawRect(QRectF(3.5, 8.5, 17, 12.5));
        p.setBrush(LightBrown);
        p.drawRect(QRectF(2.5, 4.5, 19, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(Tape);
        p.drawRect(QRectF(10.5, 4.5, 3, 16.5));
        // The tape has covered parts of both outlines, so box and lid are stroked again without a
        // fill.
        p.setPen(Outline(Brown.darker(150)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3.5, 8.5, 17, 12.5));
        p.drawRect(QRectF(2.5, 4.5, 19, 4));
        break;
    }
}

// Draws a glyph at any size; pixmaps are kept per size and mode.
class TGlyphEngine : public QIconEngine {
public:
    explicit TGlyphEngine(TGlyph glyph) : Glyph(glyph) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The picture is made in device pixels: a 16 x 16 rect at ratio 1.5 asks for 24 x 24
        // pixels. The ratio is set on the local copy, so the stored pixmap stays at 1. A painter
        // without a device counts as ratio 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = pixmap(rect.size() * ratio, mode, state);
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // Modes other than Disabled share one picture, and the on/off state is ignored. A 16 x 16
        // disabled icon has the key "16x16/1".
        const QString key = QStringLiteral("%1x%2/%3")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(mode == QIcon::Disabled ? 1 : 0);
        if (auto found = Pixmaps.constFind(key); found != Pixmaps.constEnd()) return *found;
        QPixmap image(size);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is handed to the style or stored.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // The grid is fitted to the shorter side and centred: a 32 x 16 request gives side 16,
            // a shift of 8 to the right and a scale of 2/3.
            const qreal side = std::min(size.width(), size.height());
            p.translate((size.width() - side) / 2, (size.height() - side) / 2);
            p.scale(side / 24.0, side / 24.0);
            Draw(p, Glyph);
        }
        // The application's style does the greying, so disabled glyphs match its other disabled
        // icons; without an application object the picture stays in colour.
        if (mode == QIcon::Disabled && qApp) {
            QStyleOption option;
            option.palette = QApplication::palette();
            image = QApplication::style()->generatedIconPixmap(QIcon::Disabled, image, &option);
        }
        Pixmaps.insert(key, image);
        return image;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The copy takes the glyph but starts with an empty store, and the caller owns it.
    QIconEngine* clone() const override { return new TGlyphEngine(Glyph); }
    QString key() const override { return QStringLiteral("lintrove-glyph"); }

private:
    TGlyph Glyph;
    QHash<QString, QPixmap> Pixmaps;
};

} // namespace

QIcon GlyphIcon(TGlyph glyph) {
    // One icon per glyph, so its pixmaps are drawn once per size.
    static QHash<int, QIcon> icons;
    auto found = icons.find(int(glyph));
    // The QIcon takes ownership of the engine. Returned copies share it, and with it the pixmaps
    // already drawn.
    if (found == icons.end()) found = icons.insert(int(glyph), QIcon(new TGlyphEngine(glyph)));
    return *found;
}

QIcon ThemeIcon(const QString& themeName, TGlyph fallback) {
    // The fallback is looked up even when the theme has the icon, which costs little since nothing
    // is drawn until a pixmap is asked for.
    return QIcon::fromTheme(themeName, GlyphIcon(fallback));
}

TGlyph FileClassGlyph(const TFileData& record) {
    // Membership of an archive is tested before the file's class, so a text file inside a ZIP
    // shows the archive picture.
    if (record.InZip) return TGlyph::Archive;
    if (UpperAscii(record.Extension) == ".ZIP") return TGlyph::Archive;
    return record.FileClass == FileClassText ? TGlyph::TextFile : TGlyph::BinaryFile;
}

} // namespace lintrove
