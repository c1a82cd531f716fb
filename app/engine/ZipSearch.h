// ZipSearch.h - TZipSearch, the search of one archive found by the ZIP pass.
//
// For each archive: the work folder is created (an existing one of ours is
// accepted) and emptied; the members whose stored names match each file
// specification are extracted into it flat, one extraction per specification
// in order, so a member two specifications match is written twice, the
// second copy over the first; then one member walk ("*.*") searches every
// extracted file once, with all the filters, as a member of the archive.
// Afterwards the work folder is emptied and removed - also after a Stop and
// after a failure - so between archives it does not exist.
//
// What one archive may write is bounded (its extract budget): the limit in
// MB when one is set, else 100 times the archive's size (at least 16 MiB, at
// most 4 GiB), and never more than the work folder's file system can spare
// (it keeps a tenth of itself free, at most 1 GiB: ZipWorkFolderRoom). Every
// member counts each time it is written - once per specification that
// extracts it, and once per entry when several entries share one stored
// stream. An archive that would pass its budget is
// not searched: the log gets "Skipped: " + its path + ", " + the reason, and
// it fails as below. Extraction asks for a Stop (and lets the window handle
// its events) before every member and after every block it writes.
//
// Failures: a work folder that cannot be made (or whose path the unzip
// component cannot take), cannot be emptied of an earlier archive's files,
// cannot be written into, an archive past its budget, or a failure raised
// while extracting or walking shows, in the search pass only, "Unable to
// search ZIP " + the archive's path; nothing of that archive is searched and
// the ZIP pass goes on with the next archive. A damaged, unreadable or
// non-ZIP archive, and one whose path is too long for the component, simply
// yields no members and no message.
//
// The window and the console twin each own one TZipSearch and install it with
// TSearchEngine::SetZipSearcher; it holds no state between archives.
#pragma once

#include "engine/ZipSearcher.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lintrove {

// Text of the archive failure, shown in the search pass with the caption and
// title of the folder failure.
inline constexpr const char* UnableToSearchZip = "Unable to search ZIP ";

// The default extract budget: this many times the archive's size, within
// the floor and the ceiling.
inline constexpr std::uint64_t ZipExtractFactor = 100;
inline constexpr std::uint64_t ZipExtractFloor = std::uint64_t{16} << 20;
inline constexpr std::uint64_t ZipExtractCeiling = std::uint64_t{4} << 30;
// The unit of a set limit.
inline constexpr std::uint64_t ZipExtractLimitUnit = std::uint64_t{1} << 20;

// What one archive may extract, and which bound set it.
struct TZipBudget {
    std::uint64_t Bytes = 0;
    bool ByRoom = false; // the free space of the work folder's file system
};

// The budget of an archive of archiveSize bytes with the limit limitMB (0
// or less: the default) when the work folder's file system can take room
// bytes (roomKnown false: it could not be asked, and only the limit holds).
TZipBudget ZipExtractBudget(int32_t limitMB, int64_t archiveSize, bool roomKnown,
                            std::uint64_t room);

// The log line's reason for an archive that would pass budget.
std::string ZipBudgetReason(const TZipBudget& budget);

class TZipSearch : public TZipSearcher {
public:
    // Where members are extracted; empty takes the process's private
    // "~lintrove.t" folder (ZipWorkFolder). Tests point it elsewhere.
    std::string WorkFolder;
    // The most one archive may extract, in MB: the program data's
    // ZipExtractLimit; 0 or less takes the default.
    int32_t ExtractLimit = 0;
    // How much the work folder's file system can still take
    // (empty: ZipWorkFolderRoom); tests put a figure of their own in its place.
    std::function<bool(const std::string& folder, std::uint64_t& room)> Room;

    void SearchZip(TSearchEngine& engine, TFileData& archive) override;

private:
    enum class TExtracted { Done, Failed, OverBudget, Stopped };
    // Extracts the members matching each file specification within budget
    // bytes in all.
    static TExtracted ExtractMembers(TSearchEngine& engine, const std::string& archivePath,
                                     const std::string& folder, std::uint64_t budget);
};

} // namespace lintrove
