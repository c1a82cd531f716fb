// Launcher.cpp - the editor start and the result codes of an open.
//
// The start is a double fork: the program becomes a child of init, runs in a
// session of its own and is never waited for, like any program the desktop
// starts; a failed exec is reported back through a close-on-exec pipe.
#include "platform/process/Launcher.h"

#include "platform/Ascii.h"
#include "platform/files/FileIO.h"
#include "platform/files/Paths.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lintrove {

TEditorPosition EditorPosition(int64_t line, int64_t column, int64_t firstMatchLine,
                               int64_t firstMatchStart) {
    if (line != 0) return {line, column};
    return {firstMatchLine, firstMatchStart};
}

TEditorPosition FileLinePosition(const std::string& path, int64_t pieceLine, int64_t piecePos) {
    const TEditorPosition given{pieceLine, piecePos};
    if (pieceLine <= 1) return given; // the first piece starts the first line
    const TFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return given;
    constexpr char CtrlZ = 26;
    std::vector<char> block(1 << 16);
    int64_t piece = 1, inPiece = 0; // the reader's piece and its characters so far
    int64_t line = 1, inLine = 0;   // the file's line and its characters before the piece
    bool pendingCr = false;         // a CR ended the last block: the next byte decides
    TEditorPosition found = given;
    bool done = false;
    // One character as the reader delivers it; true once the piece asked for starts.
    const auto deliver = [&](char c) {
        ++inPiece;
        if (c == '\n') {
            ++line;
            inLine = 0;
        } else {
            ++inLine;
            if (inPiece < TextReaderPieceChars) return false;
        }
        ++piece;
        inPiece = 0;
        if (piece != pieceLine) return false;
        found = TEditorPosition{line, inLine + piecePos};
        return true;
    };
    while (!done) {
        ssize_t n = ::read(fd.Get(), block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n && !done; ++i) {
            const char c = block[static_cast<std::size_t>(i)];
            if (pendingCr) {
                pendingCr = false;
                // A CR LF is one LF; a lone CR is a character of the line.
                if (c != '\n' && deliver('\r')) {
                    done = true;
                    break;
                }
            }
            if (c == CtrlZ) {
                done = true;
            } else if (c == '\r') {
                if (i + 1 < n) {
                    if (block[static_cast<std::size_t>(i) + 1] != '\n') done = deliver('\r');
                } else {
                    pendingCr = true;
                }
            } else {
                done = deliver(c);
            }
        }
    }
    return found;
}

std::vector<TCommandWord> SplitCommandWords(const std::string& command) {
    std::vector<TCommandWord> words;
    TCommandWord word;
    bool inWord = false, inQuotes = false;
    for (char c : command) {
        if (c == '"') {
            inQuotes = !inQuotes;
            inWord = word.Quoted = true;
        } else if (!inQuotes && IsBlank(c)) {
            if (inWord) words.push_back(std::move(word));
            word = TCommandWord();
            inWord = false;
        } else {
            word.Text += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::string ExpandPlaceholders(const std::string& word, const TEditorRequest& request) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '$') {
            out += word[i];
            continue;
        }
        if (++i >= word.size()) break; // a trailing "$" is dropped
        switch (word[i]) {
        case 'F':
        case 'f':
        case 'E':
        case 'e':
            out += request.Path;
            break;
        case 'L':
        case 'l':
            out += std::to_string(request.Line);
            break;
        case 'C':
        case 'c':
            out += std::to_string(request.Column);
            break;
        case 'G':
        case 'g':
            out += request.SearchString;
            break;
        case '$':
            out += '$';
            break;
        default: // an unknown placeholder vanishes with its letter
            break;
        }
    }
    return out;
}

std::vector<std::string> ExpandEditorCommand(const std::string& command,
                                             const TEditorRequest& request) {
    std::vector<std::string> argv;
    for (const TCommandWord& word : SplitCommandWords(command)) {
        std::string text = ExpandPlaceholders(word.Text, request);
        if (text.empty() && !word.Quoted) continue;
        argv.push_back(std::move(text));
    }
    if (!argv.empty() && argv.front().empty()) argv.clear();
    return argv;
}

