// CommandLine.cpp - TSearchData::ParseCommandLine, the window's command line.
//
// Only "-" begins an option: on this platform "/" begins every absolute path,
// so a parameter starting with "/" is positional. F and P take the whole rest
// of the parameter as their value (a path is not cut to a fixed length).
#include "model/SearchData.h"

#include "platform/Ascii.h"

namespace lintrove {

int TSearchData::ParseCommandLine(const TStringList& params, std::string& parFile,
                                  const std::string& currentDirectory) {
    int code = StartIdle;
    parFile.clear();
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::string& p = params[i];
        if (!p.empty() && p[0] == '-') {
            if (p.size() < 2) continue; // a lone "-" asks for nothing
            const bool on = p.size() < 3 || p[2] != '-';
            switch (UpperAscii(p[1])) {
            case 'C':
                CountFilesFirst = on;
                break;
            case 'M':
                MatchCase = on;
                break;
            case 'R':
                RecurseSubdirectories = on;
                break;
            case 'W':
                WholeWordsOnly = on;
                break;
            case 'X':
                StopAfterFirstMatch = on;
                break;
            case 'V':
                Invert = on;
                break;
            case 'S':
                SearchMode = on ? TSearchMode::Soundex : TSearchMode::Regex;
                break;
            case 'Q':
                SearchMode = on ? TSearchMode::Quick : TSearchMode::Regex;
                break;
            case 'F':
                parFile = p.substr(2);
                code = StartParFile;
                break;
            case 'P':
                SetFolders("\"" + p.substr(2) + "\"");
                code = StartFolderDialog;
                break;
            default:
                break; // other letters are ignored
            }
            continue;
        }
        // The positional part: search string, file specifications, folder.
        if (i + 1 < params.size()) {
            SearchString = p;
            SetFileSpecs(params[i + 1]);
            const std::string folder = i + 3 == params.size() ? params[i + 2] : currentDirectory;
            SetFolders("\"" + folder + "\"");
            code = StartSearch;
        }
        break;
    }
    return code;
}

} // namespace lintrove
