// SearchPipeline.h - TSearchPipeline, the files of a pass between the walk
// that finds them and the delivery that reports them.
//
// The walk adds one job per file, in its order. Workers take the jobs in
// that order and do what depends on the file alone, in two steps: classify
// (probe, filters) and scan. The search thread takes the jobs back strictly
// in the order they were added, waiting for the step it needs of the first
// one. With no workers the pipeline runs each step on the search thread
// when the delivery first waits for it, so a single-threaded pass does
// exactly what the walk would do file by file.
//
// Bounded: at most MaxJobs jobs are in the pipeline (the walk delivers
// before it adds more), and workers take no job but the first while the
// scanned jobs not yet delivered hold more than MaxBytes of records. A slow
// first file thus holds up at most that much behind it.
//
// Workers never touch the host; the steps they run read only the job, the
// search parameters and the stop flag. A job taken after a stop is not
// worked on (Abandoned); the delivery drops it and everything after it.
#pragma once

#include "model/FileData.h"
#include "platform/files/FileProbe.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lintrove {

// What a worker keeps from file to file: the probe of the file in work,
// moved from the classify step to its scan.
struct TWorkerScratch {
    TProbedFile Probed;
};

struct TSearchJob {
    enum class TStage : uint8_t { Waiting, Taken, Classified, Done };
    // A walked file is named by its folder (shared by the files of one
    // listing, and looked up from it) and name; its record is made by the
    // classify step, which lets the folder go.
    std::shared_ptr<TSharedFolder> Folder;
    std::string Name;
    std::string ZipName; // an archive member: the archive's path
    bool Member = false;
    std::unique_ptr<TFileData> Record;
    bool Walked = true; // found by the walk (classified); false: a listed record again
    // Results of the steps, read by the delivery once Stage says so.
    const char* Reason = nullptr;   // why the filters skip the file, null when it is searched
    int64_t Found = 0;              // records the scan made
    std::size_t Bytes = 0;          // memory the scan's records take
    bool Abandoned = false;         // taken after a stop: never worked on
    TStage Stage = TStage::Waiting; // guarded by the pipeline's lock

    // How the scan kept the file's records, read by the delivery with the
    // results above.
    // The worker let the records go (more than it keeps of one file): the
    // delivery searches the file again.
    bool Rescan = false;
    // The scan ran out of memory; its records were let go.
    bool OutOfMemory = false;
    // The host's record sink refused the file: it was not read.
    bool Refused = false;
    // Above 0: the scan stopped after this line at the record limit.
    int64_t CutAfterLine = 0;
    // What the classify step threw (set before Classified) and what the
    // scan step threw (set before Done), thrown again by the delivery.
    std::exception_ptr Failure;
    std::exception_ptr ScanFailure;
};

class TSearchPipeline {
public:
    using TStep = std::function<void(TSearchJob&, TWorkerScratch&, bool onSearchThread)>;

    // workers 0: the steps run on the search thread. stop is the pass's flag.
    TSearchPipeline(int workers, std::size_t maxJobs, std::size_t maxBytes, TStep classify,
                    TStep scan, const std::atomic<bool>& stop);
    ~TSearchPipeline(); // drops the jobs left, once no worker is in one
    TSearchPipeline(const TSearchPipeline&) = delete;
    TSearchPipeline& operator=(const TSearchPipeline&) = delete;

    void Add(std::unique_ptr<TSearchJob> job);
    // Adds the jobs in their order (and empties jobs), waking workers once.
    void AddAll(std::vector<std::unique_ptr<TSearchJob>>& jobs);
    bool Empty() const;
    bool Full() const;
    // Whether the first job has reached stage (false when there is none).
    bool HeadReached(TSearchJob::TStage stage) const;
    // The first job, once it has reached stage: run here without workers,
    // waited for with them; wait is called about every 10 ms meanwhile
    // (when set). Null when there is no job.
    TSearchJob* WaitHead(TSearchJob::TStage stage, const std::function<void()>& wait);
    // Takes the first job out; it must be Done.
    std::unique_ptr<TSearchJob> PopHead();
    // Takes out the first jobs that are Done, at most most of them, in
    // order; how many.
    std::size_t PopDone(std::vector<std::unique_ptr<TSearchJob>>& into, std::size_t most);
    // Drops every job, once no worker is in one.
    void Clear();

    int Workers() const { return static_cast<int>(Threads.size()); }

private:
    void Work();
    void RunSteps(TSearchJob& job, TWorkerScratch& scratch, std::unique_lock<std::mutex>& lock);

    const std::size_t MaxJobs;
    const std::size_t MaxBytes;
    TStep Classify;
    TStep Scan;
    const std::atomic<bool>& Stop;

    mutable std::mutex Lock;
    std::condition_variable WorkReady; // workers: a job to take, or room again
    std::condition_variable HeadMoved; // the search thread: the first job went on
    std::deque<std::unique_ptr<TSearchJob>> Jobs;
    std::size_t NextToTake = 0; // index in Jobs of the first job no worker took
    std::size_t DoneBytes = 0;  // Bytes of the Done jobs in Jobs
    std::size_t Busy = 0;       // jobs a worker is in
    std::size_t Idle = 0;       // workers waiting for a job
    bool HeadWaited = false;    // the search thread waits for the first job (or for Busy 0)
    bool Quit = false;
    TWorkerScratch InlineScratch;
    std::vector<std::thread> Threads;
};

} // namespace lintrove
