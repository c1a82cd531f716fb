// ParFileFuzz.cpp - the .par loader (TSearchData::LoadFromProfile) on
// arbitrary files.
//
// Loading must leave the file untouched; saving what was loaded and loading
// that again must give the same parameters (dates compared by day: the file
// keeps dates without a time of day).
#include "FuzzSupport.h"

#include "model/Profile.h"
#include "model/SearchData.h"
#include "platform/dates/DateTime.h"
#include "platform/persistence/AtomicFile.h"

#include <cmath>

namespace {

using lintrove::TSearchData;

// Aborts at the first check that fails, and the report quotes that check's condition. A new
// parameter that the profile stores needs a line here, or its loss in a round trip goes unnoticed.
void Same(const TSearchData& a, const TSearchData& b) {
    FUZZ_CHECK(a.SearchMode == b.SearchMode && a.TextFileFormat == b.TextFileFormat);
    FUZZ_CHECK(a.SearchString == b.SearchString);
    FUZZ_CHECK(a.FileSpecs == b.FileSpecs && a.Folders == b.Folders);
    FUZZ_CHECK(a.ShowLog == b.ShowLog && a.CountFilesFirst == b.CountFilesFirst);
    FUZZ_CHECK(a.MatchCase == b.MatchCase && a.WholeWordsOnly == b.WholeWordsOnly);
    FUZZ_CHECK(a.RecurseSubdirectories == b.RecurseSubdirectories);
    FUZZ_CHECK(a.StopAfterFirstMatch == b.StopAfterFirstMatch);
    FUZZ_CHECK(a.SkipTextFiles == b.SkipTextFiles && a.SkipBinaryFiles == b.SkipBinaryFiles);
    FUZZ_CHECK(a.SkipUnderscoreDirs == b.SkipUnderscoreDirs && a.SearchZips == b.SearchZips);
    FUZZ_CHECK(a.Invert == b.Invert && a.DateFilterMode == b.DateFilterMode);
    // The whole part of a date is its day, so 45000.75 before saving and 45000.0 after loading
    // both floor to 45000 and pass.
    FUZZ_CHECK(std::floor(a.MinDate) == std::floor(b.MinDate));
    FUZZ_CHECK(std::floor(a.MaxDate) == std::floor(b.MaxDate));
    FUZZ_CHECK(a.GreaterThanDays == b.GreaterThanDays && a.LessThanDays == b.LessThanDays);
    FUZZ_CHECK(a.SizeFilterMode == b.SizeFilterMode);
    FUZZ_CHECK(a.FieldNumber == b.FieldNumber && a.FieldStart == b.FieldStart);
    FUZZ_CHECK(a.FieldWidth == b.FieldWidth);
    FUZZ_CHECK(a.MinSize == b.MinSize && a.MaxSize == b.MaxSize);
    FUZZ_CHECK(a.LessThanSize == b.LessThanSize && a.GreaterThanSize == b.GreaterThanSize);
    FUZZ_CHECK(a.SeparatorChar == b.SeparatorChar);
}

} // namespace

// libFuzzer calls this once before the first input, so every load and save runs under the same
// date formats.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lintrove::InitDateFormats("en_US");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = lintrove::fuzz::WriteScratchFile("search.par", text);

    TSearchData loaded;
    {
        // The inner block destroys the profile before the file is read back, so a write made as
        // late as its destructor is caught too.
        lintrove::TProfile profile;
        profile.FileName = path;
        loaded.LoadFromProfile(profile);
    }
    std::string after;
    // The limit is one byte above the size written, so that a file that grew cannot pass as
    // unchanged.
    FUZZ_CHECK(lintrove::ReadWholeFile(path, size + 1, after) == lintrove::TReadResult::Read);
    FUZZ_CHECK(after == text);

    // The name is reused for every input, so the copy of the previous one is removed first; its
    // leftover keys could otherwise reach the second load.
    const std::string copy = lintrove::fuzz::ScratchFolder() + "/copy.par";
    ::unlink(copy.c_str());
    {
        lintrove::TProfile profile;
        profile.FileName = copy;
        loaded.SaveToProfile(profile);
    }
    // Starts from a fresh object, so that a value the save left out is not masked by what was
    // loaded before.
    TSearchData again;
    {
        lintrove::TProfile profile;
        profile.FileName = copy;
        again.LoadFromProfile(profile);
    }
    Same(loaded, again);
    return 0;
}
