// Debian's banks (scripts/setup.sh installs fluid-soundfont-gs, timgm6mb-soundfont and
// libinstpatch-dev) converted by the batch tool and held against libinstpatch, a reader that
// shares no code with the conversion (tembrola_instpatch_view prints what it reads). From each
// preset's zones as libinstpatch resolves them, the conversion's own rules (README, "SoundFont
// banks"; soundfont/soundfont_conversion.h) give the keygroups every program must hold: the zones
// that hold velocity 100, keys kept within 24..120, stereo halves found by their zones and mixed,
// identical zones merged, and a zone of several keys whose scale tuning is not 100 laid as a
// keygroup per key while the program stays within 99 keygroups (zones of fewest keys first). Each
// keygroup's wave is then read back: its points, rate, unity note, pitch fraction and loop.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/debian_material.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace tembrola {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string kTool = TEMBROLA_CLI_PATH;
const std::string kView = TEMBROLA_INSTPATCH_VIEW;

// The conversion's rules, as its README and header state them.
constexpr int kVelocity = 100;
constexpr int kLowestKey = 24, kHighestKey = 120;
constexpr int kUnpitchedFrom = 128, kUnpitchedRoot = 60;  // an original pitch of 128..255 plays as 60
constexpr int kHighestNote = 127;
constexpr std::int64_t kCentsPerNote = 100;
constexpr std::int64_t kFractionUnit = std::int64_t{1} << 32;  // the pitch fraction of one note
constexpr int kLoop = 1, kLoopThenEnd = 3;                      // sampleModes that loop
constexpr int kKeyTracking = 100;                               // the scale tuning at which a keygroup plays every key
constexpr std::size_t kMaxKeygroups = 99;

// The RIFF WAVE chunks the waves hold, by byte offset in their bodies.
constexpr std::size_t kFormatChannels = 2, kFormatRate = 4, kFormatBits = 14;
constexpr std::size_t kSamplerUnityNote = 12, kSamplerFraction = 16, kSamplerLoopCount = 28;
constexpr std::size_t kSamplerLoopStart = 44, kSamplerLoopEnd = 48;  // of the first loop; its end is the last point inside
constexpr std::size_t kRiffHeader = 12, kChunkIdSize = 4, kChunkHeader = 8;
constexpr std::uint32_t kPointBits = 16, kPointBytes = 2;

std::uint32_t le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// FNV-1a over 16-bit points written little-endian, as a wave's data chunk holds them.
struct PointHash {
    std::uint64_t value = 0xcbf29ce484222325u;
    void add(std::uint8_t byte) { value = (value ^ byte) * 0x100000001b3u; }
    void add(std::int16_t point) {
        const auto bits = static_cast<std::uint16_t>(point);
        add(static_cast<std::uint8_t>(bits & 0xFF));
        add(static_cast<std::uint8_t>(bits >> 8));
    }
};

// What one keygroup plays, as either side gives it.
struct Sound {
    int keyLow = 0, keyHigh = 0;
    std::vector<std::string> sources;  // one sample, or a pair's left and right halves
    std::uint32_t channels = 1;        // 2: the halves side by side; 1 with two sources: their mean
    std::uint64_t frames = 0;
    std::uint32_t rate = 0;
    int unityNote = 0;
    std::uint32_t fraction = 0;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> loop;  // first and last point inside it
    std::uint64_t points = 0;                                     // PointHash of its 16-bit points

    auto tie() const { return std::tie(keyLow, keyHigh, sources, channels, frames, rate, unityNote, fraction, loop, points); }
    bool operator<(const Sound& other) const { return tie() < other.tie(); }
    bool operator==(const Sound& other) const { return tie() == other.tie(); }
};

std::ostream& operator<<(std::ostream& out, const Sound& s) {
    out << "keys " << s.keyLow << ".." << s.keyHigh << ", ";
    for (std::size_t i = 0; i < s.sources.size(); ++i) out << (i ? " + " : "") << '"' << s.sources[i] << '"';
    out << ", " << s.channels << (s.channels == 1 ? " channel, " : " channels, ") << s.frames << " frames at " << s.rate << " Hz, unity " << s.unityNote << " + " << s.fraction << "/2^32, loop ";
    if (s.loop) {
        out << s.loop->first << ".." << s.loop->second;
    } else {
        out << "none";
    }
    return out << ", points " << std::hex << s.points << std::dec;
}

