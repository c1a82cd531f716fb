// ConsoleOptions.h - TConsoleOptions, the console twin's own long options.
//
// Every parameter that begins with "--" belongs to the console twin and is
// taken out before the rest goes to the window's command-line parser, in
// the order given; a lone "--" ends the long options (everything after it
// is passed on as it is). --html and --context take the next parameter, or
// the text after "=" ("--context=2"). At most one output mode may be given.
#pragma once

#include <string>
#include <vector>

namespace lintrove {

enum class TOutputMode { List, Files, Count, Lines, Csv, Html };

struct TConsoleOptions {
    TOutputMode Mode = TOutputMode::List;
    std::string HtmlFile; // --html FILE
    int Context = -1;     // --context N; -1: not given
    bool Zip = false;     // --zip: SearchZips on
    bool Log = false;     // --log: ShowLog on, skipped files to standard error
    bool Summary = false; // --summary: details-bar texts and status line to standard error
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Rest; // what the window's parser reads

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
