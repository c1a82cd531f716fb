// OutputTestSupport.h - a recording viewer and host, and reading a document
// back, for the tests of the results document.
#pragma once

#include "output/HTMLWin.h"
#include "support/TestFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace lintrove::testing {

class TRecordingViewer : public THTMLViewer {
public:
    bool LoadDocument(const std::string& path) override {
        Loaded.push_back(path);
        return true;
    }
    void ScrollToTop() override { ++Scrolls; }
    bool HasDocument() const override { return !Loaded.empty(); }

    std::vector<std::string> Loaded;
    int Scrolls = 0;
};

class TRecordingHost : public TViewHost {
public:
    bool WholeFileView() const override { return Whole; }
    void SetWholeFileView(bool whole) override {
        Whole = whole;
        WholeSet.push_back(whole);
    }
    bool AbortLoad() const override { return Abort; }
    void SetProgressPosition(int position) override { Progress.push_back(position); }
    void SetBusyCursor(bool busy) override { Busy.push_back(busy); }
    void PumpMessage() override {
        ++Pumps;
        if (AbortAfterPumps >= 0 && Pumps >= AbortAfterPumps) Abort = true;
    }
    bool ExtractZipMember(const TFileData& file, std::string& path) override {
        ++Extractions;
        return Extract ? Extract(file, path) : false;
    }
    int MatchWindow() const override { return Window; }
    std::string ProgramFolder() const override { return Folder; }

    bool Whole = false;
    std::vector<bool> WholeSet;
    bool Abort = false;
    int AbortAfterPumps = -1; // Stop "pressed" during this pump
    int Pumps = 0;
    std::vector<int> Progress;
    std::vector<bool> Busy;
    int Extractions = 0;
    std::function<bool(const TFileData&, std::string&)> Extract;
    int Window = 0;
    std::string Folder = "/opt/lintrove";
};

// The lines of a document; every line of it must end with CR LF.
inline std::vector<std::string> ReadDocumentLines(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "document line without CR LF: " << bytes.substr(start, 80);
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A fresh settings store for every test, and a window over a recording
// viewer and host.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LINTROVE_HOME", Home.Path.c_str(), 1);
        Win = std::make_unique<THTMLWin>(&Viewer, &Host);
    }
    void TearDown() override { Win.reset(); }

    // The document's lines between the head and the closing line.
    std::vector<std::string> Body() {
        std::vector<std::string> lines = ReadDocumentLines(Win->DocumentFileName());
        EXPECT_GE(lines.size(), 2u);
        if (lines.size() < 2) return lines;
        EXPECT_EQ(lines.back(), "</BODY></HTML>");
        return std::vector<std::string>(lines.begin() + 1, lines.end() - 1);
    }
    // Runs write between BeginDocument and EndDocument and gives the body.
    std::vector<std::string> Render(const std::function<void()>& write) {
        Win->BeginDocument();
        write();
        Win->EndDocument();
        return Body();
    }

    TestFolder Home;
    TestFolder Files;
    TRecordingViewer Viewer;
    TRecordingHost Host;
    std::unique_ptr<THTMLWin> Win;
};

} // namespace lintrove::testing
