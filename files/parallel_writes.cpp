#include "files/parallel_writes.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tembrola {
namespace {

constexpr std::size_t kFilesAheadPerWriter = 4;

// The files and the writers' threads; the threads end and are joined when it goes, however the
// calling thread leaves.
class Writers {
public:
    Writers(std::size_t count, const std::function<void(std::size_t)>& write) : write_(write), finished_(count, false), failures_(count) {}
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

    // Lets the next file be taken by a writer, starting one more while fewer than writers run.
    void release(std::size_t writers) {
        {
            std::lock_guard guard(lock_);
            ++released_;
        }
        if (threads_.size() < writers) threads_.emplace_back([this] { work(); });
        workToTake_.notify_one();
    }

    // Waits until fewer than ahead files are started and not complete, or a file has failed; then
    // tells written of each complete file not yet told, in order, and says whether none has failed.
    bool waitForRoom(std::size_t ahead, const std::function<void(std::size_t)>& written) {
        std::unique_lock guard(lock_);
        fileFinished_.wait(guard, [&] { return released_ - finishedCount_ < ahead || failed_; });
        tellWritten(guard, written);
        return !failed_;
    }

    // Waits for every file started, tells written of the rest in order, and throws the first
    // failure.
    void finish(const std::function<void(std::size_t)>& written) {
        std::unique_lock guard(lock_);
        fileFinished_.wait(guard, [&] { return finishedCount_ == released_; });
        tellWritten(guard, written);
        for (std::size_t i = 0; i < released_; ++i) {
            if (failures_[i]) std::rethrow_exception(failures_[i]);
        }
    }

private:
    void work() {
        std::unique_lock guard(lock_);
        for (;;) {
            workToTake_.wait(guard, [&] { return taken_ < released_ || ending_; });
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
            fileFinished_.notify_one();  // only the calling thread waits for it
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
    std::mutex lock_;
    std::condition_variable workToTake_;
    std::condition_variable fileFinished_;
    std::vector<bool> finished_;
    std::vector<std::exception_ptr> failures_;
    std::size_t released_ = 0;
    std::size_t taken_ = 0;
    std::size_t finishedCount_ = 0;
    std::size_t told_ = 0;
    bool failed_ = false;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

bool writeInParallel(std::size_t count, const ParallelWrite& files, std::size_t writers) {
    if (writers == 0) writers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostWriters);
    // The calling thread may start a few files more than are being written, so that a writer that
    // completes one finds the next at once.
    const std::size_t ahead = kFilesAheadPerWriter * writers;
    Writers pool(count, files.write);
    bool stopped = false;
    for (std::size_t file = 0; file < count; ++file) {
        if (!pool.waitForRoom(ahead, files.written)) break;
        if (!files.mayStart(file)) {
            stopped = true;
            break;
        }
        pool.release(writers);
    }
    pool.finish(files.written);
    return !stopped;
}

}  // namespace tembrola
