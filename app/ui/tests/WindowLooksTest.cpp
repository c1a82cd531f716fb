// WindowLooksTest.cpp - what the window shows beside the texts: the toolbar's
// pictures with and without an icon theme, a picture on every results row,
// the sort indicator on the sorted column, and the dates of a locale without
// date formats of its own.
#include "WindowTestSupport.h"

#include "ui/AppIcons.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QToolBar>
#include <QTreeView>

#include "support/TestZip.h"

using namespace lintrove;
using namespace lintrove::testing;

namespace {

// Opaque and plain, so a single pixel of a picture tells whether the theme supplied it.
const QColor ThemeRed(0xff, 0x00, 0x00);

// The fixed pixel format matters because QImage's == also compares formats. Two equal drawings
// held in different formats would otherwise count as different.
QImage Picture(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Looks at alpha alone, so a fully transparent picture has no ink whatever colour its pixels
// carry. A null image has no pixels to visit and gives false.
bool HasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

// An icon theme of its own in folder: solid red icons of the given names.
void MakeTheme(const QString& folder, const QStringList& actions, const QStringList& types) {
    // Both folders are made even when one list of names is empty, as index.theme below names both.
    QDir(folder).mkpath("looks-test/24x24/actions");
    QDir(folder).mkpath("looks-test/16x16/mimetypes");
    QFile index(folder + "/looks-test/index.theme");
    index.open(QIODevice::WriteOnly);
    index.write("[Icon Theme]\nName=Looks test\nDirectories=24x24/actions,16x16/mimetypes\n\n"
                "[24x24/actions]\nSize=24\nContext=Actions\nType=Fixed\n\n"
                "[16x16/mimetypes]\nSize=16\nContext=MimeTypes\nType=Fixed\n");
    index.close();
    // QVERIFY returns from the lambda only. A picture that can't be saved marks the test as
    // failed, but the loops below still go on to the next name.
    auto write = [&](const QString& path, int size) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(ThemeRed);
        QVERIFY(image.save(path));
    };
    for (const QString& name : actions)
        write(folder + "/looks-test/24x24/actions/" + name + ".png", 24);
    for (const QString& name : types)
        write(folder + "/looks-test/16x16/mimetypes/" + name + ".png", 16);
}

// Both settings hold for the whole process, not for one window, so a theme stays in use until the
// next call. The given folder replaces the earlier search paths. Tests call this before they build
// their window.
void UseTheme(const QString& folder, const QString& name) {
    QIcon::setThemeSearchPaths({folder});
    QIcon::setThemeName(name);
}

QTreeView* Details(TTestWindow& w) {
    return w.Form.FileListBox()->Details();
}

// Looks the row up by name, so tests needn't rely on the order in which a search lists its files.
// A cell without a decoration gives a null icon.
QIcon RowIcon(TTestWindow& w, const QString& name) {
    const int row = w.Names().indexOf(name);
    return Details(w)->model()->index(row, ColumnName).data(Qt::DecorationRole).value<QIcon>();
}

} // namespace

class WindowLooksTest : public QObject {
    Q_OBJECT
    std::unique_ptr<THome> Home;
    std::unique_ptr<QTemporaryDir> Files;
    // Kept apart from Files, so the theme's own files never lie in the folder being searched.
    std::unique_ptr<QTemporaryDir> Themes;

private slots:
    // Runs before each test and each data row, so every run starts with empty folders.
    void init() {
        Home = std::make_unique<THome>();
        Files = std::make_unique<QTemporaryDir>();
        Themes = std::make_unique<QTemporaryDir>();
        // No theme of this name exists in the empty folder, so theme lookups fail unless a test
        // calls UseTheme again. This also drops a theme left set by the test before.
        UseTheme(Themes->path(), "none-installed");
    }
    // Runs after failed tests too. The window is a local of the test function, so it is gone
    // before the folders are removed.
    void cleanup() {
        Files.reset();
        Themes.reset();
        Home.reset();
    }

