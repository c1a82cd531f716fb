// WindowSearchBench.cpp - one command-line search through the real window,
// timed from the start of the run to "Search complete".
//
//   window_search_bench [--rows FILE] [--hidden] [--stop-after MS] -- PARAMETER...
//
// The PARAMETERs are the window's command line (options, search string,
// file specifications, folder). The window is shown (unless --hidden) on
// whatever platform Qt is given (offscreen, xcb under Xvfb), comes up idle,
// and then runs its start-up step with the parameters, as a window started
// with them does. Prints "seconds S" and the summary on standard output;
// with --rows, writes the listed rows to FILE top to bottom, tab-separated
// in the console twin's --list form, so the two can be compared. Settings
// come from a fresh folder of their own unless LINTROVE_HOME is set. With
// --stop-after, a timer presses Stop MS milliseconds into the run and the
// driver prints when it was pressed and when the run had ended (the
// window's answer time). Exit status 0 when the run ended with "Search
// complete" (or, with --stop-after, "Search terminated by user"), 1 otherwise.
#include "output/RowTexts.h"
#include "platform/dates/DateTime.h"
#include "ui/FileListBox.h"
#include "ui/MainForm.h"
#include "ui/ResultsModel.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace lintrove;

namespace {

// Lets events through until done() holds or timeoutMs pass.
template <class F> bool ProcessUntil(F done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool WriteRows(const TMainForm& form, const char* path) {
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    const TResultsModel* model = form.FileListBox()->Model();
    const int n = model->Count();
    for (int i = 0; i < n; ++i) {
        const TRowTexts row = RowTexts(*model->Record(i));
        std::string line = row.Name;
        for (const std::string* text :
             {&row.TextOrBinary, &row.Type, &row.Folder, &row.Matches, &row.Size, &row.DateTime}) {
            line += '\t';
            line += *text;
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const char* rowsFile = nullptr;
    bool hidden = false;
    int stopAfterMs = -1;
    TStringList parameters;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        if (options && std::strcmp(argv[i], "--") == 0) {
            options = false;
        } else if (options && std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
            rowsFile = argv[++i];
        } else if (options && std::strcmp(argv[i], "--stop-after") == 0 && i + 1 < argc) {
            stopAfterMs = std::atoi(argv[++i]);
        } else if (options && std::strcmp(argv[i], "--hidden") == 0) {
            hidden = true;
        } else {
            parameters.push_back(argv[i]);
        }
    }
    if (parameters.empty()) {
        std::fputs("usage: window_search_bench [--rows FILE] [--hidden] -- PARAMETER...\n", stderr);
        return 2;
    }

    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("LINTROVE_HOME"))
        qputenv("LINTROVE_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lintrove");
    InitDateFormats();

    TMainForm form(true);
    // Up idle: no dialog at start, nothing after the search, and every
    // question and message to standard error instead of a modal box.
    form.CommandLine().clear();
    form.ProgramData().ExpertMode = true;
    form.ProgramData().ShowDlgOnStart = false;
    form.ProgramData().OMWAS = false;
    form.ProgramData().ExitConfirm = false;
    form.Services().Message = [](const QString& caption, const QString& title,
                                 const QString& text) {
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(caption), qPrintable(title),
                     qPrintable(text));
    };
    form.Services().ReportError = [](const QString& text) {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    };
    form.Services().AskYesNo = [](const QString&, const QString&) { return false; };
    form.Services().ExecDialog = [](QDialog&) { return int(QDialog::Rejected); };

    if (!hidden) {
        form.show();
        if (!ProcessUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); },
                          10000)) {
            std::fputs("window_search_bench: the window was never exposed\n", stderr);
            return 2;
        }
    }
    ProcessUntil([&] { return !form.SplashTimer()->isActive(); }, 10000);
    // Settle: the first paint of the idle window is not part of the run.
    {
        QEventLoop settle;
        QTimer::singleShot(200, &settle, &QEventLoop::quit);
        settle.exec();
    }
    // How often the run let events through.
    long pumps = 0;
    form.Services().OnPump = [&pumps] { ++pumps; };

    form.CommandLine() = parameters;
    QElapsedTimer clock;
    qint64 stopPressedNs = -1;
    if (stopAfterMs >= 0)
        QTimer::singleShot(stopAfterMs, &form, [&] {
            stopPressedNs = clock.nsecsElapsed();
            form.Command("StopButton")->trigger();
        });
    clock.start();
    form.SplashTimerTimer();
    const qint64 endNs = clock.nsecsElapsed();
    const double seconds = static_cast<double>(endNs) / 1e9;

    const bool complete =
        form.StatusText() ==
        QLatin1String(stopAfterMs >= 0 ? "Search terminated by user" : "Search complete");
    if (stopAfterMs >= 0)
        std::printf("stop due %d ms, pressed %.1f ms, run ended %.1f ms\n", stopAfterMs,
                    static_cast<double>(stopPressedNs) / 1e6, static_cast<double>(endNs) / 1e6);
    std::printf("seconds %.4f\n", seconds);
    std::printf("pumps %ld\n", pumps);
    std::printf("status %s\n", qPrintable(form.StatusText()));
    std::printf("details %s\n", qPrintable(form.DetailsText(0)));
    std::printf("visible %d\n", form.isVisible() ? 1 : 0);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    if (rowsFile && !WriteRows(form, rowsFile)) {
        std::fprintf(stderr, "window_search_bench: cannot write %s\n", rowsFile);
        return 2;
    }
    return complete ? 0 : 1;
}
