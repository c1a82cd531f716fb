// LoadProbe.cpp - runs one search over a (large) tree the way the window
// does, and measures what a user feels: the time the search takes, how long
// events posted to the window wait while it runs, and how long Stop takes to
// end it. Used by scripts/load-test.sh (peak memory comes from
// /usr/bin/time -v around it); never part of the normal test suite.
//
//   lintrove_load_probe FOLDER TEXT [STOP_AFTER_MS]
//
// The host handles pending events in its pump as the window's does (Qt's
// processEvents, throttled to once per 20 ms). A second thread posts an
// event every 5 ms stamped with its posting time; the receiver records how
// long each waited. With STOP_AFTER_MS the thread posts a Stop event at that
// time, whose handler calls Stop as the window's button does; the time from
// posting it to the end of the run is the Stop latency.
#include "engine/SearchEngine.h"
#include "engine/SearchHost.h"
#include "engine/SearchRun.h"
#include "model/FileData.h"
#include "model/FileList.h"
#include "model/SearchData.h"
#include "model/SearchStats.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace lintrove;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

const QEvent::Type StampType = static_cast<QEvent::Type>(QEvent::User + 1);
const QEvent::Type StopType = static_cast<QEvent::Type>(QEvent::User + 2);

struct TStampEvent : QEvent {
    TStampEvent(QEvent::Type type, Clock::time_point posted) : QEvent(type), Posted(posted) {}
    Clock::time_point Posted;
};

class TReceiver : public QObject {
public:
    std::vector<double> Latencies;
    TSearchEngine* Engine = nullptr;
    Clock::time_point StopPosted{};
    bool StopSeen = false;

    bool event(QEvent* e) override {
        if (e->type() == StampType) {
            Latencies.push_back(Ms(Clock::now() - static_cast<TStampEvent*>(e)->Posted));
            return true;
        }
        if (e->type() == StopType) {
            StopPosted = static_cast<TStampEvent*>(e)->Posted;
            StopSeen = true;
            if (Engine) Engine->Stop();
            return true;
        }
        return QObject::event(e);
    }
};

class TProbeHost : public TQuietSearchHost {
public:
    int64_t Rows = 0;
    double MaxPumpGapMs = 0;
    Clock::time_point LastPump = Clock::now();
    Clock::time_point LastEvents = Clock::now();

    void AddFileRow(TFileData*) override { ++Rows; }
    void ShowInfo(const std::string& caption, const std::string& title,
                  const std::string& text) override {
        std::fprintf(stderr, "message: %s | %s | %s\n", caption.c_str(), title.c_str(),
                     text.c_str());
    }
    void PumpMessage() override {
        const auto now = Clock::now();
        MaxPumpGapMs = std::max(MaxPumpGapMs, Ms(now - LastPump));
        LastPump = now;
        // As the window: events at most every 20 ms, so they never dominate.
        if (now - LastEvents >= std::chrono::milliseconds(20)) {
            LastEvents = now;
            QCoreApplication::processEvents();
        }
    }
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER TEXT [STOP_AFTER_MS]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int stopAfterMs = argc > 3 ? std::atoi(argv[3]) : -1;

    TSearchData data = TSearchData::Defaults();
    data.SearchString = argv[2];
    data.SearchMode = TSearchMode::Quick;
    data.FileSpecs = {"*.*"};
    data.Folders = {argv[1]};
    data.CountFilesFirst = false;
    TSearchStats stats;
    TFileList list;
    TProbeHost host;
    TSearchEngine engine(data, stats, list, host);
    TReceiver receiver;
    receiver.Engine = &engine;

    std::atomic<bool> done{false};
    const auto start = Clock::now();
    std::thread poster([&] {
        bool stopPosted = false;
        while (!done) {
            const auto now = Clock::now();
            QCoreApplication::postEvent(&receiver, new TStampEvent(StampType, now));
            if (!stopPosted && stopAfterMs >= 0 &&
                now - start >= std::chrono::milliseconds(stopAfterMs)) {
                QCoreApplication::postEvent(&receiver, new TStampEvent(StopType, now));
                stopPosted = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    TSearchRun run(engine);
    run.RunSearch();
    const auto end = Clock::now();
    done = true;
    poster.join();
    QCoreApplication::processEvents(); // what is still queued waited until now

    std::printf("elapsed_ms=%.0f files_searched=%lld matches=%lld rows=%lld bytes=%lld\n",
                Ms(end - start), static_cast<long long>(engine.FilesSearched),
                static_cast<long long>(engine.MatchCount), static_cast<long long>(host.Rows),
                static_cast<long long>(engine.BytesSearched));
    std::printf("event_latency_ms p50=%.1f p99=%.1f max=%.1f (n=%zu) max_pump_gap_ms=%.1f\n",
                Percentile(receiver.Latencies, 0.5), Percentile(receiver.Latencies, 0.99),
                Percentile(receiver.Latencies, 1.0), receiver.Latencies.size(), host.MaxPumpGapMs);
    if (stopAfterMs >= 0) {
        if (receiver.StopSeen)
            std::printf("stop_latency_ms=%.1f (posted at %.0f ms)\n", Ms(end - receiver.StopPosted),
                        Ms(receiver.StopPosted - start));
        else
            std::printf("stop_latency_ms=none (the search ended before the stop was posted)\n");
    }
    return 0;
}
