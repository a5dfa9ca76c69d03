/*
 * Turns a program and a folder of waves into a phrase of notes that can be heard. planPreview
 * settles the keys, finds a wave for each keygroup that holds a key and works out its speed,
 * gathering in the plan's reports what will be silent or was assumed. renderPreview then mixes the
 * plan's voices into float samples, one equal stretch per note, and pcm16Bytes turns these into
 * 16-bit data. Waves are kept once in the plan, and voices refer to them by index. readKeyList
 * reads typed keys, in the form planPreview takes in place of its own phrase.
 */
#include "render/preview.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "files/byte_order.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "programfile/note_name.h"
#include "render/resampler.h"
#include "wave/sound_file.h"
#include "wave/wave_file.h"
#include "wave/wave_layout.h"

namespace tembrola {
namespace {

constexpr double kFractionUnit = 4294967296.0;  // 2^32: the pitch fraction's whole semitone
// Maps 16-bit samples to -1.0 up to just below 1.0: -32768 becomes -1.0, 32767 becomes
// 32767/32768.
constexpr double kFullScale = 32768.0;
constexpr std::size_t kBytesPerSample = 2;

std::string keyWords(int key) { return "key " + std::to_string(key) + (noteName(key) ? " (" + *noteName(key) + ")" : ""); }

std::string shownName(std::string name) {
    // For a name of blanks alone the search gives npos, and npos + 1 is 0, so everything is
    // erased. WaveFinder::find takes the empty result to mean that no sample is named.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

std::string fileName(const std::filesystem::path& path) { return fromFsPath(path.filename()); }

// The folder's .wav files by the sample name their names give, each name's files in name order.
std::map<std::string, std::vector<std::filesystem::path>> wavesBySampleName(const std::filesystem::path& folder, std::vector<std::string>& reports) {
    std::vector<std::filesystem::path> waves;
    std::error_code error;
    // The error_code forms report a failure instead of throwing. A folder that cannot be opened
    // gives one report and no waves; one that fails midway still offers the waves met before.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = fileName(entry->path());
        if (hasWavExtension(name)) waves.push_back(entry->path());
    }
    if (error) reports.push_back(failedOn(kCannotRead, fromFsPath(folder), error.message()));
    // Directory order is unspecified. Sorting makes the first file of each sample name, the one
    // find() plays, the same on every run.
    std::sort(waves.begin(), waves.end(), [](const auto& a, const auto& b) { return fileName(a) < fileName(b); });
    std::map<std::string, std::vector<std::filesystem::path>> byName;
    for (const std::filesystem::path& wave : waves) byName[sampleNameFromPath(fileName(wave))].push_back(wave);
    return byName;
}

// The wave as the preview plays it; nullopt with the reason it cannot.
std::optional<PreviewWave> readPreviewWave(const std::filesystem::path& path, std::string& whyNot) {
    std::optional<WaveFile> file = WaveFile::open(path, &whyNot);
    if (!file) return std::nullopt;
    const std::optional<WaveLayout> layout = readWaveLayout(*file);
    if (!layout) {
        whyNot = "not a RIFF WAVE file, or a damaged one";
        return std::nullopt;
    }
    if (!layout->pcm16()) {
        whyNot = "not a 16-bit PCM wave of one or two channels";
        return std::nullopt;
    }
    if (layout->rate == 0) {
        whyNot = "its rate is 0";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(layout->frames() * layout->frameSize());
    if (!file->readAt(layout->dataOffset, bytes)) {
        whyNot = "its samples cannot be read";
        return std::nullopt;
    }
    PreviewWave wave;
    wave.path = path;
    wave.rate = layout->rate;
    wave.channels = layout->channels;
    // The unity note stands for the whole chunk here: without one, the assumed note is used and
    // the wave is listed in the closing report.
    wave.hasSamplerChunk = layout->unityNote.has_value();
    wave.unityNote = layout->unityNote.value_or(kAssumedUnityNote);
    wave.pitchFraction = layout->pitchFraction;
    wave.loop = layout->loop;
    wave.samples.resize(bytes.size() / kBytesPerSample);
    for (std::size_t i = 0; i < wave.samples.size(); ++i) {
        // The cast to int16_t gives the bits their sign before scaling: 0x8000 becomes -32768 and
        // so -1.0, not +1.0.
        wave.samples[i] = static_cast<float>(static_cast<std::int16_t>(readU16le(bytes, i * kBytesPerSample)) / kFullScale);
    }
    return wave;
}

// A kit is a program whose keygroups each hold a single key. The test for emptiness is needed
// because all_of is true of an empty list.
bool isKit(const ProgramFileContents& program) {
    return !program.keygroups.empty() && std::all_of(program.keygroups.begin(), program.keygroups.end(), [](const KeygroupBlock& block) {
        return parameterAt(block, keygroup_byte::keyLow) == parameterAt(block, keygroup_byte::keyHigh);
    });
}

// Reads each wave the keygroups name once, and says once what is wrong with a name or a wave.
class WaveFinder {
public:
    // Keeps a reference to the plan and adds waves and reports to it, so the plan must outlive the
    // finder.
    WaveFinder(PreviewPlan& plan, const std::filesystem::path& folder) : plan_(plan), folder_(folder), byName_(wavesBySampleName(folder, plan.reports)) {}

    // Said once for all the waves it concerns.
    void reportWavesWithoutSamplerChunk() {
        // The names gather as waves are read, so this is to be called after the last waveOf.
        if (withoutSamplerChunk_.empty()) return;
        plan_.reports.push_back("Without a sampler chunk, these waves play as if their unity note were " + std::to_string(kAssumedUnityNote) + " (" +
                                keyText(kAssumedUnityNote) + "): " + withoutSamplerChunk_);
    }

    // Remembers failures as well as waves, so a sample name that two keygroups share is read once
    // and its trouble reported once, under the keygroup that asked first. The result is an index
    // into the plan's waves, which stays good when that vector grows; a reference would not.
    std::optional<std::size_t> waveOf(std::size_t keygroup, const std::string& sampleName) {
        if (const auto known = found_.find(sampleName); known != found_.end()) return known->second;
        std::optional<std::size_t> wave = find(keygroup, sampleName);
        found_.emplace(sampleName, wave);
        return wave;
    }

private:
    std::optional<std::size_t> find(std::size_t keygroup, const std::string& sampleName) {
        const std::string shown = shownName(sampleName);
        const std::string who = "keygroup " + std::to_string(keygroup) + " (" + shown + ")";
        if (shown.empty()) {
            plan_.reports.push_back("Keygroup " + std::to_string(keygroup) + " names no sample: its notes are silent");
            return std::nullopt;
        }
        // The search uses the name with its padding blanks, as decoded from the block; shown is
        // for the reports.
        const auto files = byName_.find(sampleName);
        if (files == byName_.end()) {
            plan_.reports.push_back("No wave in " + fromFsPath(folder_) + " has the sample name " + shown + " (" + who + "): its notes are silent");
            return std::nullopt;
        }
        const std::filesystem::path& path = files->second.front();
        if (files->second.size() > 1) {
            std::string names;
            for (const auto& other : files->second) names += (names.empty() ? "" : ", ") + fileName(other);
            plan_.reports.push_back("The sample name " + shown + " is given by " + names + ": " + fileName(path) + " is played");
        }
        std::string whyNot;
        std::optional<PreviewWave> wave = readPreviewWave(path, whyNot);
        if (!wave) {
            plan_.reports.push_back(failedOn(kCannotRead, fromFsPath(path), whyNot) + ": its notes are silent");
            return std::nullopt;
        }
        if (!wave->hasSamplerChunk) withoutSamplerChunk_ += (withoutSamplerChunk_.empty() ? "" : ", ") + fileName(path);
        // The loop's end is its last frame, not one past it: in a wave of 100 frames a loop 20-99
        // is kept and 20-100 is dropped. HeldFrames relies on this check, as a loop outside the
        // wave would make it read past the samples and one with its start after its end would
        // break its count of frames left.
        if (wave->loop && (wave->loop->start > wave->loop->end || wave->loop->end >= wave->frames())) {
            plan_.reports.push_back(fileName(path) + ": its loop " + std::to_string(wave->loop->start) + "-" + std::to_string(wave->loop->end) +
                                    " lies outside its " + std::to_string(wave->frames()) + " frames: it plays without it");
            wave->loop.reset();
        }
        plan_.waves.push_back(std::move(*wave));
        return plan_.waves.size() - 1;
    }

    PreviewPlan& plan_;
    std::filesystem::path folder_;
    std::map<std::string, std::vector<std::filesystem::path>> byName_;
    std::map<std::string, std::optional<std::size_t>> found_;
    std::string withoutSamplerChunk_;
};

// Chooses keys when the caller names none. A kit gives each of its keys once, in rising order.
// Otherwise each keygroup gives its lowest key, its wave's unity note if strictly inside the
// range, and its highest: 36-60 with unity 48 gives 36, 48, 60. Keys of overlapping keygroups may
// repeat. The plan must be the one the finder fills, since the finder's indices are looked up in
// it.
std::vector<int> defaultPhrase(const ProgramFileContents& program, const PreviewPlan& plan, WaveFinder& finder) {
    std::vector<int> keys;
    if (isKit(program)) {
        std::set<int> kitKeys;
        for (const KeygroupBlock& block : program.keygroups) kitKeys.insert(parameterAt(block, keygroup_byte::keyLow));
        return {kitKeys.begin(), kitKeys.end()};
    }
    for (std::size_t k = 0; k < program.keygroups.size(); ++k) {
        const KeygroupBlock& block = program.keygroups[k];
        const int low = parameterAt(block, keygroup_byte::keyLow), high = parameterAt(block, keygroup_byte::keyHigh);
        // A reversed range holds no key, so planPreview would find no voice for it either.
        if (low > high) continue;
        std::vector<int> own{low};
        if (const std::optional<std::size_t> wave = finder.waveOf(k, decodeSamplerName(block, keygroup_byte::zone1SampleName))) {
            const int unity = plan.waves[*wave].unityNote;
            if (unity > low && unity < high) own.push_back(unity);
        }
        if (high > low) own.push_back(high);
        keys.insert(keys.end(), own.begin(), own.end());
    }
    return keys;
}

// Where a voice's wave frames come from as the key is held: from the first frame to the last, or
// to the loop's end and then the loop again and again.
class HeldFrames {
public:
    // end_ is one past the last frame to play before stopping or looping, hence the 1 added to the
    // loop's inclusive end.
    explicit HeldFrames(const PreviewWave& wave) : wave_(wave), end_(wave.loop ? std::size_t{wave.loop->end} + 1 : wave.frames()) {}

    // Fills whole frames and returns how many; fewer than asked for means that a wave without a
    // loop has run out. With a loop 10-19, a first pull of 25 frames gives 0-19 and then 10-14,
    // and the next pull goes on at 15.
    std::size_t pull(std::span<float> into) {
        const std::size_t channels = wave_.channels, wanted = into.size() / channels;
        std::size_t given = 0;
        while (given < wanted) {
            if (next_ >= end_) {
                if (!wave_.loop) break;
                next_ = wave_.loop->start;
            }
            const std::size_t run = std::min(wanted - given, end_ - next_);
            std::copy_n(wave_.samples.begin() + static_cast<std::ptrdiff_t>(next_ * channels), run * channels, into.begin() + static_cast<std::ptrdiff_t>(given * channels));
            next_ += run;
            given += run;
        }
        return given;
    }

private:
    const PreviewWave& wave_;
    std::size_t end_;
    std::size_t next_ = 0;
};

std::size_t secondsToFrames(double seconds) { return static_cast<std::size_t>(std::llround(seconds * kPreviewRate)); }

// One voice, held for held frames then released, added to the note's frames in out.
void addVoice(const PreviewWave& wave, double speed, std::size_t held, std::span<float> out, std::uint16_t outChannels) {
    const std::size_t frames = out.size() / outChannels;
    std::vector<float> voice(frames * wave.channels);
    HeldFrames source(wave);
    // At exactly the wave's own pitch and rate the frames are the wave's, untouched.
    const std::size_t sounding = speed == 1.0 ? source.pull(voice) : resample(wave.channels, 1.0 / speed, [&source](std::span<float> into) { return source.pull(into); }, voice);
    // The release falls in equal steps that would reach zero one frame after the note. With 104
    // frames and 100 held, released is 4 and the last four gains are 4/5, 3/5, 2/5 and 1/5.
    const std::size_t released = frames - std::min(frames, held);
    for (std::size_t frame = 0; frame < sounding; ++frame) {
        const float gain = frame < held ? 1.0f : static_cast<float>(frames - frame) / static_cast<float>(released + 1);
        for (std::size_t channel = 0; channel < outChannels; ++channel) {
            // Added, not assigned, as the voices of one note share these frames. The min makes a
            // mono wave feed both output channels from its single one.
            out[frame * outChannels + channel] += gain * voice[frame * wave.channels + std::min<std::size_t>(channel, wave.channels - 1)];
        }
    }
}

}  // namespace

// The two parts are rounded apart, so that the hold is exactly the held count renderPreview passes
// to addVoice.
std::size_t PreviewPlan::noteFrames() const { return secondsToFrames(holdSeconds) + secondsToFrames(kReleaseSeconds); }

PreviewPlan planPreview(const ProgramFileContents& program, const std::filesystem::path& folder, const std::optional<std::vector<int>>& keys,
                        double holdSeconds) {
    PreviewPlan plan;
    plan.holdSeconds = holdSeconds;
    WaveFinder finder(plan, folder);
    // Keys given by the caller are taken as they are, repeats included. defaultPhrase may already
    // read waves through the finder, and the loop below then gets them from its memory.
    const std::vector<int> phrase = keys ? *keys : defaultPhrase(program, plan, finder);
    for (const int key : phrase) {
        PreviewNote note{key, {}};
        for (std::size_t k = 0; k < program.keygroups.size(); ++k) {
            const KeygroupBlock& block = program.keygroups[k];
            // Both ends of the range belong to it. Several keygroups may hold one key, and each
            // adds a voice.
            if (key < parameterAt(block, keygroup_byte::keyLow) || key > parameterAt(block, keygroup_byte::keyHigh)) continue;
            const std::string sampleName = decodeSamplerName(block, keygroup_byte::zone1SampleName);
            PreviewVoice voice{k, shownName(sampleName), finder.waveOf(k, sampleName)};
            if (voice.wave) {
                // This reference holds only until the next waveOf, which may add a wave and move
                // the others.
                const PreviewWave& wave = plan.waves[*voice.wave];
                // The fraction raises the wave's own pitch above its unity note, so it is taken
                // off the distance: half of 2^32 counts as half a semitone.
                const double semitones = key - wave.unityNote - wave.pitchFraction / kFractionUnit;
                // Speed is wave frames used per output frame, from both pitch and rate. Twelve
                // semitones above unity doubles it; a wave at half the preview rate then comes
                // back to 1. The resampler takes the inverse, output frames per wave frame.
                voice.speed = std::exp2(semitones / kKeysPerOctave) * wave.rate / kPreviewRate;
                voice.playable = resampleRatioWithinRange(1.0 / voice.speed);
                if (!voice.playable) {
                    std::ostringstream text;
                    text << "At " << keyWords(key) << ", keygroup " << k << " would play " << fileName(wave.path) << " at " << voice.speed
                         << " times its speed, beyond the resampler's 1/256 to 256: it is silent there";
                    plan.reports.push_back(text.str());
                }
                // A stereo wave that stays silent does not make the whole preview stereo.
                if (voice.playable && wave.channels == 2) plan.channels = 2;
            }
            // Voices without a playable wave are kept too, so the note still tells which keygroups
            // hold its key; renderPreview skips them.
            note.voices.push_back(std::move(voice));
        }
        if (note.voices.empty()) plan.reports.push_back("No keygroup holds " + keyWords(key) + ": it is silent");
        plan.notes.push_back(std::move(note));
    }
    finder.reportWavesWithoutSamplerChunk();
    return plan;
}

PreviewSound renderPreview(const PreviewPlan& plan) {
    PreviewSound sound;
    sound.channels = plan.channels;
    const std::size_t noteFrames = plan.noteFrames(), held = secondsToFrames(plan.holdSeconds);
    // Starts as silence, because voices are added to it and a note without voices leaves its
    // stretch untouched.
    sound.samples.assign(plan.notes.size() * noteFrames * sound.channels, 0.0f);
    for (std::size_t n = 0; n < plan.notes.size(); ++n) {
        // Samples are interleaved: with 1000 frames a note and two channels, note 2 starts at
        // sample 4000. No voice can ring into the next note's stretch.
        const std::span<float> out(sound.samples.data() + n * noteFrames * sound.channels, noteFrames * sound.channels);
        for (const PreviewVoice& voice : plan.notes[n].voices) {
            if (voice.wave && voice.playable) addVoice(plan.waves[*voice.wave], voice.speed, held, out, sound.channels);
        }
    }
    // Counts samples, not frames, and leaves them unclamped for pcm16Bytes to limit. The bounds
    // differ because -1.0 fits 16 bits as -32768, while 1.0 would need 32768.
    sound.clipped = static_cast<std::uint64_t>(std::count_if(sound.samples.begin(), sound.samples.end(), [](float s) { return s >= 1.0f || s < -1.0f; }));
    return sound;
}

std::vector<std::uint8_t> pcm16Bytes(const PreviewSound& sound) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(sound.samples.size() * kBytesPerSample);
    for (const float sample : sound.samples) {
        // Limited before narrowing, as 32768 would otherwise wrap to -32768, a loud click.
        const long value = std::clamp(std::lround(sample * kFullScale), -32768L, 32767L);
        const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
        // Low byte first, whatever the machine's own order: 0.5 becomes 16384, 0x4000, written as
        // 00 40.
        bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
    }
    return bytes;
}

// Keys are kept in the order typed, repeats included, and a run of commas, blanks and tabs counts
// as one separator. One bad word fails the whole list; whyNot is written only on failure.
std::optional<std::vector<int>> readKeyList(std::string_view text, std::string& whyNot) {
    std::vector<int> keys;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(", \t", at);
        if (start == std::string_view::npos) break;
        // For the last word the search gives npos, the largest size, so min yields the text's end.
        const std::size_t end = std::min(text.size(), text.find_first_of(", \t", start));
        const std::string_view word = text.substr(start, end - start);
        const std::optional<int> key = keyFromText(word);
        if (!key) {
            whyNot = "\"" + std::string(word) + "\" is no key: name a note (C3, F#4) or a key number 0..127";
            return std::nullopt;
        }
        keys.push_back(*key);
        at = end;
    }
    // Reached with an empty text or one of separators alone.
    if (keys.empty()) {
        whyNot = "no keys are named";
        return std::nullopt;
    }
    return keys;
}

}  // namespace tembrola
