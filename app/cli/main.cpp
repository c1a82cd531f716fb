// main.cpp - lintrove, the console twin of the Lintrove window.
//
// The same engine and the same command line as the window, for scripts,
// tests and benchmarks. The parameters start as a missing default.par gives
// them, except CountFilesFirst, which only -C switches on (there is no
// progress bar to size); -F loads a parameter file over them. Exit status:
// 0 a match was found, 1 none, 2 the search could not run as asked,
// 130 stopped by an interrupt.
#include "AllMatches.h"
#include "CharClass.h"
#include "ConsoleHost.h"
#include "ConsoleOptions.h"
#include "ConsoleOutput.h"
#include "ConsoleShell.h"
#include "ConsoleViewHost.h"
#include "DateTime.h"
#include "FileList.h"
#include "HTMLWin.h"
#include "Paths.h"
#include "Profile.h"
#include "Rep.h"
#include "SearchData.h"
#include "SearchEngine.h"
#include "SearchRun.h"
#include "SearchStats.h"
#include "TempFolder.h"
#include "ZipSearch.h"

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

extern "C" void OnInterrupt(int) {
    if (StopFlag) StopFlag->store(true);
}

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // A second interrupt ends the process at once.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "lintrove: %s\n", message.c_str());
    return ExitTrouble;
}

// The parameters a missing default.par gives: a parameter file that does
// not exist, in the process's private folder, reads as all defaults.
void LoadDefaults(TSearchData& data) {
    TProfile profile;
    const std::string folder = PrivateTempFolder();
    profile.FileName = (folder.empty() ? std::string("/nonexistent") : folder) + "/defaults.par";
    data.LoadFromProfile(profile);
}

bool Readable(const std::string& path) {
    return std::ifstream(path, std::ios::binary).good();
}

// The all-matches document of the listed files, copied to fileName.
// False with error set when it could not be written.
bool WriteHtml(const TFileList& list, const std::string& description, int context,
               const std::atomic<bool>& stop, const std::string& fileName, std::string& error) {
    TConsoleViewHost viewHost(context, stop);
    THTMLWin win(nullptr, &viewHost);
    std::vector<const TFileData*> files;
    for (const auto& record : list)
        files.push_back(record.get());
    WriteAllMatches(win, files, description);
    if (win.IsTooLarge() || !win.DocumentComplete() || !win.SaveCopy(fileName)) {
        error = "Unable to write the results document to " + fileName;
        return false;
    }
    return true;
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
    // The console twin keeps out of the window's stored settings: the view
    // settings of the document writer are read from (and written back to) a
    // settings folder of this process alone, so they are the defaults.
    if (options.Mode == TOutputMode::Html) {
        const std::string own = PrivateTempFolder();
        if (own.empty()) return Fail("Unable to create a temporary folder");
        setenv("LINTROVE_HOME", own.c_str(), 1);
    }

    TSearchData data;
    LoadDefaults(data);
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

    data.SearchFilesInList = false;
    if (options.Zip) data.SearchZips = true;
    if (options.Log) data.ShowLog = true;

    if (data.SearchMode == 0) {
        // The text the engine compiles: upper-cased unless Match Case is set.
        const TRep rep(data.MatchCase ? data.SearchString : UpperAscii(data.SearchString));
        if (!rep.Compiled()) return Fail("Error in regular expression: " + rep.ErrorText());
    }

    // Full buffering for pipes and files; a terminal keeps line buffering.
    static char outBuffer[1 << 16];
    if (!isatty(fileno(stdout))) std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

    std::unique_ptr<TConsoleShell> shell;
    if (options.Mode == TOutputMode::List || options.Mode == TOutputMode::Csv)
        shell = std::make_unique<TConsoleShell>();
    TConsoleOutput output(stdout, options.Mode, options.Context, shell.get());
    TConsoleHost host(output, stderr, isatty(fileno(stderr)) != 0);
    TSearchStats stats;
    TFileList list;
    TSearchEngine engine(data, stats, list, host);
    host.AttachStats(&stats);
    TZipSearch zipSearch;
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
    if (options.Mode == TOutputMode::Html && stats.Completed) {
        std::string htmlError;
        if (!WriteHtml(list, host.DetailsText(0), options.Context, engine.StopRequested,
                       options.HtmlFile, htmlError)) {
            StopFlag = nullptr;
            return Fail(htmlError);
        }
    }
    StopFlag = nullptr;

    if (options.Summary) {
        std::fprintf(stderr, "%s\n%s\n%s\n", host.DetailsText(0).c_str(),
                     host.DetailsText(1).c_str(), host.StatusText().c_str());
    }
    if (!written) return Fail("write error on standard output");
    if (!stats.Completed) return ExitInterrupted;
    if (host.ErrorShown()) return ExitTrouble;
    return stats.FilesWithMatches > 0 ? ExitMatch : ExitNoMatch;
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
