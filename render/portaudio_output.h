#pragma once
// The desktop's sound output: the system's default device through PortAudio, started the first
// time something plays, so that a program that plays nothing never touches a sound device.

#include <mutex>

#include "render/sound_output.h"

namespace tembrola {

class PortAudioOutput final : public SoundOutput {
public:
    PortAudioOutput() = default;
    ~PortAudioOutput() override;  // ends PortAudio where it was started
    PortAudioOutput(const PortAudioOutput&) = delete;
    PortAudioOutput& operator=(const PortAudioOutput&) = delete;

    // Throws SoundOutputError when PortAudio cannot start, finds no output device or cannot open it.
    void play(const PreviewSound& sound, const std::atomic<bool>& stopped) override;

private:
    std::mutex mutex_;
    bool started_ = false;
};

}  // namespace tembrola
