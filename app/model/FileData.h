// FileData.h - TFileData, the record of one file a search met.
//
// Built at once from a folder text and a name: the path texts, the type text
// and icon from the shell (when there is one), and - from one guarded look
// at the file - its size, date, last byte and text/binary class. A file that
// cannot be opened still yields a record: class 0, size 0, date 0.
//
// A file is text exactly when a line end (LF or CR) occurs within its first
// ClassifyBytes bytes before any of the control bytes 0-8, 11, 14, 15; an
// empty file, or one whose head decides nothing, is binary.
#pragma once

#include "model/MatchList.h"
#include "model/Shell.h"
#include "platform/dates/DateTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lintrove {

struct FileProbeResult;

enum : uint8_t { FileClassUnknown = 0, FileClassText = 1, FileClassBinary = 2 };

class TFileData {
public:
    static constexpr std::size_t ClassifyBytes = 1025;
    static constexpr std::size_t MaxTypeName = 80;

    std::string Folder;    // as the walk gave it (a ZIP member: the work folder)
    std::string FileName;  // the bare name, bytes as the file system gives them
    std::string Extension; // from the last "." after the last "/" of FullPath, dot included
    std::string StemPath;  // Folder + "/" + FileName up to its first "." (a leading dot skipped)
    std::string TypeName;
    std::string FullPath; // Folder + "/" + FileName, the "/" not doubled
    std::shared_ptr<TShellIcon> Icon;
    int64_t Size = 0;
    TDateTime DateTime = 0;
    // The exact last-write time, finer than DateTime's two seconds, so a
    // file written again within the same two seconds still counts as changed.
    int64_t ModifiedNs = 0;
    // Which file the search read (a symbolic link's target): a file put in
    // its place under the same name, however alike, is another file.
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint8_t FileClass = FileClassUnknown;
    TMatchList Matches;
    bool EndsWithLineFeed = false;
    bool InZip = false;
    std::string ZipName; // full path of the archive holding the member

    TFileData(const std::string& folder, const std::string& name, TShell* shell = nullptr);

    // The path texts only: the file is not looked at (class 0, size 0,
    // date 0) until ApplyProbe gives what a probe of FullPath found. The
    // search makes its records this way and probes them where it searches.
    struct TUnprobed {};
    TFileData(const std::string& folder, const std::string& name, TUnprobed);
    void ApplyProbe(const FileProbeResult& probe);

    // Copies every field but Matches, which starts empty; the icon is shared.
    TFileData(const TFileData& source);
    TFileData& operator=(const TFileData&) = delete;

    // Takes the type text and icon from the shell (used when a row is shown).
    void SetShellInfo(TShell& shell);

    // True when the file cannot be opened for reading any more, or its date
    // (taken as at construction) differs from DateTime, or it was written or
    // resized since the record was made, or the path now leads to another
    // file (another device or inode).
    bool HasChanged() const;

    // The class of a file whose first bytes are head.
    static uint8_t Classify(std::string_view head);
};

} // namespace lintrove
