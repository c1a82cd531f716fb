// ConsoleOptions.h - TConsoleOptions, the console twin's own long options.
//
// Every parameter that begins with "--" belongs to the console twin and is
// taken out before the rest goes to the window's command-line parser, in
// the order given; a lone "--" ends the long options (everything after it
// is passed on as it is). --html, --context, --replace and --selected take
// the next parameter, or the text after "=" ("--context=2"). The one short
// option of the console twin, -j N (also -jN, --threads N), is taken out
// the same way. At most one
// output mode may be given. The replace options are checked together: the
// options of a replace need --replace, --backup needs --overwrite, and the
// CSV export cannot share standard output with the replace report. --undo
// stands alone: it takes no search and no other option. --null needs rows
// of --list, --files, --count or --lines.
#pragma once

#include <string>
#include <vector>

namespace lintrove {

// None: no rows (the default with --replace, whose report is the output).
enum class TOutputMode { None, List, Files, Count, Lines, Csv, Html };

struct TConsoleOptions {
    TOutputMode Mode = TOutputMode::List;
    std::string HtmlFile; // --html FILE
    int Context = -1;     // --context N; -1: not given
    bool Zip = false;     // --zip: SearchZips on
    bool Log = false;     // --log: ShowLog on, skipped files to standard error
    bool Summary = false; // --summary: details-bar texts and status line to standard error
    bool Null = false;    // --null: each path of the rows ends with a NUL
    // -j N / --threads N: search threads, 0 one per usable processor (the
    // default), 1 the search on the main thread alone.
    int Threads = 0;
    // --replace TEXT: replace every recorded match with TEXT after the search.
    bool Replace = false;
    std::string ReplaceString;
    bool Overwrite = false;   // --overwrite: change the originals, not side copies
    bool Backup = false;      // --backup: keep name.bak of a changed original
    bool ShortNames = false;  // --short-names: copies named after the name's first dot
    std::string SelectedPath; // --selected PATH: replace in that listed file only
    bool DryRun = false;      // --dry-run: the replace as a unified diff, nothing written
    bool NoUndo = false;      // --no-undo: keep no undo journal of the run
    bool Undo = false;        // --undo: undo the last replace run, and nothing else
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Rest; // what the window's parser reads
    bool ModeGiven = false;        // an output mode was named

    // Takes the long options out of params (without the program name).
    // False with error set to the message for a parameter that is not one
    // of them or misses its value.
    bool Parse(const std::vector<std::string>& params, std::string& error);
};

// The mode's option text ("--list", ...), for messages.
const char* OutputModeName(TOutputMode mode);

// The text of --help.
std::string UsageText();

} // namespace lintrove
