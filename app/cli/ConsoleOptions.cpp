// ConsoleOptions.cpp - the long options and the help text.
#include "cli/ConsoleOptions.h"

#include <charconv>
#include <utility>

namespace lintrove {
namespace {

// The largest --context accepted; more lines than that around every match
// is the whole file, which the view and --lines would write anyway.
constexpr int MaxContext = 1'000'000;
// The largest -j accepted; the engine runs at most its own number of workers.
constexpr int MaxThreads = 1024;

// One row of the table that ties an option's text to its mode. It is read both ways: Parse looks
// up the mode by name, OutputModeName the name by mode.
struct TModeName {
    const char* Name;
    TOutputMode Mode;
};

// TOutputMode::None has no row, since no option selects it; Parse sets it itself. A mode added
// here is accepted by Parse without another branch there. The --html row serves only
// OutputModeName, because Parse handles that option earlier for the sake of its value.
constexpr TModeName ModeNames[] = {
    {"--list", TOutputMode::List},   {"--files", TOutputMode::Files},
    {"--count", TOutputMode::Count}, {"--lines", TOutputMode::Lines},
    {"--csv", TOutputMode::Csv},     {"--html", TOutputMode::Html},
};

// The whole text has to be one decimal number within 0 to most. from_chars stops at the first
// character that does not fit, so "12x" leaves ptr short of end and is refused, as are "+5" and "
// 5"; a number too large for int sets ec. "-3" does parse and fails only the range test, by which
// time value already holds -3, so a caller must not use value after false.
bool ParseCount(const std::string& text, int& value, int most = MaxContext) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && value >= 0 &&
           value <= most;
}

} // namespace

// Falls back to the default mode's text for a mode without a row, which is TOutputMode::None.
const char* OutputModeName(TOutputMode mode) {
    for (const TModeName& entry : ModeNames)
        if (entry.Mode == mode) return entry.Name;
    return "--list";
}

