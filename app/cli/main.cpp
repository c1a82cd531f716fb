// main.cpp - lintrove, the console twin of the Lintrove window.
//
// The same engine and the same command line as the window, for scripts,
// tests and benchmarks. The parameters start as a missing default.par gives
// them, except CountFilesFirst, which only -C switches on (there is no
// progress bar to size); -F loads a parameter file over them. Exit status:
// 0 a match was found, 1 none, 2 the search could not run as asked,
// 130 stopped by an interrupt (SIGINT, SIGTERM, SIGHUP) or by the reader of
// standard output going away (SIGPIPE).
//
// --replace runs the replace engine over the listed files once the search is
// complete (and its rows and document are written, as they read the files
// as the search saw them). Its exit status is its own: 0 a replacement was
// made, 1 none, 2 the run could not be done as asked or a file was not
// changed. An interrupt (SIGINT, SIGTERM or SIGHUP) during the replace only
// asks it to stop before the next change; it never ends the process in the
// middle of a file's commit: the file in work keeps its original, its
// temporary files are removed, and the exit status is 130.
//
// --dry-run shows the replace as a unified diff and writes nothing; a run
// that changes originals keeps them in the undo journal first (unless
// --no-undo), and --undo takes the last such run back.
//
// Every start first finishes or undoes the in-place rewrites a killed run
// left unfinished, and says so on standard error.
#include "cli/ConsoleDocument.h"
#include "cli/ConsoleHost.h"
#include "cli/ConsoleOptions.h"
#include "cli/ConsoleOutput.h"
#include "cli/ConsoleReplaceHost.h"
#include "cli/ConsoleShell.h"
#include "cli/ConsoleViewHost.h"
#include "engine/ReplaceEngine.h"
#include "engine/SearchEngine.h"
#include "engine/SearchRun.h"
#include "engine/ZipSearch.h"
#include "model/FileList.h"
#include "model/Profile.h"
#include "model/ProgramData.h"
#include "model/ReplaceData.h"
#include "model/SearchData.h"
#include "model/SearchStats.h"
#include "output/AllMatches.h"
#include "output/HTMLWin.h"
#include "platform/dates/DateTime.h"
#include "platform/files/FileIO.h"
#include "platform/files/Paths.h"
#include "platform/files/ReplaceJournal.h"
#include "platform/files/TempFolder.h"
#include "text/Rep.h"

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef LINTROVE_PRODUCT_VERSION
#define LINTROVE_PRODUCT_VERSION "0"
#endif

