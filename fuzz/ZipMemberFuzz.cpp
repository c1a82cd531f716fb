// ZipMemberFuzz.cpp - the unzip component's member walk over arbitrary
// (mutated) archives.
//
// Input: a pattern selector byte, then the archive's bytes. Whatever the
// archive holds, the extraction must write only regular files, only directly
// inside the target folder, only under the bare names it reports, leave no
// temporary file behind, never touch anything beside the target folder, and
// count what it did consistently.
#include "FuzzSupport.h"

#include "platform/archives/Unzipper.h"

#include <dirent.h>
#include <set>

namespace {

const char* const Patterns[] = {"*.*", "*", "*.txt", "a*", "?", "*/*", "../*", "*.zip"};

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    FUZZ_CHECK(dir != nullptr);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    lintrove::fuzz::TFuzzInput in(data, size);
    const char* pattern = Patterns[in.Byte() % (sizeof Patterns / sizeof Patterns[0])];
    const std::string bytes = in.Rest();

    const std::string& scratch = lintrove::fuzz::ScratchFolder();
    const std::string archive = lintrove::fuzz::WriteScratchFile("archive.zip", bytes);
    const std::string target = lintrove::fuzz::FreshScratchFolder("target");
    const std::set<std::string> around = Entries(scratch);

    lintrove::TUnzipper unzipper;
    unzipper.ZipFileName = archive;
    unzipper.TargetDirectory = target;
    unzipper.FilesToExtract = pattern;
    int asked = 0;
    unzipper.OverwriteQuestion = [&](const std::string& existing) {
        FUZZ_CHECK(existing.rfind(target + "/", 0) == 0);
        return ++asked % 2 == 1;
    };
    const int written = unzipper.Extract();
    const lintrove::TUnzipReport& report = unzipper.Report();

    FUZZ_CHECK(written == static_cast<int>(report.Extracted.size()));
    FUZZ_CHECK(written + report.SkippedName + report.SkippedNotFile + report.SkippedEncrypted +
                   report.SkippedRefused + report.SkippedDamaged + report.Failed ==
               report.Matched);
    FUZZ_CHECK(report.SkippedRefused <= asked);
    FUZZ_CHECK(Entries(scratch) == around);

    const std::set<std::string> extracted(report.Extracted.begin(), report.Extracted.end());
    for (const std::string& name : extracted) {
        FUZZ_CHECK(!name.empty() && name != "." && name != "..");
        FUZZ_CHECK(name.find('/') == std::string::npos && name.size() <= 255);
    }
    for (const std::string& name : Entries(target)) {
        FUZZ_CHECK(extracted.count(name) == 1);
        struct stat st {};
        FUZZ_CHECK(::lstat((target + "/" + name).c_str(), &st) == 0);
        FUZZ_CHECK(S_ISREG(st.st_mode));
        FUZZ_CHECK((st.st_mode & 0111) == 0);
    }
    return 0;
}