// Works in two passes: the loop reads every parameter into the fields, and the checks after it
// judge the combinations, so the order in which options are given does not matter to them. Fields
// are written as they are met and not reset first, so Parse expects a fresh object, and after
// false some of them may already be set.
bool TConsoleOptions::Parse(const std::vector<std::string>& params, std::string& error) {
    bool modeGiven = false;
    // Naming the same mode twice is accepted, while "--list --csv" fails with both names in the
    // message. modeGiven is needed beside Mode because Mode starts as List: without it a lone
    // "--csv" would clash with the default.
    const auto setMode = [&](TOutputMode mode, const std::string& option) {
        if (modeGiven && mode != Mode) {
            error = std::string("Only one output mode may be given: ") + OutputModeName(Mode) +
                    " and " + option;
            return false;
        }
        modeGiven = true;
        Mode = mode;
        return true;
    };
    // Kept for the combination checks after the loop, which ask whether the option was given and
    // not what its path is.
    bool selectedGiven = false;

    // Shared by -j and --threads; option is the spelling the user typed, so that the message names
    // it.
    const auto threads = [&](const std::string& option, const std::string& text) {
        if (ParseCount(text, Threads, MaxThreads)) return true;
        error = "Option " + option + " needs a number of threads from 0 to " +
                std::to_string(MaxThreads) + ", not \"" + text + "\"";
        return false;
    };

    for (std::size_t i = 0; i < params.size(); ++i) {
        // p stays bound to this parameter even when an option below moves i on to take its value.
        const std::string& p = params[i];
        // This test has to come before the next one, which would pass -j on to Rest as a short
        // option. Everything that begins with "-j" is claimed here: "-j4" yields "4", "-j" alone
        // takes the next parameter, and "-jx" is an error. A search string that begins this way
        // has to follow a lone "--".
        if (p.compare(0, 2, "-j") == 0) {
            if (p.size() > 2) {
                if (!threads("-j", p.substr(2))) return false;
            } else if (i + 1 < params.size()) {
                if (!threads("-j", params[++i])) return false;
            } else {
                error = "Option -j needs a value";
                return false;
            }
            continue;
        }
        // Plain words, a single "-" and the window's short options keep their order in Rest. The
        // size is tested first so that p[1] is read only when it exists.
        if (p.size() < 2 || p[0] != '-' || p[1] != '-') {
            Rest.push_back(p);
            continue;
        }
        // The "--" itself is dropped. What follows is copied untested, even if it looks like a
        // long option; when nothing follows, the range is empty.
        if (p == "--") {
            Rest.insert(Rest.end(), params.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        params.end());
            break;
        }
        // "--name=value" or "--name value" for the two options with a value.
        const std::size_t eq = p.find('=');
        // Only the first "=" separates, so "--replace=a=b" has the name "--replace" and the value
        // "a=b". Without one, eq is npos and substr returns the whole parameter.
        const std::string name = p.substr(0, eq);
        const bool hasInline = eq != std::string::npos;
        // Fetches the option's value and reports a missing one. Text after "=" counts even when
        // empty, so "--replace=" yields an empty string and leaves the next parameter alone.
        // Otherwise the next parameter is taken whatever it looks like, and i moves past it so
        // that the loop does not read it again as an option.
        const auto value = [&](std::string& out) {
            if (hasInline) {
                out = p.substr(eq + 1);
            } else if (i + 1 < params.size()) {
                out = params[++i];
            } else {
                error = "Option " + name + " needs a value";
                return false;
            }
            return true;
        };

        if (name == "--html") {
            if (!setMode(TOutputMode::Html, name) || !value(HtmlFile)) return false;
            // An empty name gets past value() as "--html=" or as an empty quoted parameter, so it
            // is caught here.
            if (HtmlFile.empty()) {
                error = "Option --html needs a file name";
                return false;
            }
            continue;
        }
        if (name == "--context") {
            std::string text;
            if (!value(text)) return false;
            // Context leaves -1 only here, so "--context 0" still counts as given when --undo
            // looks for other options.
            if (!ParseCount(text, Context)) {
                error = "Option --context needs a number of lines from 0 to " +
                        std::to_string(MaxContext) + ", not \"" + text + "\"";
                return false;
            }
            continue;
        }
        if (name == "--threads") {
            std::string text;
            if (!value(text) || !threads(name, text)) return false;
            continue;
        }
        if (name == "--replace") {
            // An empty TEXT is valid here, unlike the empty names of --html and --selected. That
            // is why Replace is a flag of its own: an empty ReplaceString cannot tell whether the
            // option was given.
            if (!value(ReplaceString)) return false;
            Replace = true;
            continue;
        }
        if (name == "--selected") {
            if (!value(SelectedPath)) return false;
            if (SelectedPath.empty()) {
                error = "Option --selected needs a file name";
                return false;
            }
            selectedGiven = true;
            continue;
        }
        // The options that take a value have all left the loop body by now, so "--zip=1" is
        // refused instead of having its "1" ignored. An unknown name with "=" ends here as well,
        // before the unknown-option message.
        if (hasInline) {
            error = "Option " + name + " takes no value";
            return false;
        }
        bool known = false;
        for (const TModeName& entry : ModeNames) {
            if (name == entry.Name) {
                if (!setMode(entry.Mode, name)) return false;
                known = true;
            }
        }
        // Without this a mode option would fall through the chain below and be reported as
        // unknown.
        if (known) continue;
        if (name == "--zip") {
            Zip = true;
        } else if (name == "--log") {
            Log = true;
        } else if (name == "--summary") {
            Summary = true;
        } else if (name == "--null") {
            Null = true;
        } else if (name == "--overwrite") {
            Overwrite = true;
        } else if (name == "--backup") {
            Backup = true;
        } else if (name == "--short-names") {
            ShortNames = true;
        } else if (name == "--dry-run") {
            DryRun = true;
        } else if (name == "--no-undo") {
            NoUndo = true;
        } else if (name == "--undo") {
            Undo = true;
        } else if (name == "--help") {
            Help = true;
        } else if (name == "--version") {
            Version = true;
        } else {
            // An unknown long option is an error and is not handed to the window's parser. To
            // search for text that begins with "--", a lone "--" has to come before it.
            error = "Unknown option " + name;
            return false;
        }
    }
    // Stored before the early returns below, so that it is right for --help and --undo too.
    ModeGiven = modeGiven;
    // Help and version skip the combination checks, so "--help --backup" is accepted. A bad
    // parameter anywhere in the list has already failed in the loop.
    if (Help || Version) return true;
    // An undo works on the journal alone: a search or a replace with it
    // would leave unclear what is taken back.
    if (Undo) {
        // Options whose default is also a legal value are tested by whether they were given:
        // modeGiven in place of Mode, and Context against its -1.
        if (!Rest.empty() || Replace || modeGiven || Zip || Log || Summary || Overwrite || Backup ||
            ShortNames || selectedGiven || DryRun || NoUndo || Context >= 0) {
            error = "Option --undo takes no search and no other option";
            return false;
        }
        return true;
    }

    // A replace option without --replace would search and silently change
    // nothing the user meant to change.
    const std::pair<bool, const char*> replaceOnly[] = {
        {Overwrite, "--overwrite"}, {Backup, "--backup"},  {ShortNames, "--short-names"},
        {DryRun, "--dry-run"},      {NoUndo, "--no-undo"}, {selectedGiven, "--selected"}};
    // The first match in the order of the array is the one reported, so "--dry-run --backup"
    // without --replace names --backup.
    for (const auto& [given, option] : replaceOnly) {
        if (given && !Replace) {
            error = std::string("Option ") + option + " needs --replace";
            return false;
        }
    }
    // A side copy leaves the original as it is: there is nothing to back up.
    if (Backup && !Overwrite) {
        error = "Option --backup needs --overwrite (side copies leave the original unchanged)";
        return false;
    }
    // The export is a CSV document; report lines after it would read as
    // broken records.
    if (Replace && Mode == TOutputMode::Csv) {
        error = "Option --csv cannot be combined with --replace: the replace report would "
                "follow the CSV on standard output";
        return false;
    }
    // With --replace the report is the output; rows come only when asked.
    if (Replace && !modeGiven) Mode = TOutputMode::None;
    // The CSV cells are quoted and the document is HTML: no path of theirs
    // ends with a separator.
    if (Null && Mode != TOutputMode::List && Mode != TOutputMode::Files &&
        Mode != TOutputMode::Count && Mode != TOutputMode::Lines) {
        // TOutputMode::None ends up here too: --replace without an output mode has just set it, so
        // --null with --replace needs one of the row modes named as well.
        error = "Option --null needs the rows of --list, --files, --count or --lines";
        return false;
    }
    return true;
}

