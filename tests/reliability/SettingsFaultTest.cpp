// SettingsFaultTest.cpp - what a window writes when it closes, under the
// faults of a real desktop: two windows closing at the same moment, and a
// disk that fills up while the results leave the program.
#include "model/Profile.h"
#include "model/SearchData.h"
#include "model/StoredSettings.h"
#include "output/Export.h"
#include "output/HTMLWin.h"
#include "platform/dates/DateTime.h"
#include "platform/persistence/AtomicFile.h"
#include "platform/persistence/Registry.h"

#include "support/TestFiles.h"
#include "support/TestFolder.h"
#include "support/TestProcesses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace lintrove;
using lintrove::testing::FolderEntries;
using lintrove::testing::ReadBytes;
using lintrove::testing::RunWithFileSizeLimit;
using lintrove::testing::TChildProcesses;
using lintrove::testing::TestFolder;

namespace {

constexpr int Closes = 25;
constexpr int ListLength = 12;

// The parameters window w saves at its close number i: every text names both,
// so a file mixed from two saves is seen at once.
TSearchData WindowParameters(int w, int i) {
    TSearchData d;
    const std::string tag = "w" + std::to_string(w) + "-" + std::to_string(i);
    d.SearchString = "search " + tag;
    d.SeparatorChar = ",";
    d.FieldNumber = d.FieldStart = 1;
    d.FieldWidth = 100;
    for (int k = 0; k < ListLength; ++k) {
        d.FileSpecs.push_back("*." + tag + "-" + std::to_string(k));
        d.Folders.push_back("/data/" + tag + "/" + std::to_string(k));
    }
    return d;
}

// The history entry window w writes at its close number i.
std::string HistoryText(int w, int i) {
    std::string text("w");
    text += std::to_string(w);
    text += " close ";
    text += std::to_string(i);
    return text;
}

} // namespace

// Two windows (two processes) that close at the same moment, over and over:
// each writes its search histories into the registry file and its parameters
// into default.par. Neither file is ever lost or half written, the registry
// keeps both windows' values, and default.par holds one window's whole save,
// never a mix of two.
TEST(SettingsFaults, TwoWindowsClosingTogetherLoseNothingAndMixNothing) {
    TestFolder folder;
    const std::string registry = folder / "registry.reg";
    const std::string par = folder / "default.par";
    InitDateFormats("en_GB");

    TChildProcesses windows(2, [&](int w) {
        int failures = 0;
        for (int i = 0; i < Closes; ++i) {
            {
                TRegistry reg(registry);
                TStringList history;
                for (int k = 0; k < 5; ++k)
                    history.push_back(HistoryText(w, i));
                WriteHistoryList(reg, std::string(SearchStringsHistoryKey) + std::to_string(w),
                                 history);
                reg.OpenKey(SettingsKeyPath(GeneralKey), true);
                reg.WriteInteger("Closes of " + std::to_string(w), i + 1);
                if (!reg.Flush()) ++failures;
            }
            TProfile profile;
            profile.FileName = par;
            profile.BeginUpdate();
            WindowParameters(w, i).SaveToProfile(profile);
            if (!profile.EndUpdate()) ++failures;
        }
        return failures == 0;
    });
    ASSERT_EQ(windows.Started(), 2);
    EXPECT_EQ(windows.Wait(), 0) << "a save was refused";

    TRegistry reg(registry);
    ASSERT_FALSE(reg.Unparsable());
    for (int w = 0; w < 2; ++w) {
        ASSERT_TRUE(reg.OpenKey(SettingsKeyPath(GeneralKey), false));
        EXPECT_EQ(reg.TryReadInteger("Closes of " + std::to_string(w)), Closes) << w;
        TStringList history;
        ReadHistoryList(reg, std::string(SearchStringsHistoryKey) + std::to_string(w), history);
        EXPECT_EQ(history, TStringList(5, HistoryText(w, Closes - 1)));
    }

    TSearchData loaded;
    TProfile profile;
    profile.FileName = par;
    loaded.LoadFromProfile(profile);
    const bool first = loaded.SearchString == WindowParameters(0, Closes - 1).SearchString;
    const TSearchData expected = WindowParameters(first ? 0 : 1, Closes - 1);
    EXPECT_EQ(loaded.SearchString, expected.SearchString);
    EXPECT_EQ(loaded.FileSpecs, expected.FileSpecs);
    EXPECT_EQ(loaded.Folders, expected.Folders);
    EXPECT_EQ(FolderEntries(folder.Path), (std::vector<std::string>{"default.par", "registry.reg"}))
        << "no temporary or lock file is left";
}

// A full disk while the results document is written: the document reports
// itself incomplete (a cut document is never taken for the whole result).
TEST(SettingsFaults, DiskFullWhileWritingTheResultsDocumentIsReported) {
    TestFolder folder;
    // Writes a long log as the results document: 1 when it is complete.
    const auto writeLog = [&] {
        ::setenv("TMPDIR", folder.Path.c_str(), 1);
        THTMLWin doc(nullptr, nullptr);
        doc.BeginDocument();
        for (int i = 0; i < 2000; ++i)
            doc.WriteMessageLine("line " + std::to_string(i) + " of a long log");
        doc.EndDocument();
        return doc.DocumentComplete() ? 1 : 0;
    };
    EXPECT_EQ(RunWithFileSizeLimit(8192, writeLog), 0);
    // Control: the same document without the limit is complete.
    EXPECT_EQ(RunWithFileSizeLimit(RLIM_INFINITY, writeLog), 1);
}

// Saving the results (an export, or a copy of the document) over a file the
// user already has, when the disk fills up: the save fails, and the file
// that was there must still be whole - a failed save may not destroy the
// previous one.
TEST(SettingsFaults, DiskFullWhileOverwritingAnExportKeepsTheOldFile) {
    TestFolder folder;
    const std::string path = folder / "results.csv";
    const std::string old(3000, 'o');
    ASSERT_TRUE(ReplaceFileAtomically(path, old));
    std::vector<TRowTexts> rows(200);
    for (auto& r : rows) {
        r.Name = "a-rather-long-file-name.txt";
        r.Folder = "/some/folder/of/the/user";
    }
    const int saved = RunWithFileSizeLimit(4096, [&] { return SaveCsv(path, rows) ? 1 : 0; });
    EXPECT_EQ(saved, 0) << "the save reports the full disk";
    EXPECT_EQ(ReadBytes(path), old) << "the earlier file is whole";
}
