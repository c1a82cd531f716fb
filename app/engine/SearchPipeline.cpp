// SearchPipeline.cpp - the job window, its workers and the in-order take.
#include "engine/SearchPipeline.h"

#include <algorithm>
#include <chrono>

namespace lintrove {

// A maxJobs of 0 is raised to 1, because Full would otherwise hold for an empty pipeline. The stop
// flag is kept by reference and must outlive the pipeline. The threads start in the body, once the
// members set above are ready for Work to read.
TSearchPipeline::TSearchPipeline(int workers, std::size_t maxJobs, std::size_t maxBytes,
                                 TStep classify, TStep scan, const std::atomic<bool>& stop)
    : MaxJobs(maxJobs < 1 ? 1 : maxJobs), MaxBytes(maxBytes), Classify(std::move(classify)),
      Scan(std::move(scan)), Stop(stop) {
    Threads.reserve(static_cast<std::size_t>(workers > 0 ? workers : 0));
    for (int i = 0; i < workers; ++i)
        Threads.emplace_back([this] { Work(); });
}

TSearchPipeline::~TSearchPipeline() {
    {
        // Quit changes under Lock so that a worker between its test of ready and its sleep cannot
        // miss the wake-up. A worker in the middle of a job finishes that job before the join
        // returns.
        std::lock_guard<std::mutex> lock(Lock);
        Quit = true;
    }
    WorkReady.notify_all();
    for (std::thread& thread : Threads)
        thread.join();
}

void TSearchPipeline::Add(std::unique_ptr<TSearchJob> job) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(Lock);
        Jobs.push_back(std::move(job));
        wake = Idle > 0;
    }
    if (wake) WorkReady.notify_one();
}

void TSearchPipeline::AddAll(std::vector<std::unique_ptr<TSearchJob>>& jobs) {
    if (jobs.empty()) return;
    std::size_t wake = 0;
    {
        std::lock_guard<std::mutex> lock(Lock);
        for (auto& job : jobs)
            Jobs.push_back(std::move(job));
        wake = std::min(Idle, jobs.size());
    }
    // The moves left null pointers behind; clearing them lets the caller fill the same vector
    // again.
    jobs.clear();
    // One worker is woken; each worker that takes a job wakes the next
    // while jobs are left, so the search thread makes one wake-up.
    if (wake > 0) WorkReady.notify_one();
}

bool TSearchPipeline::Empty() const {
    std::lock_guard<std::mutex> lock(Lock);
    return Jobs.empty();
}

bool TSearchPipeline::Full() const {
    std::lock_guard<std::mutex> lock(Lock);
    return Jobs.size() >= MaxJobs;
}

bool TSearchPipeline::HeadReached(TSearchJob::TStage stage) const {
    std::lock_guard<std::mutex> lock(Lock);
    return !Jobs.empty() && Jobs.front()->Stage >= stage;
}

void TSearchPipeline::Work() {
    TWorkerScratch scratch;
    std::unique_lock<std::mutex> lock(Lock);
    for (;;) {
        // The first job is always taken, so a slow one never waits for room.
        const auto ready = [this] {
            // NextToTake is the index of the first job no worker has taken. With MaxBytes 0 the
            // byte test never holds, and the test for index 0 alone keeps jobs moving, one at a
            // time.
            return Quit || (NextToTake < Jobs.size() && (NextToTake == 0 || DoneBytes < MaxBytes));
        };
        if (!ready()) {
            ++Idle;
            WorkReady.wait(lock, ready);
            --Idle;
        }
        if (Quit) return;
        TSearchJob& job = *Jobs[NextToTake++];
        if (Idle > 0 && NextToTake < Jobs.size() && DoneBytes < MaxBytes) WorkReady.notify_one();
        RunSteps(job, scratch, lock);
    }
}

// Entered and left with lock held; only the two steps run without it, so stages change under Lock.
// The steps must not throw here, as an exception leaving a worker thread ends the program.
void TSearchPipeline::RunSteps(TSearchJob& job, TWorkerScratch& scratch,
                               std::unique_lock<std::mutex>& lock) {
    job.Stage = TSearchJob::TStage::Taken;
    ++Busy;
    // An abandoned job still goes on to Done, so a thread waiting for it as the head is released.
    if (Stop.load(std::memory_order_relaxed)) {
        job.Abandoned = true;
    } else {
        lock.unlock();
        Classify(job, scratch, false);
        lock.lock();
        job.Stage = TSearchJob::TStage::Classified;
        if (HeadWaited && &job == Jobs.front().get()) HeadMoved.notify_all();
        if (job.Reason == nullptr) {
            lock.unlock();
            Scan(job, scratch, false);
            lock.lock();
        }
    }
    job.Stage = TSearchJob::TStage::Done;
    DoneBytes += job.Bytes;
    const bool head = &job == Jobs.front().get();
    // Two waits share HeadMoved: WaitHead needs the head's progress, Clear needs Busy to reach 0.
    if (--Busy == 0 || head) {
        if (HeadWaited) HeadMoved.notify_all();
    }
}

