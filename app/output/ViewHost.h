// ViewHost.h - what the renderer needs of the window while it builds a view.
//
// The window implements it; tests implement it with a recording host. All
// calls come on the window's one thread. PumpMessage lets the window handle
// pending events (Stop among them), so AbortLoad can become true between two
// lines of a file.
#pragma once

#include <cstdint>
#include <string>

namespace lintrove {

class TFileData;

class TViewHost {
public:
    virtual ~TViewHost() = default;

    // Whether the last single-file view showed the whole file.
    virtual bool WholeFileView() const = 0;
    virtual void SetWholeFileView(bool whole) = 0;
    // Set by the Stop command while a view loads.
    virtual bool AbortLoad() const = 0;

    virtual void SetProgressPosition(int position) = 0;
    // The application-starting cursor while a view loads.
    virtual void SetBusyCursor(bool busy) = 0;
    // Handles at most what is pending and returns at once.
    virtual void PumpMessage() = 0;

    // Extracts the member that file describes (archive ZipName, member
    // FileName) into the program's temporary folder; on success path names
    // the copy, which the caller deletes after reading it.
    virtual bool ExtractZipMember(const TFileData& file, std::string& path) = 0;

    // Lines of context around each matching line in the matches view.
    virtual int MatchWindow() const = 0;
    // The folder that holds the program's own files (style.css), no trailing "/".
    virtual std::string ProgramFolder() const = 0;
};

} // namespace lintrove
