#include "render/sound_output.h"

#include <exception>
#include <utility>

namespace tembrola {

SoundPlayer::SoundPlayer(SoundOutput& output, Finished finished) : output_(output), finished_(std::move(finished)), thread_([this] { run(); }) {}

SoundPlayer::~SoundPlayer() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
        next_.reset();
        stopped_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SoundPlayer::play(Render render) {
    {
        const std::lock_guard lock(mutex_);
        next_ = std::move(render);
        stopped_ = true;  // the sound playing now, if any, gives way
    }
    wake_.notify_one();
}

void SoundPlayer::run() {
    for (;;) {
        Render render;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || next_.has_value(); });
            if (ending_) return;
            render = std::move(*next_);
            next_.reset();
            stopped_ = false;
        }
        std::string failure;
        try {
            const PreviewSound sound = render();
            if (stopped_) continue;  // a newer sound was asked for while this one was rendered
            output_.play(sound, stopped_);
            if (stopped_) continue;  // it gave way to a newer sound, or the player ends
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (finished_) finished_(failure);
    }
}

}  // namespace tembrola