namespace lintrove {
namespace {

enum : int { ExitMatch = 0, ExitNoMatch = 1, ExitTrouble = 2, ExitInterrupted = 130 };

// The running engine's stop flag, set from the interrupt handler (a
// lock-free atomic store is safe there).
std::atomic<bool>* StopFlag = nullptr;
// Standard output's reader has gone (SIGPIPE): the run stops as on an
// interrupt, and the failed writes are not reported.
volatile sig_atomic_t OutputClosed = 0;

extern "C" void OnInterrupt(int signal) {
    if (signal == SIGPIPE) OutputClosed = 1;
    if (StopFlag) StopFlag->store(true);
}

// once: a second interrupt ends the process at once (a search changes no
// file; its temporary folder is removed by the next start); otherwise every
// interrupt only sets the flag (a replace must not be ended while it writes
// a file). A closed pipe never ends the process: every write after it
// fails as well, and the run must still reach its exit step, which removes
// the temporary folder.
void InstallInterruptHandler(bool once = true) {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = once ? SA_RESETHAND : 0;
    // A closed terminal (SIGHUP) and a polite kill stop the run as Ctrl-C does.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    action.sa_flags = 0;
    sigaction(SIGPIPE, &action, nullptr);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "lintrove: %s\n", message.c_str());
    return ExitTrouble;
}

// A parameter file is a regular file that can be read. Anything else (a
// FIFO, a device) is refused without waiting on it: it is opened without
// blocking and only looked at.
bool Readable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

// The all-matches document of the listed files and their kept records,
// copied to fileName whole: the size limit of the window's viewer does not
// apply to a file written for the user. False with error set when it could
// not be written.
bool WriteHtml(const TFileList& list, const std::string& description, int context,
               const std::atomic<bool>& stop, const std::string& fileName, std::string& error) {
    TConsoleViewHost viewHost(context, stop);
    THTMLWin win(nullptr, &viewHost);
    std::vector<const TFileData*> files;
    for (const auto& record : list)
        files.push_back(record.get());
    WriteAllMatches(win, files, description);
    if (!win.DocumentComplete() || !win.SaveCopy(fileName)) {
        error = "Unable to write the results document to " + fileName;
        return false;
    }
    return true;
}

// The listed record that path names: the path a row shows (a relative path
// is taken from the current folder), or failing that the same file under
// another name. Null when the file is not listed.
const TFileData* FindListed(const TFileList& list, const std::string& path) {
    const std::string full = path[0] == '/' ? path : JoinPath(CurrentDirectory(), path);
    for (const auto& record : list)
        if (ShownPath(*record) == path || ShownPath(*record) == full) return record.get();
    for (const auto& record : list)
        if (!record->InZip && SameFile(record->FullPath, full)) return record.get();
    return nullptr;
}

struct TReplaceOutcome {
    int Exit = ExitNoMatch;
    bool Interrupted = false;
};

// The replace run over the list (or its selected record) with the report
// on standard output.
TReplaceOutcome RunReplace(const TConsoleOptions& options, const TFileList& list,
                           const TFileData* selected, const std::string& searchText,
                           std::string& summary) {
    // The undo journal is the window's as well: its limits are the stored ones.
    TReplaceData replace;
    replace.ReadSettings();
    replace.ReplaceString = options.ReplaceString;
    // The host answers every question itself (Yes, or Cancel All on an
    // interrupt), which is what lets an interrupt stop the run cleanly.
    replace.Confirmation = true;
    replace.Overwrite = options.Overwrite;
    replace.MakeBackup = options.Backup;
    replace.Mode = selected ? ReplaceModeSelectedFile : ReplaceModeAllFiles;
    TProgramData program;
    program.SetDefaults();
    program.ShortFilenames = options.ShortNames;

    if (options.DryRun) {
        TConsolePreviewHost preview(stdout, stderr, CurrentDirectory());
        TReplaceEngine engine(replace, program, preview);
        engine.Preview(list, selected);
        TReplaceOutcome outcome;
        if (preview.WriteFailed()) {
            std::fprintf(stderr, "lintrove: write error on standard output: the diff is "
                                 "incomplete\n");
            outcome.Exit = ExitTrouble;
        } else if (preview.FilesRefused() > 0) {
            outcome.Exit = ExitTrouble;
        } else {
            outcome.Exit = preview.Changes() > 0 ? ExitMatch : ExitNoMatch;
        }
        return outcome;
    }

    std::atomic<bool> stop{false};
    TConsoleReplaceHost host(stdout, stop);
    host.SetEscapeNames(isatty(fileno(stdout)) != 0);
    TReplaceEngine engine(replace, program, host);
    engine.KeepUndo = !options.NoUndo;
    engine.SearchText = searchText;
    {
        // The signal settings of the run, undone however it ends.
        struct TRunSignals {
            explicit TRunSignals(std::atomic<bool>& flag) {
                StopFlag = &flag;
                InstallInterruptHandler(false);
                // A closed pipe shows as a failed write, which stops the run,
                // instead of ending the process between a file's changes and
                // its report.
                struct sigaction ignore {};
                ignore.sa_handler = SIG_IGN;
                sigemptyset(&ignore.sa_mask);
                sigaction(SIGPIPE, &ignore, &Pipe);
            }
            ~TRunSignals() {
                sigaction(SIGPIPE, &Pipe, nullptr);
                StopFlag = nullptr;
            }
            struct sigaction Pipe {};
        } signals(stop);
        engine.Run(list, selected);
    }

    summary = host.StatusText();
    TReplaceOutcome outcome;
    outcome.Interrupted = stop.load();
    if (engine.StoppedForUndoLimit()) {
        std::fprintf(stderr,
                     "lintrove: the originals this replace changes would take the undo journal "
                     "past its limit of %lld MiB; nothing was replaced. Give --no-undo to "
                     "replace without undo.\n",
                     static_cast<long long>(replace.UndoLimitMB));
        outcome.Exit = ExitTrouble;
    } else if (host.WriteFailed()) {
        std::fprintf(stderr, "lintrove: write error on standard output: the replace report is "
                             "incomplete\n");
        outcome.Exit = ExitTrouble;
    } else if (host.FilesNotChanged() > 0) {
        outcome.Exit = ExitTrouble;
    } else {
        outcome.Exit = host.Changes() > 0 ? ExitMatch : ExitNoMatch;
    }
    return outcome;
}

int Run(const std::vector<std::string>& params) {
    TConsoleOptions options;
    std::string error;
    if (!options.Parse(params, error)) {
        std::fprintf(stderr, "lintrove: %s\nTry 'lintrove --help' for more information.\n",
                     error.c_str());
        return ExitTrouble;
    }
    if (options.Help) {
        std::fputs(UsageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? ExitMatch : ExitTrouble;
    }
    if (options.Version) {
        std::printf("lintrove %s\n", LINTROVE_PRODUCT_VERSION);
        return std::fflush(stdout) == 0 ? ExitMatch : ExitTrouble;
    }
    // An in-place rewrite that a killed run left half done is dealt with
    // before anything else reads the files.
    for (const std::string& line : RecoverInterruptedReplaces())
        std::fprintf(stderr, "lintrove: %s\n", line.c_str());
    PinReplaceJournalFolder();
    if (options.Undo) {
        TConsoleUndoHost undoHost(stdout);
        const TUndoOutcome undone = UndoLastReplace(undoHost);
        if (undoHost.WriteFailed()) return Fail("write error on standard output");
        if (!undone.Found) return ExitNoMatch;
        return undone.Readable && undone.Refused == 0 ? ExitMatch : ExitTrouble;
    }
    // What one archive may extract, and the records a search may keep (for
    // the document and the replace run), are bounded by the window's
    // stored settings.
    TProgramData stored;
    stored.ReadSettings();
    const int32_t zipExtractLimit = stored.ZipExtractLimit;
    // Otherwise the console twin keeps out of the window's stored settings:
    // the view settings of the document writer are read from (and written
    // back to) a settings folder of this process alone, so they are the
    // defaults.
    if (options.Mode == TOutputMode::Html) {
        const std::string own = PrivateTempFolder();
        if (own.empty()) return Fail("Unable to create a temporary folder");
        setenv("LINTROVE_HOME", own.c_str(), 1);
    }

    // Every run makes its private temporary folder at the start, which sweeps
    // away the folders of runs that were killed.
    PrivateTempFolder();

    TSearchData data = TSearchData::Defaults();
    data.CountFilesFirst = false;
    std::string parFile;
    const int code = data.ParseCommandLine(options.Rest, parFile, CurrentDirectory());
    const bool countFirst = data.CountFilesFirst;
    if (code == TSearchData::StartParFile && !parFile.empty()) {
        // A parameter file that cannot be read would search with defaults
        // the user never asked for.
        if (!Readable(parFile)) return Fail("Unable to read parameter file " + parFile);
        TProfile profile;
        profile.FileName = parFile;
        data.LoadFromProfile(profile);
        data.CountFilesFirst = countFirst;
    } else if (code != TSearchData::StartSearch) {
        return Fail("Nothing to search: give a search string and file specifications, or "
                    "-FPARAMETER-FILE.\nTry 'lintrove --help' for more information.");
    }
    if (data.FileSpecs.empty() || data.Folders.empty())
        return Fail("Nothing to search: the parameters name no file specification or no folder");

    // The lines of an inverted search are those without a match: replacing
    // "at" them would change text that never matched.
    if (options.Replace && data.Invert)
        return Fail("--replace cannot be used with an inverted search (-v): its lines are the "
                    "ones that do not match");

    data.SearchFilesInList = false;
    if (options.Zip) data.SearchZips = true;
    if (options.Log) data.ShowLog = true;

    if (data.SearchMode == TSearchMode::Regex) {
        const TRep rep(EnginePatternText(data.SearchString, data.MatchCase));
        if (!rep.Compiled()) return Fail("Error in regular expression: " + rep.ErrorText());
    }

    // Full buffering for pipes and files; a terminal keeps line buffering.
    static char outBuffer[1 << 16];
    if (!isatty(fileno(stdout))) std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

    std::unique_ptr<TConsoleShell> shell;
    if (options.Mode == TOutputMode::List || options.Mode == TOutputMode::Csv)
        shell = std::make_unique<TConsoleShell>();
    TConsoleOutput output(stdout, options.Mode, options.Context, shell.get());
    output.SetNulAfterPaths(options.Null);
    output.SetEscapeNames(isatty(fileno(stdout)) != 0);
    struct stat outStat {};
    if (::fstat(fileno(stdout), &outStat) == 0 && S_ISREG(outStat.st_mode))
        output.SetOutputFile(outStat);
    TConsoleHost host(output, stderr, isatty(fileno(stderr)) != 0);
    TSearchStats stats;
    TFileList list;
    TSearchEngine engine(data, stats, list, host);
    engine.Threads = options.Threads;
    engine.RecordMemoryLimit = stored.RecordMemoryLimitBytes();
    host.AttachStats(&stats);
    // The document is written as the search finds, keeping no records,
    // unless the replace run keeps them anyway: it is then written from
    // them after the search.
    std::unique_ptr<TConsoleDocument> document;
    if (options.Mode == TOutputMode::Html && !options.Replace) {
        document = std::make_unique<TConsoleDocument>(options.Context, engine.StopRequested);
        if (!document->Begin())
            return Fail("Unable to write the results document to " + options.HtmlFile);
        host.SetDocument(document.get());
    }
    host.KeepRecords(options.Replace);
    TZipSearch zipSearch;
    zipSearch.ExtractLimit = zipExtractLimit;
    engine.SetZipSearcher(&zipSearch);
    TSearchRun run(engine);

    StopFlag = &engine.StopRequested;
    InstallInterruptHandler();
    output.Begin();
    try {
        run.RunSearch();
    } catch (const std::exception& failure) {
        StopFlag = nullptr;
        output.Finish();
        return Fail(failure.what());
    }

    bool written = output.Finish();
    // A search stopped at the record limit still writes the document of
    // what it kept; its log line said where it stopped.
    if (options.Mode == TOutputMode::Html && (stats.Completed || engine.RecordLimitReached)) {
        std::string htmlError;
        const bool htmlWritten =
            document ? document->Write(host.DetailsText(0), options.HtmlFile, htmlError)
                     : WriteHtml(list, host.DetailsText(0), options.Context, engine.StopRequested,
                                 options.HtmlFile, htmlError);
        if (!htmlWritten) {
            StopFlag = nullptr;
            return Fail(htmlError);
        }
    }
    StopFlag = nullptr;

    const auto summary = [&](const std::string& replaceStatus) {
        if (!options.Summary) return;
        std::fprintf(stderr, "%s\n%s\n%s\n", host.DetailsText(0).c_str(),
                     host.DetailsText(1).c_str(), host.StatusText().c_str());
        if (!replaceStatus.empty()) std::fprintf(stderr, "%s\n", replaceStatus.c_str());
    };
    // Nothing is replaced after an incomplete search, nor when the search's
    // own output already failed (the report would be lost too).
    if (!options.Replace || !written || !stats.Completed) {
        summary(std::string());
        if (OutputClosed) return ExitInterrupted;
        if (!written) return Fail("write error on standard output");
        if (engine.RecordLimitReached) return ExitTrouble;
        if (!stats.Completed) return ExitInterrupted;
        if (host.ErrorShown()) return ExitTrouble;
        return stats.FilesWithMatches > 0 ? ExitMatch : ExitNoMatch;
    }

    const TFileData* selected = nullptr;
    if (!options.SelectedPath.empty()) {
        selected = FindListed(list, options.SelectedPath);
        if (!selected) {
            summary(std::string());
            return Fail("--selected " + options.SelectedPath +
                        " is not among the files the search listed; nothing was replaced");
        }
    }
    std::string replaceStatus;
    const TReplaceOutcome outcome =
        RunReplace(options, list, selected, data.SearchString, replaceStatus);
    summary(replaceStatus);
    if (outcome.Interrupted) return ExitInterrupted;
    // A folder the search could not enter: the files in it were not replaced.
    if (host.ErrorShown()) return ExitTrouble;
    return outcome.Exit;
}

} // namespace
} // namespace lintrove

int main(int argc, char** argv) {
    // The user's locale gives the decimal separator of the rate line and
    // the date formats of the list.
    std::setlocale(LC_ALL, "");
    lintrove::InitDateFormats();
    const std::vector<std::string> params(argv + 1, argv + argc);
    try {
        return lintrove::Run(params);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "lintrove: %s\n", failure.what());
        return 2;
    }
}
