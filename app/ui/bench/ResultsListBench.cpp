// ResultsListBench.cpp - 100 000 rows into the results list, the first paint
// after the last row, and a sort of them; the same on a plain QTreeWidget
// (one item per row, sorted by the widget) as the reference.
#include "ui/FileListBox.h"
#include "ui/ResultsModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

using namespace lintrove;

namespace {

// Times filling and sorting, once for the results list with its model and once for a QTreeWidget.
// The records are made outside the timed loops, and each iteration ends by handling events and
// grabbing the widget, so painting is part of the time. The fill runs make a new widget per
// iteration; the sort runs fill one widget beforehand and turn the direction round each time.
// MakeRecords multiplies in int, which overflows if this count is raised past about 271,000.
constexpr int Rows = 100'000;

// Widgets need a QApplication, so each benchmark calls this first; later calls return the same
// one. argc and argv are static because QApplication keeps referring to them.
QApplication& App() {
    static int argc = 1;
    static char name[] = "results_list_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Records as a search makes them (no file behind them).
TFileList MakeRecords() {
    TFileList list;
    for (int i = 0; i < Rows; ++i) {
        // 7919 shares no factor with Rows, so each file number occurs exactly once but out of
        // order: row 1 gets 7919, row 13 gets 2947.
        auto r = std::make_unique<TFileData>("/data/folder" + std::to_string(i % 97),
                                             "file" + std::to_string((i * 7919) % Rows) + ".txt");
        // 31 shares no factor with 100,000 either, so the sizes are all different and the sort by
        // size meets no ties.
        r->Size = (i * 31) % 100'000;
        r->DateTime = 45000 + (i % 1000) / 10.0;
        r->FileClass = FileClassText;
        r->TypeName = "plain text document";
        // One to three matches, by row: 1, 2, 3, 1 and so on.
        for (int m = 0; m < 1 + i % 3; ++m)
            r->Matches.Add(TMatch(m + 1, 10, 1, 2));
        list.Add(std::move(r));
    }
    return list;
}

void BM_ModelAddRowsAndPaint(benchmark::State& state) {
    App();
    TFileList records = MakeRecords();
    for (auto _ : state) {
        TFileListBox box;
        box.resize(800, 400);
        box.show();
        for (int i = 0; i < records.Count(); ++i) {
            box.Model()->AddRow(records[i]);
            // The window flushes at every pump; a pump every 256 rows.
            if ((i & 255) == 0) {
                box.Model()->Flush();
                QApplication::processEvents();
            }
        }
        // The last flush in the loop is at row 99,840; the 159 rows after it are still pending
        // here.
        box.Model()->Flush();
        QApplication::processEvents();
        benchmark::DoNotOptimize(box.grab());
    }
}
BENCHMARK(BM_ModelAddRowsAndPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ModelSortBySize(benchmark::State& state) {
    App();
    // Declared before the box so that it is destroyed after it: the model's rows point into these
    // records.
    TFileList records = MakeRecords();
    TFileListBox box;
    box.resize(800, 400);
    box.show();
    box.Model()->Reset(records);
    bool reversed = false;
    for (auto _ : state) {
        SortFileRecords(records, SortSize, reversed);
        // The sort reorders the list and not the model, whose rows follow only through this Reset.
        box.Model()->Reset(records);
        QApplication::processEvents();
        benchmark::DoNotOptimize(box.grab());
        reversed = !reversed;
    }
}
BENCHMARK(BM_ModelSortBySize)->Unit(benchmark::kMillisecond)->Iterations(5);

void FillWidget(QTreeWidget& tree, const TFileList& records) {
    for (int i = 0; i < records.Count(); ++i) {
        const TFileData& r = *records[i];
        auto* item = new QTreeWidgetItem;
        // The texts are set before the item joins the tree, so the tree is not notified of each
        // cell. addTopLevelItem then takes ownership of the item.
        for (int c = 0; c < ColumnCount; ++c)
            item->setText(c, TResultsModel::CellText(r, c));
        tree.addTopLevelItem(item);
        if ((i & 255) == 0) QApplication::processEvents();
    }
}

void BM_TreeWidgetAddRowsAndPaint(benchmark::State& state) {
    App();
    TFileList records = MakeRecords();
    for (auto _ : state) {
        QTreeWidget tree;
        tree.setColumnCount(ColumnCount);
        // Lets the view measure one row instead of all of them.
        tree.setUniformRowHeights(true);
        tree.resize(800, 400);
        tree.show();
        FillWidget(tree, records);
        QApplication::processEvents();
        benchmark::DoNotOptimize(tree.grab());
    }
}
BENCHMARK(BM_TreeWidgetAddRowsAndPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TreeWidgetSortBySize(benchmark::State& state) {
    App();
    TFileList records = MakeRecords();
    QTreeWidget tree;
    tree.setColumnCount(ColumnCount);
    tree.setUniformRowHeights(true);
    tree.resize(800, 400);
    tree.show();
    FillWidget(tree, records);
    bool reversed = false;
    for (auto _ : state) {
        // The size column as text sorts as text; a plain widget's reference.
        tree.sortItems(ColumnSize, reversed ? Qt::AscendingOrder : Qt::DescendingOrder);
        QApplication::processEvents();
        benchmark::DoNotOptimize(tree.grab());
        reversed = !reversed;
    }
}
BENCHMARK(BM_TreeWidgetSortBySize)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// Stands outside the unnamed namespace because it defines main.
BENCHMARK_MAIN();