    void toolbarButtonsShowThemeIconsWithOwnPicturesBehind_data() {
        QTest::addColumn<bool>("withTheme");
        QTest::newRow("no icon theme") << false;
        QTest::newRow("a theme with some icons") << true;
    }
    // Draws each button at 24 pixels and sorts the pictures into the theme's red ones and the
    // program's own, which must all differ from one another.
    void toolbarButtonsShowThemeIconsWithOwnPicturesBehind() {
        QFETCH(bool, withTheme);
        if (withTheme) {
            // Just two names are supplied, so one window shows both cases: print and stop come
            // from the theme, while next file has to fall back.
            MakeTheme(Themes->path(), {"document-print", "process-stop"}, {});
            UseTheme(Themes->path(), "looks-test");
        }
        TTestWindow w;
        w.Form.show();
        auto* bar = w.Form.findChild<QToolBar*>("Toolbar");
        QVERIFY(bar);
        QList<QImage> pictures;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator()) continue;
            const QImage picture = Picture(action->icon(), 24);
            QVERIFY2(HasInk(picture), qPrintable(action->objectName()));
            // Theme pictures are identical red squares. Without this skip, print and stop would
            // fail the check for look-alike buttons.
            if (picture.pixelColor(12, 12) == ThemeRed) continue; // the theme's own
            QVERIFY2(!pictures.contains(picture),
                     qPrintable(action->objectName() + " looks like another button"));
            pictures << picture;
        }
        // Guards against a loop that passed because it met no picture of the program's own.
        QVERIFY(!pictures.isEmpty());
        const QImage print = Picture(w.Form.Command("PrintButton")->icon(), 24);
        const QImage stop = Picture(w.Form.Command("StopButton")->icon(), 24);
        // Comparing with withTheme checks both ways: red must appear with the theme and must not
        // appear without it.
        QCOMPARE(print.pixelColor(12, 12) == ThemeRed, withTheme);
        QCOMPARE(stop.pixelColor(12, 12) == ThemeRed, withTheme);
        // A name the theme lacks falls back to the program's own picture.
        QCOMPARE(Picture(w.Form.Command("NextFileButton")->icon(), 24),
                 Picture(GlyphIcon(TGlyph::NextFile), 24));
        // Disabled buttons (Stop, while idle) show their picture greyed.
        QVERIFY(!w.Enabled("StopButton"));
        // Asks for the Disabled picture directly, whatever state the action is in. What is checked
        // is that something stays visible.
        QVERIFY(HasInk(w.Form.Command("NextFileButton")
                           ->icon()
                           .pixmap(QSize(24, 24), QIcon::Disabled)
                           .toImage()));
    }

    void everyRowShowsAPictureOfItsClassWithoutATheme() {
        WriteFile(*Files, "notes.txt", "a needle here\n");
        WriteFile(*Files, "data.bin", QByteArray("\x01\x02 needle", 9));
        // The length is given because the bytes contain zeros. Without it QByteArray would stop at
        // the first one, after four bytes, and the needle would be lost.
        WriteFile(*Files, "bundle.zip", QByteArray("PK\x03\x04\x00\x00 needle stored", 21));
        WriteFile(*Files, "page.html", "<p>needle</p>\n");
        TTestWindow w;
        w.Form.show();
        w.Search(Files->path().toStdString(), "needle", "*.*");
        QCOMPARE(w.Rows(), 4);
        const struct {
            const char* name;
            TGlyph glyph;
        } cases[] = {{"notes.txt", TGlyph::TextFile},
                     {"page.html", TGlyph::TextFile},
                     {"data.bin", TGlyph::BinaryFile},
                     {"bundle.zip", TGlyph::Archive}};
        for (const auto& c : cases) {
            const QIcon icon = RowIcon(w, c.name);
            // Tells a missing icon apart from a wrong one, which the next check reports.
            QVERIFY2(!icon.isNull(), c.name);
            QVERIFY2(Picture(icon, 16) == Picture(GlyphIcon(c.glyph), 16), c.name);
        }
        // The three classes are told apart at a glance.
        const QImage text = Picture(GlyphIcon(TGlyph::TextFile), 16);
        const QImage binary = Picture(GlyphIcon(TGlyph::BinaryFile), 16);
        const QImage archive = Picture(GlyphIcon(TGlyph::Archive), 16);
        // All three pairs are needed, since text and archive could be equal while both differ from
        // binary. If two were equal, the loop above couldn't notice a mix-up of those classes.
        QVERIFY(text != binary && binary != archive && text != archive);
        // The other columns have no picture.
        QVERIFY(Details(w)->model()->index(0, ColumnFolder).data(Qt::DecorationRole).isNull());
    }

    void aZipMemberRowShowsTheArchivePicture() {
        WriteFile(*Files, "plain.txt", "a needle here\n");
        QVERIFY(
            WriteZip(Files->filePath("pack.zip").toStdString(), "member.txt", "a zipped needle\n"));
        TTestWindow w;
        w.Form.show();
        // Has to be set before the search starts, or the member would not be looked for.
        w.Form.SearchData().SearchZips = true;
        w.Search(Files->path().toStdString(), "needle", "*.*");
        QVERIFY(w.Errors.isEmpty());
        const int member = w.Names().indexOf("member.txt");
        // Must come before Record(member), as indexOf gives -1 for a name that isn't listed.
        QVERIFY(member >= 0);
        QVERIFY(w.Form.FileListBox()->Model()->Record(member)->InZip);
        QCOMPARE(Picture(RowIcon(w, "member.txt"), 16), Picture(GlyphIcon(TGlyph::Archive), 16));
        QCOMPARE(Picture(RowIcon(w, "plain.txt"), 16), Picture(GlyphIcon(TGlyph::TextFile), 16));
    }

    void anUnreadableFileShowsTheBinaryPicture() {
        // Its class stays unknown, shown as "B" and pictured so.
        WriteFile(*Files, "locked.txt", "text\n");
        TFileData locked(Files->path().toStdString(), "locked.txt");
        // The class is set by hand and the row added straight to a list box, so the test needs
        // neither a search nor a file that really can't be read.
        locked.FileClass = FileClassUnknown;
        // Declared after locked and so destroyed before it, which keeps the pointer passed to
        // AddRow valid for the box's whole life.
        TFileListBox box;
        box.Model()->AddRow(&locked);
        box.Model()->Flush();
        box.show();
        const QModelIndex name = box.Details()->model()->index(0, ColumnName);
        QCOMPARE(box.Details()->model()->index(0, ColumnClass).data().toString(), QString("B"));
        QCOMPARE(Picture(name.data(Qt::DecorationRole).value<QIcon>(), 16),
                 Picture(GlyphIcon(TGlyph::BinaryFile), 16));
    }

    void aTypeIconOfTheThemeWinsOverTheClassPicture() {
        // The theme has an icon for plain text only, so notes.txt turns red while data.bin keeps
        // the program's picture.
        MakeTheme(Themes->path(), {}, {"text-plain"});
        UseTheme(Themes->path(), "looks-test");
        WriteFile(*Files, "notes.txt", "a needle here\n");
        WriteFile(*Files, "data.bin", QByteArray("\x01\x02 needle", 9));
        TTestWindow w;
        w.Form.show();
        w.Search(Files->path().toStdString(), "needle", "*.*");
        QCOMPARE(w.Rows(), 2);
        QCOMPARE(Picture(RowIcon(w, "notes.txt"), 16).pixelColor(8, 8), ThemeRed);
        QCOMPARE(Picture(RowIcon(w, "data.bin"), 16), Picture(GlyphIcon(TGlyph::BinaryFile), 16));
    }

    void theSortedColumnShowsTheIndicatorInTheDirectionOfTheRows() {
        // The files hold 305, 105 and 205 bytes for b, a and c. The order by size thus differs
        // from the order by name in both directions, and no step can pass on the wrong column.
        WriteFile(*Files, "b.txt", "hit\n" + QByteArray(300, 'x') + "\n");
        WriteFile(*Files, "a.txt", "hit\n" + QByteArray(100, 'x') + "\n");
        WriteFile(*Files, "c.txt", "hit\n" + QByteArray(200, 'x') + "\n");
        TTestWindow w;
        w.Form.resize(900, 560);
        w.Form.show();
        w.Search(Files->path().toStdString(), "hit");
        QCOMPARE(w.Rows(), 3);
        QHeaderView* header = Details(w)->header();
        QVERIFY(!header->isSortIndicatorShown());
        // Sends a real mouse click just inside the column's left edge, so the header's own click
        // handling is tested as well.
        auto click = [&](int column) {
            const QPoint at(header->sectionViewportPosition(column) + 4, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        };
        // The steps build on each other and can't be reordered freely: a first click picks the
        // column's starting direction, a second one on the same column reverses it. Each file has
        // one match, so the last step is all ties, listed by rising name although the indicator
        // says descending.
        const struct {
            int column;
            Qt::SortOrder order;
            QStringList names;
        } steps[] = {
            {ColumnSize, Qt::DescendingOrder, {"b.txt", "c.txt", "a.txt"}}, // largest first
            {ColumnSize, Qt::AscendingOrder, {"a.txt", "c.txt", "b.txt"}},
            {ColumnName, Qt::AscendingOrder, {"a.txt", "b.txt", "c.txt"}},
            {ColumnName, Qt::DescendingOrder, {"c.txt", "b.txt", "a.txt"}},
            {ColumnMatches, Qt::DescendingOrder, {"a.txt", "b.txt", "c.txt"}}, // ties by name
        };
        for (const auto& step : steps) {
            click(step.column);
            QCOMPARE(w.Names(), step.names);
            QVERIFY(header->isSortIndicatorShown());
            QCOMPARE(header->sortIndicatorSection(), step.column);
            QCOMPARE(header->sortIndicatorOrder(), step.order);
        }
        // A click that sorts nothing (a view is loading) leaves the indicator.
        w.Form.ProgramData().RunState = RunStateLoadingView;
        click(ColumnSize);
        // Back to idle before the checks and the new search below.
        w.Form.ProgramData().RunState = RunStateIdle;
        // The last sort was by matches, descending, so both values must still be those and not the
        // clicked size column.
        QCOMPARE(header->sortIndicatorSection(), int(ColumnMatches));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // A picture to look at by eye; no check depends on it.
        w.Form.grab().save("/tmp/lintrove-looks-sorted.png");
        // A new search lists in the order found: no column is sorted.
        w.Search(Files->path().toStdString(), "hit");
        QVERIFY(!header->isSortIndicatorShown());
    }

    // The first two rows expect ISO dates, while en_GB shows that a locale with formats of its own
    // keeps them. Midnight is expected as the date alone, without a time.
    void datesOfALocaleWithoutDateFormatsAreIsoDates_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("afternoon");
        QTest::addColumn<QString>("midnight");
        QTest::newRow("C") << QString("C") << QString("2026-12-14 17:05:04")
                           << QString("2026-12-14");
        QTest::newRow("POSIX") << QString("POSIX") << QString("2026-12-14 17:05:04")
                               << QString("2026-12-14");
        QTest::newRow("en_GB as before")
            << QString("en_GB") << QString("14/12/2026 17:05:04") << QString("14/12/2026");
    }
    void datesOfALocaleWithoutDateFormatsAreIsoDates() {
        QFETCH(QString, locale);
        QFETCH(QString, afternoon);
        QFETCH(QString, midnight);
        // Set before the window exists and any row is filled.
        InitDateFormats(locale.toStdString());
        const struct {
            const char* name;
            QTime time;
        } files[] = {{"afternoon.txt", QTime(17, 5, 4)}, {"midnight.txt", QTime(0, 0)}};
        for (const auto& f : files) {
            WriteFile(*Files, f.name, "when\n");
            QFile file(Files->filePath(f.name));
            // setFileTime needs an open file. ReadWrite doesn't truncate, so the text "when" stays
            // in place for the search to find.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The QDateTime is in local time, so the expected texts don't depend on the machine's
            // time zone.
            QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 14), f.time),
                                     QFileDevice::FileModificationTime));
        }
        TTestWindow w;
        w.Form.show();
        w.Search(Files->path().toStdString(), "when");
        QCOMPARE(w.Rows(), 2);
        auto shown = [&](const QString& name) {
            return Details(w)
                ->model()
                ->index(w.Names().indexOf(name), ColumnDateTime)
                .data(Qt::DisplayRole)
                .toString();
        };
        QCOMPARE(shown("afternoon.txt"), afternoon);
        QCOMPARE(shown("midnight.txt"), midnight);
    }
};

// Supplies main with an application object, which the widgets and pixmaps here need. The moc file
// is included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(WindowLooksTest)
#include "WindowLooksTest.moc"
