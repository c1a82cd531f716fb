// ZipSearchFuzz.cpp - the search's ZIP pass over one arbitrary (mutated)
// archive: extraction into the work folder, the member walk, the cleanup.
//
// Input: a selector of the file specifications and the search text, then the
// archive's bytes. Whatever the archive holds, the search must end without a
// message (a damaged archive simply has no members), list only records that
// hold a match, and leave neither the work folder nor anything else behind.
#include "FuzzSupport.h"

#include "engine/SearchEngine.h"
#include "engine/SearchHost.h"
#include "engine/ZipSearch.h"
#include "model/FileData.h"
#include "model/FileList.h"
#include "model/SearchData.h"
#include "model/SearchStats.h"

#include <dirent.h>
#include <set>

namespace {

using namespace lintrove;

class TQuietHost : public TQuietSearchHost {
public:
    int Messages = 0;
    // Archives that would extract more than their budget: each is reported
    // with its message, which is then the only one allowed.
    int OverBudget = 0;
    int Rows = 0;
    void WriteMessageLine(const std::string& text) override {
        if (text.find("would pass the ZIP extract limit") != std::string::npos) ++OverBudget;
    }
    void AddFileRow(TFileData* record) override {
        FUZZ_CHECK(!record->Matches.Empty());
        ++Rows;
    }
    void ShowInfo(const std::string&, const std::string&, const std::string&) override {
        ++Messages;
    }
};

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        ::closedir(dir);
    }
    return names;
}

const char* const Texts[] = {"a", "x", "member", "\xff", "."};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    lintrove::fuzz::TFuzzInput in(data, size);
    const uint8_t selector = in.Byte();
    const std::string bytes = in.Rest();

    const std::string tree = lintrove::fuzz::FreshScratchFolder("tree");
    const std::string work = lintrove::fuzz::ScratchFolder() + "/work";
    const std::string archive = tree + "/archive.zip";
    lintrove::fuzz::WriteScratchFile("tree/archive.zip", bytes);
    const std::set<std::string> around = Entries(lintrove::fuzz::ScratchFolder());

    TSearchData search = TSearchData::Defaults();
    search.SearchString = Texts[selector % (sizeof Texts / sizeof Texts[0])];
    search.SearchMode = TSearchMode::Quick;
    search.FileSpecs = (selector & 0x80) ? TStringList{"*.txt", "*.*"} : TStringList{"*.*"};
    search.Folders = {tree};
    search.SearchZips = true;
    search.CountFilesFirst = false;
    TSearchStats stats;
    TFileList list;
    TQuietHost host;
    TSearchEngine engine(search, stats, list, host);
    TZipSearch zips;
    zips.WorkFolder = work;
    engine.SetZipSearcher(&zips);
    engine.Search();

    FUZZ_CHECK(host.Messages == host.OverBudget);
    FUZZ_CHECK(host.Rows == engine.FilesWithMatches);
    FUZZ_CHECK(Entries(lintrove::fuzz::ScratchFolder()) == around); // no work folder left
    FUZZ_CHECK(Entries(tree) == std::set<std::string>{"archive.zip"});
    return 0;
}