// Returns null when there are no jobs. The head stays in the pipeline, so the pointer holds until
// it is popped or cleared.
TSearchJob* TSearchPipeline::WaitHead(TSearchJob::TStage stage, const std::function<void()>& wait) {
    std::unique_lock<std::mutex> lock(Lock);
    if (Jobs.empty()) return nullptr;
    TSearchJob& head = *Jobs.front();
    if (Threads.empty()) {
        // Without workers the search thread is the worker: each step runs
        // when it is first needed.
        lock.unlock();
        // Asking for Classified and later for Done runs each step once; asking for Done at once
        // runs both here.
        if (head.Stage == TSearchJob::TStage::Waiting && stage >= TSearchJob::TStage::Classified) {
            Classify(head, InlineScratch, true);
            head.Stage = TSearchJob::TStage::Classified;
        }
        if (head.Stage == TSearchJob::TStage::Classified && stage == TSearchJob::TStage::Done) {
            if (head.Reason == nullptr) Scan(head, InlineScratch, true);
            head.Stage = TSearchJob::TStage::Done;
            lock.lock();
            DoneBytes += head.Bytes;
        }
        return &head;
    }
    const auto reached = [&] { return head.Stage >= stage; };
    while (!reached()) {
        HeadWaited = true;
        if (!wait) {
            HeadMoved.wait(lock, reached);
            HeadWaited = false;
            break;
        }
        const bool done = HeadMoved.wait_for(lock, std::chrono::milliseconds(10), reached);
        HeadWaited = false;
        if (done) break;
        // The callback runs without Lock, so workers carry on meanwhile. It must not remove the
        // head, which the loop tests again. Progress made while HeadWaited is false sends no
        // signal, but that test sees it.
        lock.unlock();
        wait();
        lock.lock();
    }
    return &head;
}

// Stops at the first job that is not Done, even if later ones are, which keeps the order of
// adding.
std::size_t TSearchPipeline::PopDone(std::vector<std::unique_ptr<TSearchJob>>& into,
                                     std::size_t most) {
    std::size_t taken = 0;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(Lock);
        const bool wasOver = DoneBytes >= MaxBytes;
        while (taken < most && !Jobs.empty() && Jobs.front()->Stage == TSearchJob::TStage::Done) {
            DoneBytes -= Jobs.front()->Bytes;
            into.push_back(std::move(Jobs.front()));
            Jobs.pop_front();
            // Indexes shift with each pop: with NextToTake 3, two pops leave 1, which is the same
            // job. Without workers it stays 0.
            if (NextToTake > 0) --NextToTake;
            ++taken;
        }
        // Workers held back by the byte bound need a wake-up only when it is crossed: with
        // MaxBytes 100, going from 120 to 70 wakes one, from 80 to 30 does not.
        wake = taken > 0 && Idle > 0 &&
               ((wasOver && DoneBytes < MaxBytes) || (NextToTake == 0 && !Jobs.empty()));
    }
    if (wake) WorkReady.notify_one();
    return taken;
}

// Takes the head whatever its stage. With workers it must already be Done, since only then are its
// Bytes in DoneBytes and no worker is using it.
std::unique_ptr<TSearchJob> TSearchPipeline::PopHead() {
    std::unique_ptr<TSearchJob> job;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(Lock);
        if (Jobs.empty()) return job;
        job = std::move(Jobs.front());
        Jobs.pop_front();
        const bool wasOver = DoneBytes >= MaxBytes;
        DoneBytes -= job->Bytes;
        if (NextToTake > 0) --NextToTake;
        // Room again for the jobs waiting behind the bound, or a first job
        // no worker has taken.
        wake =
            Idle > 0 && ((wasOver && DoneBytes < MaxBytes) || (NextToTake == 0 && !Jobs.empty()));
    }
    if (wake && !Threads.empty()) WorkReady.notify_one();
    return job;
}

void TSearchPipeline::Clear() {
    std::unique_lock<std::mutex> lock(Lock);
    // No worker takes another job; those in work end at their next test of
    // the stop flag (or complete).
    NextToTake = Jobs.size();
    // RunSteps signals only while HeadWaited is set, so without this the wait for Busy could sleep
    // on. No job may be added during the wait, or a worker could take it.
    HeadWaited = true;
    HeadMoved.wait(lock, [this] { return Busy == 0; });
    HeadWaited = false;
    Jobs.clear();
    NextToTake = 0;
    DoneBytes = 0;
}

} // namespace lintrove
