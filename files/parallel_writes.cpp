#include "files/parallel_writes.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "files/atomic_file.h"

namespace tembrola {
namespace {

// The calling thread starts up to this many files per writer ahead of those written, so that a
// writer that completes one finds the next at once; it waits until half of them are written, so
// that it is woken once for many files, not for each.
constexpr std::size_t kFilesAheadPerWriter = 4;

// Batches being placed at once (see Writers); each holds its files open until they are all placed.
constexpr std::size_t kBatchesPlacedAtOnce = 2;
static_assert((kBatchesPlacedAtOnce + 1) * kReplacementBatch + kMostWriters <= kMostHeldReplacements);

// The files and the writers' threads; the threads end and are joined when it goes, however the
// calling thread leaves.
//
// A file that replaces an existing one is held back once written (ReplacementHold): its writer
// goes on to the next file while its data goes out to the disk. Once kReplacementBatch such files
// are held, they are placed (placeHeld: the wait for the disk, then the rename) by every writer
// before it takes a new file, several at once; the files still held when the last is written are
// queued by the calling thread and placed by the writers the same way. A file counts as written once its
// writer is done with it, which lets the next files start, and is told to the calling thread once
// it is in place.
class Writers {
public:
    Writers(std::size_t count, const std::function<void(std::size_t)>& write, std::size_t writers)
        : write_(write), writers_(writers), ahead_(kFilesAheadPerWriter * writers), done_(count, false), held_(count, 0), failures_(count) {}
    Writers(const Writers&) = delete;
    Writers& operator=(const Writers&) = delete;

