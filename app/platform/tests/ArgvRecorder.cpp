// ArgvRecorder.cpp - a stand-in editor for the launcher tests: writes every
// argument it was given (its own name included), each followed by a NUL, to
// the file named by LINTROVE_ARGV_FILE. The file appears whole, by rename,
// so a test that sees it sees all of it.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* target = std::getenv("LINTROVE_ARGV_FILE");
    if (!target) return 2;
    const std::string partial = std::string(target) + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out) return 3;
    for (int i = 0; i < argc; ++i) {
        std::fputs(argv[i], out);
        std::fputc('\0', out);
    }
    if (std::fclose(out) != 0) return 4;
    return std::rename(partial.c_str(), target) == 0 ? 0 : 5;
}
