#pragma once
// A long copy that lets the user's window events through after every few megabytes and stops when
// the user has asked the job to stop.

#include <cstdint>

#include "jobui/job_ui.h"
#include "wave/wave_source.h"

namespace tembrola {

inline constexpr std::uint64_t kDrainEveryBytes = std::uint64_t{8} << 20;

// Thrown out of a paced copy when the user asked to stop; the copy's writer drops what it wrote.
struct CopyStopped {};

class CopyPace {
public:
    explicit CopyPace(JobUi& ui) : ui_(ui) {}

    // Counts bytes written; at each 8 MiB, drains and throws CopyStopped if a stop was asked for.
    void copied(std::uint64_t bytes);
    // direct, given its range in pieces up to each 8 MiB mark, counted as copied() counts; empty
    // when direct is.
    DirectCopy paced(DirectCopy direct);

private:
    JobUi& ui_;
    std::uint64_t sinceDrain_ = 0;
};

}  // namespace tembrola
