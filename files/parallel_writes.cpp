#include "files/parallel_writes.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tembrola {
namespace {

// The calling thread starts up to this many files per writer ahead of those complete, so that a
// writer that completes one finds the next at once; it waits until half of them are complete, so
// that it is woken once for many files, not for each.
constexpr std::size_t kFilesAheadPerWriter = 4;

// The files and the writers' threads; the threads end and are joined when it goes, however the
// calling thread leaves.
class Writers {
public:
    Writers(std::size_t count, const std::function<void(std::size_t)>& write, std::size_t writers)
        : write_(write), writers_(writers), ahead_(kFilesAheadPerWriter * writers), finished_(count, false), failures_(count) {}
    Writers(const Writers&) = delete;
    Writers& operator=(const Writers&) = delete;

    ~Writers() {
        {
            std::lock_guard guard(lock_);
            ending_ = true;
        }
        workToTake_.notify_all();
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

    // Waits until at most half the files started ahead are not complete, or a file has failed;
    // then tells written of each complete file not yet told, in order. Returns how many files may
    // be started now: none once a file has failed.
    std::size_t waitForRoom(const std::function<void(std::size_t)>& written) {
        std::unique_lock guard(lock_);
        waitUntil(guard, [&] { return unfinished() <= ahead_ / 2 || failed_; });
        tellWritten(guard, written);
        return failed_ ? 0 : ahead_ - unfinished();
    }

    // Waits for every file started, tells written of the rest in order, and throws the first
    // failure.
    void finish(const std::function<void(std::size_t)>& written) {
        std::unique_lock guard(lock_);
        waitUntil(guard, [&] { return unfinished() == 0; });
        tellWritten(guard, written);
        for (std::size_t i = 0; i < released_; ++i) {
            if (failures_[i]) std::rethrow_exception(failures_[i]);
        }
    }

private:
    std::size_t unfinished() const { return released_ - finishedCount_; }

    template <typename Until>
    void waitUntil(std::unique_lock<std::mutex>& guard, const Until& until) {
        while (!until()) {
            callerWaits_ = true;
            fileFinished_.wait(guard);
        }
        callerWaits_ = false;
    }

    void work() {
        std::unique_lock guard(lock_);
        for (;;) {
            ++idle_;
            workToTake_.wait(guard, [&] { return taken_ < released_ || ending_; });
            --idle_;
            if (taken_ == released_) return;
            const std::size_t file = taken_++;
            guard.unlock();
            std::exception_ptr failure;
            try {
                write_(file);
            } catch (...) {
                failure = std::current_exception();
            }
            guard.lock();
            failures_[file] = failure;
            failed_ = failed_ || failure;
            finished_[file] = true;
            ++finishedCount_;
            // The calling thread waits for half the files ahead, for a failure or for the last file.
            if (callerWaits_ && (unfinished() <= ahead_ / 2 || failed_)) {
                callerWaits_ = false;
                fileFinished_.notify_one();
            }
        }
    }

    // Called with the lock held; written itself runs without it.
    void tellWritten(std::unique_lock<std::mutex>& guard, const std::function<void(std::size_t)>& written) {
        while (told_ < released_ && finished_[told_]) {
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
    std::condition_variable fileFinished_;  // only the calling thread waits for it
    std::vector<bool> finished_;
    std::vector<std::exception_ptr> failures_;
    std::size_t released_ = 0;
    std::size_t taken_ = 0;
    std::size_t finishedCount_ = 0;
    std::size_t told_ = 0;
    std::size_t idle_ = 0;  // writers waiting for a file
    bool callerWaits_ = false;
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