bool IsZipWorkCopy(const std::string& path) {
    return UpperAscii(path).find(ZipWorkCopyMarker) != std::string::npos;
}

namespace {

// The file that execv should run for program: program itself when it holds
// a "/", else the first executable regular file of that name in PATH.
std::string ResolveProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* pathVariable = std::getenv("PATH");
    const std::string path = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        // An empty entry of PATH means the current folder.
        const std::string folder = end > start ? path.substr(start, end - start) : ".";
        const std::string candidate = JoinPath(folder, program);
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

} // namespace

bool StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return false;
    const std::string program = ResolveProgram(argv.front());
    if (program.empty()) return false;
    // Everything the children need is made before the fork: between fork and
    // exec only async-signal-safe calls are made. The words go to the
    // program as the bytes they are, whatever their encoding.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& word : argv)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful
    // exec closes it (close-on-exec), so the parent reads end of file.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    TFd readEnd(report[0]);
    TFd writeEnd(report[1]);
    const pid_t middle = ::fork();
    if (middle < 0) return false;
    if (middle == 0) {
        // The middle child leaves at once, so the program is adopted by init
        // and never becomes a zombie of the window. The children leave by
        // _exit, so no destructor closes anything there: the read end is
        // closed by hand and the write end goes with the exec.
        ::close(report[0]);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setsid();
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            ::execv(program.c_str(), args.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(child < 0 ? 1 : 0);
    }
    writeEnd.Reset();
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    bool started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    int error = 0;
    ssize_t got;
    while ((got = ::read(readEnd.Get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got > 0) started = false;
    return started;
}

TEditorStart RunEditorCommand(const std::string& editorCommand, const TEditorRequest& request,
                              const TProcessStarter& start) {
    if (request.Path.empty()) return TEditorStart::Nothing;
    if (IsZipWorkCopy(request.Path)) return TEditorStart::RefusedZipCopy;
    TEditorRequest own = request;
    if (request.TextReaderLines && request.Line > 0) {
        const TEditorPosition pos = FileLinePosition(request.Path, request.Line, request.Column);
        own.Line = pos.Line;
        own.Column = pos.Column;
    }
    const std::vector<std::string> argv = ExpandEditorCommand(editorCommand, own);
    if (argv.empty()) return TEditorStart::Nothing;
    const bool started = start ? start(argv) : StartDetached(argv);
    return started ? TEditorStart::Started : TEditorStart::StartFailed;
}

std::string ShellErrorText(int code) {
    switch (code) {
    case 2:
        return "The specified file was not found.";
    case 3:
        return "The specified path was not found.";
    case 5:
        return "The operating system denied access to the specified file.";
    case 8:
        return "There was not enough memory to complete the operation.";
    case 11:
        return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case 26:
        return "A sharing violation occurred.";
    case 27:
        return "The filename association is incomplete or invalid.";
    case 28:
        return "The DDE transaction could not be completed because the request timed out.";
    case 29:
        return "The DDE transaction failed.";
    case 30:
        return "The DDE transaction could not be completed because other DDE transactions were "
               "being processed.";
    case 31:
        return "There is no application associated with the given filename extension.";
    case 32:
        return "The specified dynamic-link library was not found.";
    default:
        return "The file could not be opened (error " + std::to_string(code) + ").";
    }
}

int OpenResultCode(const std::string& path, const std::function<bool(const std::string&)>& open) {
    struct stat info {};
    if (path.empty()) return OpenFileNotFound;
    if (::stat(path.c_str(), &info) != 0) {
        const std::string folder = DirName(path);
        struct stat folderInfo {};
        if (!folder.empty() &&
            (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)))
            return OpenPathNotFound;
        return OpenFileNotFound;
    }
    if (::access(path.c_str(), R_OK) != 0) return OpenAccessDenied;
    return open && open(path) ? OpenSucceeded : OpenNoAssociation;
}

} // namespace lintrove
