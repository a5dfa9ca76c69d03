#pragma once
// Where a preview is heard: a small seam between the program and a sound device. The desktop's one
// real output is PortAudio (portaudio_output.h); tests give their own. A SoundPlayer plays on a
// thread of its own, so that whoever asks never waits for a device.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "render/preview.h"

namespace tembrola {

// No device takes the sound; what() reads "No sound output: reason".
class SoundOutputError : public std::runtime_error {
public:
    explicit SoundOutputError(const std::string& reason) : std::runtime_error("No sound output: " + reason) {}
};

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays the sound to its end, or until another thread sets stopped; blocks meanwhile. Throws
    // SoundOutputError.
    virtual void play(const PreviewSound& sound, const std::atomic<bool>& stopped) = 0;
};

// Renders and plays one sound after another on its own thread. A sound asked for while another
// plays stops that one; of those asked for meanwhile only the last is played.
class SoundPlayer {
public:
    using Render = std::function<PreviewSound()>;
    // Told on the player's thread once a sound has been played (failure empty) or could not be (the
    // message to show: "No sound output: ..." or why it could not be rendered).
    using Finished = std::function<void(const std::string& failure)>;

    SoundPlayer(SoundOutput& output, Finished finished);
    ~SoundPlayer();  // stops the sound and waits for the thread
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void play(Render render);

private:
    void run();

    SoundOutput& output_;
    Finished finished_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Render> next_;
    bool ending_ = false;
    std::atomic<bool> stopped_ = false;  // the sound playing gives way
    std::thread thread_;
};

}  // namespace tembrola
