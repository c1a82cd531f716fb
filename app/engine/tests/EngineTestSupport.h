// EngineTestSupport.h - a recording host, an engine set-up with the window's
// starting parameters, and small fixture helpers for the engine tests.
#pragma once

#include "engine/SearchEngine.h"
#include "engine/SearchHost.h"
#include "model/FileData.h"
#include "model/FileList.h"
#include "model/SearchData.h"
#include "model/SearchStats.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lintrove {
// Readable failures for records.
inline void PrintTo(const TMatch& m, std::ostream* os) {
    *os << "{line " << m.LineNumber << ", length " << m.LineLength << ", " << m.StartPos << ".."
        << m.EndPos << "}";
}
} // namespace lintrove

namespace lintrove::testing {

// Records every call as one text, in order, and lets a test act inside the
// run (Stop from a pump, a file vanishing when its status shows, ...).
class RecordingHost : public TSearchHost {
public:
    std::vector<std::string> Calls;
    std::vector<TFileData*> Rows;
    std::vector<std::string> Log;      // WriteMessageLine texts
    std::vector<std::string> Statuses; // SetStatusText texts
    std::vector<std::string> Infos;    // ShowInfo texts, "caption|title|text"
    int Pumps = 0;
    bool Hidden = false;
    bool Omwas = false;
    bool RecordPumps = false; // pumps are many; record them only when asked
    bool KeepResults = true;  // false: Rows point at records already let go
    std::function<void()> OnPump;
    std::function<void(const std::string&)> OnStatus;
    std::function<void()> OnBeginDocument;

    void SetRunState(int runState) override {
        Add("SetRunState(" + std::to_string(runState) + ")");
    }
    void SetBusyCursor(bool busy) override { Add(std::string("SetBusyCursor(") + B(busy) + ")"); }
    void SetViewMode(int v) override { Add("SetViewMode(" + std::to_string(v) + ")"); }
    void SetViewContent(int v) override { Add("SetViewContent(" + std::to_string(v) + ")"); }
    void UpdateCommandStates() override { Add("UpdateCommandStates"); }
    void UpdateViewButtons() override { Add("UpdateViewButtons"); }
    void ClearSelection() override { Add("ClearSelection"); }
    void ClearResults() override {
        Rows.clear();
        Add("ClearResults");
    }
    void AddFileRow(TFileData* record) override {
        Rows.push_back(record);
        Add("AddFileRow(" + record->FullPath + ")");
    }
    void SetListPopupEnabled(bool on) override {
        Add(std::string("SetListPopupEnabled(") + B(on) + ")");
    }
    void ClearView() override { Add("ClearView"); }
    void BeginDocument() override {
        Add("BeginDocument");
        if (OnBeginDocument) OnBeginDocument();
    }
    void WriteMessageLine(const std::string& text) override {
        Log.push_back(text);
        Add("WriteMessageLine(" + text + ")");
    }
    void EndDocument() override { Add("EndDocument"); }
    void SetStatusText(const std::string& text) override {
        Statuses.push_back(text);
        Add("SetStatusText(" + text + ")");
        if (OnStatus) OnStatus(text);
    }
    void SetProgressRange(int lo, int hi) override {
        Add("SetProgressRange(" + std::to_string(lo) + "," + std::to_string(hi) + ")");
    }
    void SetProgressPosition(int p) override {
        Add("SetProgressPosition(" + std::to_string(p) + ")");
    }
    void SetDetailsText(int panel, const std::string& text) override {
        Add("SetDetailsText(" + std::to_string(panel) + "," + text + ")");
    }
    void ShowInfo(const std::string& caption, const std::string& title,
                  const std::string& text) override {
        Infos.push_back(caption + "|" + title + "|" + text);
        Add("ShowInfo(" + caption + "|" + title + "|" + text + ")");
    }
    void PumpMessage() override {
        ++Pumps;
        if (RecordPumps) Add("PumpMessage");
        if (OnPump) OnPump();
    }
    bool WindowHidden() override {
        Add("WindowHidden?");
        return Hidden;
    }
    bool ShowAllMatchesAfterSearch() override {
        Add("OMWAS?");
        return Omwas;
    }
    void ShowTrayNotice(const std::string& tip) override { Add("ShowTrayNotice(" + tip + ")"); }
    void ShowAllMatches() override { Add("ShowAllMatches"); }
    bool KeepsResults() const override { return KeepResults; }

    // The full paths of the rows, in order.
    std::vector<std::string> RowPaths() const {
        std::vector<std::string> paths;
        for (const TFileData* r : Rows)
            paths.push_back(r->FullPath);
        return paths;
    }

private:
    static const char* B(bool b) { return b ? "true" : "false"; }
    void Add(std::string call) { Calls.push_back(std::move(call)); }
};

// The parameters a window starts with (default.par without keys), searching
// every file for "x" in quick mode.
inline TSearchData StartingParameters() {
    TSearchData d = TSearchData::Defaults();
    d.SearchString = "x";
    d.SearchMode = TSearchMode::Quick;
    d.FileSpecs = {"*.*"};
    d.CountFilesFirst = false;
    return d;
}

// Everything one window holds for a search.
struct EngineRig {
    TSearchData Data = StartingParameters();
    TSearchStats Stats;
    TFileList List;
    RecordingHost Host;
    TSearchEngine Engine{Data, Stats, List, Host};
};

// Creates folders (names ending in "/") and files ("name" or "name=bytes")
// below root, in the order given.
inline void MakeTree(const std::string& root, const std::vector<std::string>& entries) {
    for (const std::string& e : entries) {
        if (!e.empty() && e.back() == '/') {
            ASSERT_EQ(mkdir((root + "/" + e).c_str(), 0755), 0) << e;
            continue;
        }
        const auto eq = e.find('=');
        const std::string name = e.substr(0, eq);
        const std::string bytes = eq == std::string::npos ? "x\n" : e.substr(eq + 1);
        FILE* f = fopen((root + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

inline void SetMTime(const std::string& path, std::time_t t) {
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Today's local date at hh:mm, days before now, as a time_t.
inline std::time_t LocalTime(int daysBack, int hour, int minute = 0) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    tm.tm_mday -= daysBack;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// Removes a tree by descriptors, so paths beyond PATH_MAX go too.
inline void RemoveTreeAt(int parentFd, const char* name) {
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) {
        unlinkat(parentFd, name, 0);
        return;
    }
    if (DIR* dir = fdopendir(fd)) {
        std::vector<std::string> names;
        while (const dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        for (const auto& n : names)
            RemoveTreeAt(dirfd(dir), n.c_str());
        closedir(dir);
    } else {
        close(fd);
    }
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

} // namespace lintrove::testing