// ---- The bank as libinstpatch reads it, and the keygroups the rules make of it ----

struct Bank {
    Json view;
    std::vector<std::int16_t> points;  // every sample's, at its firstPoint
};

struct Pitch {
    int note;
    std::uint32_t fraction;
    bool operator==(const Pitch&) const = default;
};

// u = k - ((k - root) x scaleTuning + tuning) / 100, k the key of the keygroup nearest the root
// (its only key, for a keygroup per key); at 100 cents a key that is root - tuning / 100. The note
// is floor(u), the fraction the rest x 2^32.
Pitch unityOf(const Json& zone, int keyLow, int keyHigh) {
    const int override = zone["overridingRootKey"];
    const int original = zone["originalPitch"];
    const std::int64_t root = override >= 0 ? override : original >= kUnpitchedFrom ? kUnpitchedRoot : original;
    const std::int64_t tuning = kCentsPerNote * zone["coarseTune"].get<int>() + zone["fineTune"].get<int>() + zone["pitchCorrection"].get<int>();
    const std::int64_t k = std::clamp<std::int64_t>(root, keyLow, keyHigh);
    const std::int64_t cents = kCentsPerNote * k - ((k - root) * zone["scaleTuning"].get<int>() + tuning);
    if (cents < 0) return {0, 0};  // pitches outside notes 0..127 are held at the nearer end
    const std::int64_t note = cents / kCentsPerNote;
    if (note > kHighestNote) return {kHighestNote, 0};
    const std::int64_t rest = cents - note * kCentsPerNote;
    return {static_cast<int>(note), static_cast<std::uint32_t>((rest * kFractionUnit + kCentsPerNote / 2) / kCentsPerNote)};
}

// A zone that sounds at velocity 100 within the program's keys.
struct Candidate {
    const Json* zone;
    const Json* sample;
    int keyLow, keyHigh;
    std::int64_t start, end;  // in points from the sample's first, held inside it
    std::optional<std::pair<std::int64_t, std::int64_t>> loop;  // [start, end) from the sample's first
    Pitch pitch;
    bool paired = false;
};

std::optional<Candidate> candidateOf(const Json& zone, const Json& samples) {
    const Json& velocities = zone["velocities"];
    if (kVelocity < velocities[0].get<int>() || kVelocity > velocities[1].get<int>()) return std::nullopt;
    const Json& sample = samples.at(zone["sample"].get<std::size_t>());
    const std::int64_t frames = sample["frames"];
    const std::int64_t start = std::clamp<std::int64_t>(zone["start"], 0, frames);
    const std::int64_t end = std::clamp<std::int64_t>(zone["end"], start, frames);
    if (end <= start) return std::nullopt;
    const int low = zone["keys"][0], high = zone["keys"][1];
    if (high < kLowestKey || low > kHighestKey) return std::nullopt;
    Candidate c{&zone, &sample, std::max(low, kLowestKey), std::min(high, kHighestKey), start, end, std::nullopt, {}, false};
    // A loop that cannot play (empty, or outside what plays) is dropped, the zone kept.
    const int mode = zone["sampleMode"];
    const std::int64_t loopStart = zone["loopStart"], loopEnd = zone["loopEnd"];
    if ((mode == kLoop || mode == kLoopThenEnd) && loopStart < loopEnd && loopStart >= start && loopEnd <= end) c.loop.emplace(loopStart, loopEnd);
    c.pitch = unityOf(zone, c.keyLow, c.keyHigh);
    return c;
}

// A zone of several keys that does not follow them at 100 cents a key: its pitch on every key.
bool tracked(const Candidate& c) { return (*c.zone)["scaleTuning"].get<int>() != kKeyTracking && c.keyLow != c.keyHigh; }
std::optional<std::vector<Pitch>> pitchesOf(const Candidate& c) {
    if (!tracked(c)) return std::nullopt;
    std::vector<Pitch> pitches;
    for (int key = c.keyLow; key <= c.keyHigh; ++key) pitches.push_back(unityOf(*c.zone, key, key));
    return pitches;
}

