/*
 * Plays a finished sound on the system's default output device with blocking writes, so play holds
 * its thread until the sound ends, is stopped or fails. The first call starts PortAudio under the
 * mutex; it stays started until the output object is destroyed. Each call opens a stream of its
 * own, and the stop flag is looked at between writes.
 */
#include "render/portaudio_output.h"

#include <portaudio.h>

#include <algorithm>
#include <cstdio>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tembrola {
namespace {

// Also the longest stretch written between two looks at the stop flag, so a larger value makes
// stopping slower.
constexpr unsigned long kFramesPerWrite = 1024;

// While PortAudio looks for devices, ALSA and JACK print what they cannot open (a card that is not
// there, a JACK server that does not run) on the standard error: that is no message of this
// program, so the standard error points to /dev/null meanwhile.
class QuietStandardError {
public:
    QuietStandardError() {
#ifndef _WIN32
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Turned away only when a copy was saved, as the destructor could not undo it otherwise.
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
#endif
    }
    ~QuietStandardError() {
#ifndef _WIN32
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
#endif
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

void check(PaError error) {
    if (error != paNoError) throw SoundOutputError(Pa_GetErrorText(error));
}

class Stream {
public:
    Stream(int device, int channels) {
        PaStreamParameters parameters{};
        parameters.device = device;
        parameters.channelCount = channels;
        parameters.sampleFormat = paFloat32;
        parameters.suggestedLatency = Pa_GetDeviceInfo(device)->defaultHighOutputLatency;
        // With no callback the stream takes blocking writes. If opening fails the constructor
        // throws, so the destructor does not run on a stream that was not opened.
        check(Pa_OpenStream(&stream_, nullptr, &parameters, kPreviewRate, kFramesPerWrite, paClipOff, nullptr, nullptr));
    }
    ~Stream() { Pa_CloseStream(stream_); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    PaStream* get() const { return stream_; }

private:
    PaStream* stream_ = nullptr;
};

}  // namespace

PortAudioOutput::~PortAudioOutput() {
    if (started_) Pa_Terminate();
}

void PortAudioOutput::play(const PreviewSound& sound, const std::atomic<bool>& stopped) {
    int device = paNoDevice;
    {
        const std::lock_guard lock(mutex_);
        if (!started_) {
            const QuietStandardError quiet;
            check(Pa_Initialize());
            // Set after the check, so a failed start is tried again by the next play and is not
            // matched by a Pa_Terminate.
            started_ = true;
        }
        device = Pa_GetDefaultOutputDevice();
    }
    if (device == paNoDevice) throw SoundOutputError("PortAudio finds no output device");
    const Stream stream(device, sound.channels);
    check(Pa_StartStream(stream.get()));
    for (std::size_t frame = 0; frame < sound.frames() && !stopped; frame += kFramesPerWrite) {
        const auto frames = static_cast<unsigned long>(std::min<std::size_t>(kFramesPerWrite, sound.frames() - frame));
        const PaError error = Pa_WriteStream(stream.get(), sound.samples.data() + frame * sound.channels, frames);
        // An underflow means a gap was heard, not that the stream is broken, so playing goes on.
        if (error != paNoError && error != paOutputUnderflowed) {
            Pa_AbortStream(stream.get());
            throw SoundOutputError(Pa_GetErrorText(error));
        }
    }
    if (stopped) {
        // Aborting drops what is still buffered, so that a stop is heard at once.
        Pa_AbortStream(stream.get());
    } else {
        Pa_StopStream(stream.get());  // once what was written has been heard
    }
}

}  // namespace tembrola