    ~Writers() {
        {
            std::lock_guard guard(lock_);
            ending_ = true;
        }
        workToTake_.notify_all();
        placementChanged_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    // Lets the next files be taken by the writers, starting more while fewer than writers run.
    void release(std::size_t files) {
        if (files == 0) return;
        bool idle = false;
        {
            std::lock_guard guard(lock_);
            released_ += files;
            idle = idle_ > 0;
        }
        while (threads_.size() < std::min(writers_, released_)) threads_.emplace_back([this] { work(); });
        if (idle) workToTake_.notify_all();
    }

    // Waits until at most half the files started ahead are not written, or a file has failed;
    // then tells written of each file in place not yet told, in order. Returns how many files may
    // be started now: none once a file has failed.
    std::size_t waitForRoom(const std::function<void(std::size_t)>& written) {
        std::unique_lock guard(lock_);
        waitUntil(guard, [&] { return unwritten() <= ahead_ / 2 || failed_; });
        tellWritten(guard, written);
        return failed_ ? 0 : ahead_ - unwritten();
    }

    // Waits for every file started, puts the files still held in place, tells written of the rest
    // in order, and throws the first failure.
    void finish(const std::function<void(std::size_t)>& written) {
        std::unique_lock guard(lock_);
        waitUntil(guard, [&] { return unwritten() == 0; });
        while (!batch_.empty()) queueBatch(guard, false);
        placementChanged_.wait(guard, [&] { return placing_ == 0; });
        tellWritten(guard, written);
        for (std::size_t i = 0; i < released_; ++i) {
            if (failures_[i]) std::rethrow_exception(failures_[i]);
        }
    }

private:
    // What a batch being placed has left to place.
    struct Placement {
        std::size_t left = 0;
    };
    // A file held back from its target: of which of the files it is, and, once queued, its batch.
    struct Held {
        std::size_t file;
        std::unique_ptr<AtomicFileWriter> complete;
        std::shared_ptr<Placement> placement;
    };

    std::size_t unwritten() const { return released_ - writtenCount_; }

    // The calling thread waits until until() holds; the writers wake it once it does.
    template <typename Until>
    void waitUntil(std::unique_lock<std::mutex>& guard, const Until& until) {
        while (!until()) {
            callerWaitsFor_ = until;
            callerWakes_.wait(guard);
        }
        callerWaitsFor_ = nullptr;
    }

    // Called with the lock held, after anything the calling thread may wait for.
    void wakeCaller() {
        if (callerWaitsFor_ && callerWaitsFor_()) {
            callerWaitsFor_ = nullptr;
            callerWakes_.notify_one();
        }
    }

    void work() {
        std::unique_lock guard(lock_);
        for (;;) {
            ++idle_;
            workToTake_.wait(guard, [&] { return !queued_.empty() || taken_ < released_ || ending_; });
            --idle_;
            if (ending_) return;
            if (!queued_.empty()) {
                placeOne(guard);
                continue;
            }
            const std::size_t file = taken_++;
            guard.unlock();
            std::vector<std::unique_ptr<AtomicFileWriter>> held;
            std::exception_ptr failure;
            try {
                const ReplacementHold hold([&held](std::unique_ptr<AtomicFileWriter> complete) { held.push_back(std::move(complete)); });
                write_(file);
            } catch (...) {
                failure = std::current_exception();
                held.clear();  // what a failed file completed stays out of place
            }
            guard.lock();
            failures_[file] = failure;
            failed_ = failed_ || failure;
            ++writtenCount_;
            held_[file] = held.size();
            done_[file] = held.empty();
            for (std::unique_ptr<AtomicFileWriter>& complete : held) batch_.push_back({file, std::move(complete), nullptr});
            wakeCaller();
            while (batch_.size() >= kReplacementBatch && !ending_) queueBatch(guard, true);
        }
    }

    // Queues the first kReplacementBatch files held (or all, when fewer) to be placed, once fewer
    // than kBatchesPlacedAtOnce batches are being placed; a writer places their files meanwhile.
    // Only writers place files, so that no more hidden names exist at once than writers. Called
    // with the lock held.
    void queueBatch(std::unique_lock<std::mutex>& guard, bool writer) {
        while (placing_ >= kBatchesPlacedAtOnce && !ending_) {
            if (writer && !queued_.empty()) {
                placeOne(guard);
            } else {
                placementChanged_.wait(guard);
            }
        }
        if (batch_.empty() || ending_) return;  // another thread took them meanwhile, or the writing is given up
        const std::size_t count = std::min(batch_.size(), kReplacementBatch);
        const auto placement = std::make_shared<Placement>(Placement{count});
        for (std::size_t i = 0; i < count; ++i) {
            batch_[i].placement = placement;
            queued_.push_back(std::move(batch_[i]));
        }
        batch_.erase(batch_.begin(), batch_.begin() + static_cast<std::ptrdiff_t>(count));
        ++placing_;
        workToTake_.notify_all();
    }

    // Places the first queued file. Called with the lock held; the placing runs without it.
    void placeOne(std::unique_lock<std::mutex>& guard) {
        Held held = std::move(queued_.front());
        queued_.pop_front();
        guard.unlock();
        std::exception_ptr failure;
        try {
            placeHeld(*held.complete);
        } catch (...) {
            failure = std::current_exception();
        }
        held.complete.reset();
        guard.lock();
        settle(held.file, failure);
        if (--held.placement->left == 0) {
            --placing_;
            placementChanged_.notify_all();
        }
        wakeCaller();
    }

    // One held file of file is placed, or failed. Called with the lock held.
    void settle(std::size_t file, const std::exception_ptr& failure) {
        if (failure && !failures_[file]) failures_[file] = failure;
        failed_ = failed_ || failure;
        done_[file] = --held_[file] == 0;
    }

    // Called with the lock held; written itself runs without it.
    void tellWritten(std::unique_lock<std::mutex>& guard, const std::function<void(std::size_t)>& written) {
        while (told_ < released_ && done_[told_]) {
            const std::size_t file = told_++;
            if (failures_[file]) continue;
            guard.unlock();
            written(file);
            guard.lock();
        }
    }

    const std::function<void(std::size_t)>& write_;
    const std::size_t writers_;
    const std::size_t ahead_;
    std::mutex lock_;
    std::condition_variable workToTake_;
    std::condition_variable callerWakes_;       // only the calling thread waits for it
    std::condition_variable placementChanged_;  // a batch placed
    std::function<bool()> callerWaitsFor_;      // what the calling thread waits for, while it does
    std::vector<bool> done_;                    // written and in place, or failed
    std::vector<std::size_t> held_;             // of each file, its files held back and not yet placed
    std::vector<std::exception_ptr> failures_;
    std::vector<Held> batch_;  // held back, in the order they came
    std::deque<Held> queued_;  // of the batches being placed, to be placed
    std::size_t released_ = 0;
    std::size_t taken_ = 0;
    std::size_t writtenCount_ = 0;
    std::size_t told_ = 0;
    std::size_t idle_ = 0;     // writers waiting for a file
    std::size_t placing_ = 0;  // batches queued whose files are not all placed
    bool failed_ = false;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

bool writeInParallel(std::size_t count, const ParallelWrite& files, std::size_t writers) {
    if (writers == 0) writers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostWriters);
    Writers pool(count, files.write, writers);
    std::size_t file = 0;
    bool stopped = false;
    while (file < count && !stopped) {
        const std::size_t room = pool.waitForRoom(files.written);
        if (room == 0) break;
        std::size_t approved = 0;
        while (approved < room && file < count && !stopped) {
            stopped = !files.mayStart(file);
            if (!stopped) {
                ++approved;
                ++file;
            }
        }
        pool.release(approved);
    }
    pool.finish(files.written);
    return !stopped;
}

}  // namespace tembrola