bool halvesMatch(const Candidate& left, const Candidate& right) {
    const auto relativeLoop = [](const Candidate& c) {
        return c.loop ? std::optional(std::pair(c.loop->first - c.start, c.loop->second - c.start)) : std::nullopt;
    };
    return left.end - left.start == right.end - right.start && (*left.sample)["rate"] == (*right.sample)["rate"] && left.pitch == right.pitch &&
           pitchesOf(left) == pitchesOf(right) && relativeLoop(left) == relativeLoop(right);
}

Sound soundOf(const Candidate& c, const Candidate* right, bool stereo, const Bank& bank) {
    Sound s;
    s.keyLow = c.keyLow;
    s.keyHigh = c.keyHigh;
    s.sources.push_back((*c.sample)["name"]);
    s.frames = static_cast<std::uint64_t>(c.end - c.start);
    s.rate = (*c.sample)["rate"];
    s.unityNote = c.pitch.note;
    s.fraction = c.pitch.fraction;
    if (c.loop) s.loop.emplace(c.loop->first - c.start, c.loop->second - c.start - 1);
    const std::size_t first = (*c.sample)["firstPoint"].get<std::size_t>() + c.start;
    PointHash hash;
    if (right) {
        s.sources.push_back((*right->sample)["name"]);
        const std::size_t rightFirst = (*right->sample)["firstPoint"].get<std::size_t>() + right->start;
        s.channels = stereo ? 2 : 1;
        for (std::uint64_t f = 0; f < s.frames; ++f) {
            const std::int16_t l = bank.points.at(first + f), r = bank.points.at(rightFirst + f);
            if (stereo) {
                hash.add(l);
                hash.add(r);
            } else {
                hash.add(static_cast<std::int16_t>((l + r) >> 1));
            }
        }
    } else {
        for (std::uint64_t f = 0; f < s.frames; ++f) hash.add(bank.points.at(first + f));
    }
    s.points = hash.value;
    return s;
}

// The keygroups of a preset: each left half takes the first right half of the same keys that
// matches it; a right half so taken makes no keygroup of its own.
std::set<Sound> expectedKeygroups(const Json& preset, bool stereo, const Bank& bank) {
    const Json& samples = bank.view["samples"];
    std::vector<Candidate> candidates;
    for (const Json& zone : preset["zones"]) {
        if (std::optional<Candidate> c = candidateOf(zone, samples)) candidates.push_back(*c);
    }
    std::vector<const Candidate*> partner(candidates.size(), nullptr);
    for (std::size_t l = 0; l < candidates.size(); ++l) {
        if ((*candidates[l].sample)["channel"] != "left") continue;
        for (std::size_t r = 0; r < candidates.size(); ++r) {
            Candidate& right = candidates[r];
            if ((*right.sample)["channel"] != "right" || right.paired || right.keyLow != candidates[l].keyLow || right.keyHigh != candidates[l].keyHigh) continue;
            if (!halvesMatch(candidates[l], right)) continue;
            right.paired = true;
            partner[l] = &right;
            break;
        }
    }
    // Each zone its keygroup, merged with one the same; then a keygroup per key for the tracked
    // zones of fewest keys while the program has room.
    std::set<Sound> sounds;
    std::vector<std::size_t> tracking;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (candidates[c].paired || !sounds.insert(soundOf(candidates[c], partner[c], stereo, bank)).second) continue;
        if (tracked(candidates[c])) tracking.push_back(c);
    }
    std::stable_sort(tracking.begin(), tracking.end(), [&candidates](std::size_t a, std::size_t b) {
        return candidates[a].keyHigh - candidates[a].keyLow < candidates[b].keyHigh - candidates[b].keyLow;
    });
    std::size_t count = sounds.size();
    for (std::size_t c : tracking) {
        const Candidate& zone = candidates[c];
        const auto keys = static_cast<std::size_t>(zone.keyHigh - zone.keyLow);
        if (count + keys > kMaxKeygroups) break;
        count += keys;
        sounds.erase(soundOf(zone, partner[c], stereo, bank));
        for (int key = zone.keyLow; key <= zone.keyHigh; ++key) {
            Candidate one = zone;
            one.keyLow = one.keyHigh = key;
            one.pitch = unityOf(*zone.zone, key, key);
            sounds.insert(soundOf(one, partner[c], stereo, bank));
        }
    }
    return sounds;
}

