// ConsoleOutputTest.cpp - the console's rows of one record, written without a
// search: counts past 32 bits are written whole.
#include "cli/ConsoleOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace lintrove;

// The bytes TConsoleOutput writes for record in mode.
std::string RowOf(TOutputMode mode, TFileData& record) {
    std::FILE* out = std::tmpfile();
    if (out == nullptr) return "<no temporary file>";
    TConsoleOutput output(out, mode, 0, nullptr);
    output.WriteRow(record);
    std::string written;
    if (output.Finish()) {
        std::rewind(out);
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
            written.append(buffer, n);
    }
    std::fclose(out);
    return written;
}

TEST(ConsoleOutput, MatchCountsPastThirtyTwoBitsAreWrittenWhole) {
    for (const int64_t count : {int64_t{3000000000}, (int64_t{1} << 32) + 1}) {
        TFileData record("/d", "big.txt", TFileData::TUnprobed{});
        record.Matches.CountOnly();
        record.Matches.AddCounted(count);
        const std::string n = std::to_string(count);
        EXPECT_EQ(RowOf(TOutputMode::Count, record), "/d/big.txt:" + n + "\n");
        EXPECT_NE(RowOf(TOutputMode::List, record).find("\t/d\t" + n + "\t0\t"), std::string::npos)
            << n;
    }
}

} // namespace