// The text is a raw string, printed exactly as it stands here, with its line breaks and
// backslashes. It ends at the first closing parenthesis directly followed by a double quote, so
// that pair must not occur inside it. Limits and defaults in it are plain text and do not follow
// the constants they describe; a change to one of those has to be repeated here.
std::string UsageText() {
    return R"(Usage: lintrove [OPTION]... SEARCH-STRING FILE-SPECS [FOLDER]
       lintrove [OPTION]... -FPARAMETER-FILE

Searches the files that match FILE-SPECS in FOLDER (the current folder when
none is given) and its subfolders for SEARCH-STRING, with the engine of the
Lintrove window. FILE-SPECS is one parameter holding one or more wildcard
patterns separated by blanks; quote it so that the shell does not expand it:
  lintrove -m "static inline" "*.c *.h" /usr/src/linux

Search options (the window's command line; a trailing "-" switches one off,
as in -r-). They come before SEARCH-STRING:
  -c         count the files first (off unless given)
  -m         match case
  -r         search subfolders (on by default)
  -w         whole words only
  -x         stop after the first matching line of each file
  -v         invert: report the lines that do not match
  -s         "sounds like" (soundex) search
  -q         quick search: plain text, case ignored, no regular expressions
  -FFILE     load the search parameters from a .par file and search

Output (one of them; the default is --list):
  --list     one row per file with matches, tab-separated: Name, T, Type,
             Folder, Matches, Size, Date/Time
  --files    the full path of each file with matches
  --count    PATH:MATCHES for each file with matches
  --lines    PATH:LINE:TEXT for every line with a match
  --csv      the matching-file list as the window's CSV export
  --html FILE  the all-matches results document, written to FILE
  --context N  lines of context around each match for --lines and --html
  --null     end every path of --list, --files, --count and --lines with a
             NUL byte instead of the tab, newline or colon after it, so that
             any file name can be read back (xargs -0, read -d '')
  On a terminal, control characters in names are shown escaped (\033,
  \n, \t, \\ ...); into a pipe or a file names are written as they are.
  In --csv a cell that begins with =, +, - or @ gets a leading ' so that a
  spreadsheet does not take it for a formula.

Replace (after the search, in every listed file; no confirmation is asked):
  --replace TEXT   replace every match the search recorded with TEXT, taken
                   literally (no pattern syntax, no group references); each
                   changed line keeps its own line end and every other byte
                   of the file stays as it is
  --overwrite      change the original files; without it each result goes
                   to a side copy NAME.new beside the original, which stays
                   unchanged
  --backup         with --overwrite: keep the original as NAME.bak
  --short-names    name the copies after the file name up to its first dot
                   (report.txt gives report.new and report.bak)
  --selected PATH  replace only in PATH, which must be one of the listed files
  --dry-run        write nothing: show what the replace would change as a
                   unified diff on standard output (paths below the current
                   folder relative to it, so "patch -p1" run there makes
                   exactly the changes of the replace); the files that would
                   be refused, and why, go to standard error
  --no-undo        with --overwrite: keep no undo journal of the run. Without
                   it every run that changes originals first keeps them, so
                   that --undo can take it back; a run that would keep more
                   than the journal's limit (1 GiB) is refused unless
                   --no-undo is given
  The report goes to standard output: for each file its path, the report
  lines ("3 changes made", "Changes have been saved in ...", or why the file
  was not changed) and an empty line. The search's rows are written before
  it only when an output mode other than --csv is given; --html writes the
  document of the search, before anything is replaced. An inverted search
  (-v) cannot be replaced.

Undo:
  --undo     take back the last replace run that changed original files:
             each file that still holds what the run left gets its original
             contents and permission bits back; a file changed since is left
             as it is, and the report says why. The last 10 runs are kept.
             Give it alone: lintrove --undo

Other options:
  -j N, --threads N  search with N threads: 0 (the default) uses one per
             processor this process may run on, 1 searches on the main
             thread alone; the output is the same with any number
  --zip      search inside ZIP archives; a member is shown as ARCHIVE/MEMBER.
             One archive extracts at most "ZIP Extract Limit" MB (key General
             of the settings; by default 100 times its size, 16 MiB to
             4 GiB) and leaves a tenth of the temporary folder's file system
             (at most 1 GiB) free; an archive past that is reported and not
             searched
  --log      list skipped files and the reasons on standard error
  --summary  the search's summary and status line on standard error
  --help     show this text and exit
  --version  show the version and exit
  --         end of the long options

Exit status: 0 when a match was found, 1 when none was, 2 when the search
could not run as asked (a bad option or pattern, a folder that could not be
searched), 130 when stopped by an interrupt. With --replace: 0 when at least
one replacement was made, 1 when none was, 2 when the run could not be done
as asked or a file was not changed (its report says why); the same with
--dry-run for the changes it shows and the files it would refuse. With
--undo: 0 when every file was restored, 1 when there was nothing to undo, 2
when a file was not restored or the journal could not be read; an interrupt
during the replace ends it before the next change, the file in work keeping
its original contents.
)";
}

} // namespace lintrove
