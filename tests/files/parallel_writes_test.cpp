#include "files/parallel_writes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "files/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace std::chrono_literals;

// What the calling thread was asked and told, and whether it was always the calling thread.
struct Record {
    std::thread::id caller = std::this_thread::get_id();
    std::vector<std::size_t> asked;
    std::vector<std::size_t> told;
    bool elsewhere = false;

    ParallelWrite files(const std::function<void(std::size_t)>& write, std::size_t stopAt = SIZE_MAX) {
        return {
            [this, stopAt](std::size_t i) {
                elsewhere = elsewhere || std::this_thread::get_id() != caller;
                asked.push_back(i);
                return i != stopAt;
            },
            write,
            [this](std::size_t i) {
                elsewhere = elsewhere || std::this_thread::get_id() != caller;
                told.push_back(i);
            },
        };
    }
};

std::vector<std::size_t> upTo(std::size_t count) {
    std::vector<std::size_t> numbers(count);
    for (std::size_t i = 0; i < count; ++i) numbers[i] = i;
    return numbers;
}

// Later files complete before earlier ones (each waits less than the one before): the calling
// thread still hears of them in order.
TEST(WriteInParallel, AsksAndTellsInTheFilesOrderOnTheCallingThread) {
    constexpr std::size_t kFiles = 60;
    std::vector<std::atomic<int>> writes(kFiles);
    Record record;
    const bool finished = writeInParallel(kFiles, record.files([&](std::size_t i) {
        std::this_thread::sleep_for(std::chrono::microseconds(50 * (kFiles - i)));
        ++writes[i];
    }), 4);
    EXPECT_TRUE(finished);
    EXPECT_EQ(record.asked, upTo(kFiles));
    EXPECT_EQ(record.told, upTo(kFiles));
    EXPECT_FALSE(record.elsewhere);
    EXPECT_TRUE(std::all_of(writes.begin(), writes.end(), [](const std::atomic<int>& n) { return n == 1; }));
}

// Four files written at once, never five: the first four each wait, up to a limit, until all four
// are being written.
TEST(WriteInParallel, WritesAsManyAtOnceAsItIsGiven) {
    constexpr std::size_t kWriters = 4;
    std::mutex lock;
    std::condition_variable changed;
    std::size_t running = 0;
    std::size_t mostRunning = 0;
    Record record;
    writeInParallel(20, record.files([&](std::size_t i) {
        std::unique_lock guard(lock);
        mostRunning = std::max(mostRunning, ++running);
        changed.notify_all();
        if (i < kWriters) changed.wait_for(guard, 10s, [&] { return mostRunning == kWriters; });
        --running;
    }), kWriters);
    EXPECT_EQ(mostRunning, kWriters);
}

// A stop asked before file k: the files before it are written and told, nothing after.
TEST(WriteInParallel, AStopStartsNoMoreFiles) {
    for (const std::size_t stopAt : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
        SCOPED_TRACE(stopAt);
        std::atomic<std::size_t> written = 0;
        Record record;
        EXPECT_FALSE(writeInParallel(30, record.files([&](std::size_t) { ++written; }, stopAt), 3));
        EXPECT_EQ(written, stopAt);
        EXPECT_EQ(record.told, upTo(stopAt));
        EXPECT_EQ(record.asked.size(), stopAt + 1);
    }
}

// Files 3 and 5 fail: 3's failure is thrown once the others started are complete; every file
// written is told, the failed ones are not, and few files are started after the first failure.
TEST(WriteInParallel, AFailureIsThrownOnceTheFilesStartedAreComplete) {
    constexpr std::size_t kFiles = 1000;
    std::atomic<std::size_t> running = 0;
    std::vector<std::atomic<bool>> written(kFiles);
    Record record;
    try {
        writeInParallel(kFiles, record.files([&](std::size_t i) {
            ++running;
            std::this_thread::sleep_for(1ms);
            --running;
            if (i == 3 || i == 5) throw std::runtime_error("file " + std::to_string(i));
            written[i] = true;
        }), 4);
        ADD_FAILURE() << "no failure thrown";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "file 3");
    }
    EXPECT_EQ(running, 0U);
    std::vector<std::size_t> expectedTold;
    for (std::size_t i = 0; i < kFiles; ++i) {
        if (written[i]) expectedTold.push_back(i);
    }
    EXPECT_EQ(record.told, expectedTold);
    EXPECT_LT(record.asked.size(), 100U);
}

// Files that replace earlier ones are held back and put in place a batch at a time, through the
// real writer over real files: each is in place when it is told, a stop or a failure still places
// the files written before it, and no hidden file is left.
TEST(WriteInParallel, FilesThatReplaceOthersAreInPlaceWhenTold) {
    constexpr std::size_t kFiles = 2 * kReplacementBatch + 10;
    constexpr std::size_t kNever = SIZE_MAX;
    const struct {
        const char* name;
        std::size_t stopAt, failAt;
    } kCases[] = {{"all", kNever, kNever}, {"stopped", 100, kNever}, {"failed", kNever, 100}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const auto target = [&](std::size_t i) { return dir / ("File " + std::to_string(i)); };
        const auto text = [](const char* generation, std::size_t i) { return generation + std::string(" ") + std::to_string(i); };
        const auto holds = [&](std::size_t i, const char* generation) {
            const std::vector<std::uint8_t> bytes = testing::readBytes(target(i));
            return std::string(bytes.begin(), bytes.end()) == text(generation, i);
        };
        for (std::size_t i = 0; i < kFiles; ++i) testing::writeText(target(i), text("earlier", i));
        std::vector<std::size_t> told;
        std::vector<bool> newWhenTold(kFiles, false);
        const ParallelWrite files{
            [&](std::size_t i) { return i != c.stopAt; },
            [&](std::size_t i) {
                if (i == c.failAt) throw std::runtime_error("file " + std::to_string(i));
                const std::string bytes = text("new", i);
                writeFileAtomically(target(i), std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            },
            [&](std::size_t i) {
                told.push_back(i);
                newWhenTold[i] = holds(i, "new");
            },
        };
        bool thrown = false;
        try {
            writeInParallel(kFiles, files, 4);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        EXPECT_EQ(thrown, c.failAt != kNever);
        std::vector<std::size_t> placed;
        for (std::size_t i = 0; i < kFiles; ++i) {
            EXPECT_TRUE(holds(i, "new") || holds(i, "earlier")) << i;
            if (holds(i, "new")) {
                placed.push_back(i);
                EXPECT_TRUE(newWhenTold[i]) << i << " is in place but was not told, or was told before";
            }
        }
        EXPECT_EQ(told, placed) << "told in order, each once in place";
        if (c.failAt == kNever) {
            EXPECT_EQ(placed, upTo(std::min(c.stopAt, kFiles))) << "every file started is placed";
        } else {
            EXPECT_TRUE(holds(c.failAt, "earlier"));
        }
        EXPECT_EQ(testing::listFolder(dir.path()).size(), kFiles) << "a hidden file was left";
    }
}

TEST(WriteInParallel, NoFilesIsNothingToDo) {
    Record record;
    EXPECT_TRUE(writeInParallel(0, record.files([](std::size_t) { ADD_FAILURE(); })));
    EXPECT_TRUE(record.asked.empty());
}

}  // namespace
}  // namespace tembrola