// ---- What the batch tool plans and writes ----

// Runs a program with its standard output (and error) into files; its exit code, or -1.
int run(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (started != 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::string, std::vector<std::uint8_t>> chunksOf(const std::vector<std::uint8_t>& file) {
    std::map<std::string, std::vector<std::uint8_t>> chunks;
    for (std::size_t at = kRiffHeader; at + kChunkHeader <= file.size(); at += kChunkHeader + le32(file, at + kChunkIdSize) + (le32(file, at + kChunkIdSize) & 1)) {
        const auto id = file.begin() + static_cast<std::ptrdiff_t>(at);
        chunks[std::string(id, id + kChunkIdSize)] = {id + kChunkHeader, id + kChunkHeader + le32(file, at + kChunkIdSize)};
    }
    return chunks;
}

// A keygroup's sound as its written wave holds it; the dry run's account of the wave must agree.
Sound writtenSound(const Json& keygroup, const Json& wave) {
    const auto chunks = chunksOf(readBytes(wave["file"].get<std::string>()));
    const std::vector<std::uint8_t>& format = chunks.at("fmt ");
    const std::vector<std::uint8_t>& data = chunks.at("data");
    const std::vector<std::uint8_t>& sampler = chunks.at("smpl");
    EXPECT_EQ(le16(format, kFormatBits), kPointBits);
    const std::uint32_t channels = le16(format, kFormatChannels);
    Sound s;
    s.keyLow = keygroup["keyLow"];
    s.keyHigh = keygroup["keyHigh"];
    s.sources = wave["samples"].get<std::vector<std::string>>();
    s.channels = channels;
    s.frames = data.size() / (kPointBytes * channels);
    s.rate = le32(format, kFormatRate);
    s.unityNote = static_cast<int>(le32(sampler, kSamplerUnityNote));
    s.fraction = le32(sampler, kSamplerFraction);
    if (le32(sampler, kSamplerLoopCount) > 0) s.loop.emplace(le32(sampler, kSamplerLoopStart), le32(sampler, kSamplerLoopEnd));
    PointHash hash;
    for (std::uint8_t byte : data) hash.add(byte);
    s.points = hash.value;

    EXPECT_EQ(wave["frames"], s.frames);
    EXPECT_EQ(wave["rate"], s.rate);
    EXPECT_EQ(wave["channels"], s.channels);
    EXPECT_EQ(wave["mixed"], s.sources.size() == 2 && s.channels == 1);
    EXPECT_EQ(wave["unityNote"], s.unityNote);
    EXPECT_EQ(wave["pitchFraction"], s.fraction);
    const Json loop = s.loop ? Json{{"start", s.loop->first}, {"end", s.loop->second}} : Json();
    EXPECT_EQ(wave["loop"], loop);
    EXPECT_EQ(keygroup["rootKey"], s.unityNote);
    return s;
}

// A sampler name without the blanks that fill it to its 12 characters.
std::string trimmed(std::string name) {
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// "BBB-PPP Name.s3p": the preset's bank and program number.
std::pair<int, int> presetNumbers(const std::string& file) {
    const std::string name = fs::path(file).filename().string();
    return {std::stoi(name.substr(0, 3)), std::stoi(name.substr(4, 3))};
}

struct Conversion {
    std::string bank;
    bool stereo;  // --stereo: pairs as two-channel waves
};
void PrintTo(const Conversion& c, std::ostream* out) { *out << c.bank << (c.stereo ? " --stereo" : ""); }

class InstpatchConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(InstpatchConversion, EveryKeygroupPlaysTheBanksSound) {
    TEMBROLA_SKIP_WHEN_MISSING(testing::debianBankMissing(GetParam().bank));
    ASSERT_TRUE(testing::isPinnedBank(GetParam().bank));
    const fs::path path = testing::debianBank(GetParam().bank);
    const bool stereo = GetParam().stereo;
    TempDir dir;
    std::vector<std::string> convert{kTool, "soundfont", path.string(), "-o", (dir / "out").string()};
    if (stereo) convert.emplace_back("--stereo");
    std::vector<std::string> dryRun = convert;
    dryRun.insert(dryRun.end(), {"--dry-run", "--json"});
    ASSERT_EQ(run({kView, path.string(), (dir / "points").string()}, dir / "view.json", dir / "view.err"), 0) << readText(dir / "view.err");
    ASSERT_EQ(run(dryRun, dir / "plan.json", dir / "plan.err"), 0) << readText(dir / "plan.err");
    ASSERT_EQ(run(convert, dir / "written", dir / "written.err"), 0) << readText(dir / "written.err");

    Bank bank{Json::parse(readText(dir / "view.json")), {}};
    const std::vector<std::uint8_t> pointBytes = readBytes(dir / "points");
    for (std::size_t at = 0; at + 1 < pointBytes.size(); at += kPointBytes) bank.points.push_back(static_cast<std::int16_t>(le16(pointBytes, at)));

    std::map<std::pair<int, int>, const Json*> presets;
    for (const Json& preset : bank.view["presets"]) {
        ASSERT_TRUE(presets.emplace(std::pair(preset["bank"].get<int>(), preset["program"].get<int>()), &preset).second) << preset["name"];
    }
    std::map<std::string, Json> waves;  // by sample name
    std::vector<Json> programs;
    std::istringstream plan(readText(dir / "plan.json"));
    for (std::string line; std::getline(plan, line);) {
        Json document = Json::parse(line);
        if (document.contains("keygroups")) {
            programs.push_back(std::move(document));
        } else if (document.contains("samples")) {
            ASSERT_TRUE(fs::is_regular_file(document["file"].get<std::string>())) << document["file"];
            const std::string name = trimmed(document["sampleName"]);
            waves[name] = std::move(document);
        }
    }

    std::set<std::pair<int, int>> converted;
    std::set<std::string> played;  // the waves some keygroup names
    for (const Json& program : programs) {
        const std::string file = program["file"];
        SCOPED_TRACE(file);
        const std::pair<int, int> numbers = presetNumbers(file);
        ASSERT_TRUE(presets.contains(numbers));
        ASSERT_TRUE(converted.insert(numbers).second);
        std::multiset<Sound> written;
        for (const Json& keygroup : program["keygroups"]) {
            const std::string name = trimmed(keygroup["sampleName"]);
            played.insert(name);
            written.insert(writtenSound(keygroup, waves.at(name)));
        }
        const std::set<Sound> expected = expectedKeygroups(*presets[numbers], stereo, bank);
        for (const Sound& s : expected) EXPECT_EQ(written.count(s), 1u) << "libinstpatch's zones give " << s;
        for (const Sound& s : written) EXPECT_TRUE(expected.contains(s)) << "the program holds " << s;
    }
    // A preset whose zones make no keygroup is the only kind left without a program.
    for (const auto& [numbers, preset] : presets) {
        if (!converted.contains(numbers)) {
            EXPECT_TRUE(expectedKeygroups(*preset, stereo, bank).empty()) << (*preset)["name"];
        }
    }
    // So every wave written was held against the bank.
    EXPECT_EQ(played.size(), waves.size());
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir / "out" / path.stem())) files += entry.path().extension() == ".wav";
    EXPECT_EQ(files, waves.size());
}

// TimGM6mb holds no stereo pairs: --stereo would change nothing there.
INSTANTIATE_TEST_SUITE_P(Debian, InstpatchConversion,
                         ::testing::Values(Conversion{"FluidR3_GS.sf2", false}, Conversion{"FluidR3_GS.sf2", true}, Conversion{"TimGM6mb.sf2", false}),
                         [](const auto& paramInfo) { return paramInfo.param.bank.substr(0, paramInfo.param.bank.find('.')) + (paramInfo.param.stereo ? "_Stereo" : ""); });

}  // namespace
}  // namespace tembrola
