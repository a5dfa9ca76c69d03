// A SoundFont 2 bank as libinstpatch reads it, for the tests to hold the conversion against a reader
// that shares no code with it. Writes every sample's points to POINTS, one after another, each
// 16-bit little-endian as libinstpatch reads it, and prints one JSON document: every sample (its
// header, and where its points start in POINTS), and every preset with its zones as libinstpatch's
// voice cache resolves them: a preset zone over an instrument zone, global zones applied, the two
// levels added.
//
// Usage: tembrola_instpatch_view BANK.sf2 POINTS

#include <libinstpatch/libinstpatch.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// A sample offset in points: the fine generator plus 32768 x the coarse one.
constexpr std::int64_t kCoarseOffsetUnit = 32768;
constexpr int kNoOverridingRootKey = -1;
constexpr int kHighestKey = 127;
// The points as the tests compare them: 16-bit signed little-endian, one channel.
constexpr int kPointFormat = int{IPATCH_SAMPLE_16BIT} | int{IPATCH_SAMPLE_MONO} | int{IPATCH_SAMPLE_SIGNED} | int{IPATCH_SAMPLE_LENDIAN};

struct OffsetGenerators {
    int fine, coarse;
};
constexpr OffsetGenerators kStartOffset{IPATCH_SF2_GEN_SAMPLE_START, IPATCH_SF2_GEN_SAMPLE_COARSE_START};
constexpr OffsetGenerators kEndOffset{IPATCH_SF2_GEN_SAMPLE_END, IPATCH_SF2_GEN_SAMPLE_COARSE_END};
constexpr OffsetGenerators kLoopStartOffset{IPATCH_SF2_GEN_SAMPLE_LOOP_START, IPATCH_SF2_GEN_SAMPLE_COARSE_LOOP_START};
constexpr OffsetGenerators kLoopEndOffset{IPATCH_SF2_GEN_SAMPLE_LOOP_END, IPATCH_SF2_GEN_SAMPLE_COARSE_LOOP_END};

int fail(std::string_view what, GError* error) {
    std::cerr << "tembrola_instpatch_view: " << what << (error ? std::string(": ") + error->message : std::string()) << '\n';
    if (error) g_error_free(error);
    return 1;
}

int amount(const IpatchSF2GenArray& generators, int id) { return generators.values[id].sword; }

std::int64_t offsetOf(const IpatchSF2GenArray& generators, OffsetGenerators offset) {
    return amount(generators, offset.fine) + kCoarseOffsetUnit * amount(generators, offset.coarse);
}

nlohmann::json range(const IpatchSF2GenArray& generators, int id) {
    return {generators.values[id].range.low, generators.values[id].range.high};
}

const char* channelName(guint8 channel) {
    switch (channel) {
        case IPATCH_SF2_SAMPLE_CHANNEL_LEFT: return "left";
        case IPATCH_SF2_SAMPLE_CHANNEL_RIGHT: return "right";
        default: return "mono";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tembrola_instpatch_view BANK.sf2 POINTS\n";
        return 2;
    }
    ipatch_init();
    GError* error = nullptr;
    IpatchFileHandle* handle = ipatch_file_identify_open(argv[1], &error);
    if (!handle) return fail("cannot open the bank", error);
    IpatchSF2Reader* reader = ipatch_sf2_reader_new(handle);
    IpatchSF2* bank = ipatch_sf2_reader_load(reader, &error);
    if (!bank) return fail("cannot read the bank", error);

    std::ofstream points(argv[2], std::ios::binary | std::ios::trunc);
    if (!points) return fail("cannot write the points", nullptr);

    // The samples in libinstpatch's order; zones name them by their place in this list.
    nlohmann::json samples = nlohmann::json::array();
    std::map<const IpatchSampleData*, std::size_t> sampleOf;
    std::uint64_t firstPoint = 0;
    IpatchList* sampleList = ipatch_container_get_children(IPATCH_CONTAINER(bank), IPATCH_TYPE_SF2_SAMPLE);
    for (GList* item = sampleList->items; item; item = item->next) {
        IpatchSF2Sample* sample = IPATCH_SF2_SAMPLE(item->data);
        const guint frames = ipatch_sample_get_size(IPATCH_SAMPLE(sample), nullptr);
        sampleOf[sample->sample_data] = samples.size();
        nlohmann::json entry = {{"name", sample->name},           {"channel", channelName(sample->channel)},
                                {"rate", sample->rate},           {"frames", frames},
                                {"originalPitch", sample->root_note}, {"pitchCorrection", sample->fine_tune},
                                {"loopStart", sample->loop_start}, {"loopEnd", sample->loop_end}, {"firstPoint", firstPoint}};
        std::vector<std::int16_t> data(frames);
        if (frames > 0 && !ipatch_sample_read_transform(IPATCH_SAMPLE(sample), 0, frames, data.data(), kPointFormat, IPATCH_SAMPLE_UNITY_CHANNEL_MAP, &error)) {
            return fail(std::string("cannot read the points of ") + sample->name, error);
        }
        points.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(sizeof(std::int16_t) * data.size()));
        firstPoint += frames;
        samples.push_back(std::move(entry));
    }
    g_object_unref(sampleList);
    if (!points.flush()) return fail("cannot write the points", nullptr);

    nlohmann::json presets = nlohmann::json::array();
    IpatchList* presetList = ipatch_container_get_children(IPATCH_CONTAINER(bank), IPATCH_TYPE_SF2_PRESET);
    for (GList* item = presetList->items; item; item = item->next) {
        IpatchSF2Preset* preset = IPATCH_SF2_PRESET(item->data);
        IpatchSF2VoiceCache* cache = ipatch_sf2_voice_cache_new(nullptr, 0);
        if (!ipatch_convert_objects(G_OBJECT(preset), G_OBJECT(cache), &error)) return fail(std::string("cannot resolve ") + preset->name, error);
        nlohmann::json zones = nlohmann::json::array();
        for (guint v = 0; v < cache->voices->len; ++v) {
            const IpatchSF2Voice& voice = *IPATCH_SF2_VOICE_CACHE_GET_VOICE(cache, v);
            const IpatchSF2GenArray& generators = voice.gen_array;
            const auto sample = sampleOf.find(voice.sample_data);
            if (sample == sampleOf.end()) return fail(std::string("a zone of ") + preset->name + " plays no sample of the bank", nullptr);
            const int overriding = amount(generators, IPATCH_SF2_GEN_ROOT_NOTE_OVERRIDE);
            const bool overridden = overriding >= 0 && overriding <= kHighestKey;
            zones.push_back({
                {"keys", range(generators, IPATCH_SF2_GEN_NOTE_RANGE)},
                {"velocities", range(generators, IPATCH_SF2_GEN_VELOCITY_RANGE)},
                {"sample", sample->second},
                {"sampleName", samples[sample->second]["name"]},
                {"overridingRootKey", overridden ? overriding : kNoOverridingRootKey},
                {"originalPitch", voice.root_note},
                {"coarseTune", amount(generators, IPATCH_SF2_GEN_COARSE_TUNE)},
                {"fineTune", amount(generators, IPATCH_SF2_GEN_FINE_TUNE_OVERRIDE)},
                {"pitchCorrection", voice.fine_tune},
                {"scaleTuning", amount(generators, IPATCH_SF2_GEN_SCALE_TUNE)},
                {"sampleMode", amount(generators, IPATCH_SF2_GEN_SAMPLE_MODES)},
                // In points from the sample's first one, the offsets applied, not held inside it.
                {"start", offsetOf(generators, kStartOffset)},
                {"end", std::int64_t{voice.sample_size} + offsetOf(generators, kEndOffset)},
                {"loopStart", std::int64_t{voice.loop_start} + offsetOf(generators, kLoopStartOffset)},
                {"loopEnd", std::int64_t{voice.loop_end} + offsetOf(generators, kLoopEndOffset)},
            });
        }
        g_object_unref(cache);
        int bankNumber = 0, program = 0;
        ipatch_sf2_preset_get_midi_locale(preset, &bankNumber, &program);
        presets.push_back({{"bank", bankNumber}, {"program", program}, {"name", preset->name}, {"zones", std::move(zones)}});
    }
    g_object_unref(presetList);

    // Names are the bank's bytes: any that are not UTF-8 print as U+FFFD.
    std::cout << nlohmann::json{{"samples", std::move(samples)}, {"presets", std::move(presets)}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
              << '\n';
    g_object_unref(bank);
    g_object_unref(reader);
    ipatch_close();
    return std::cout.good() ? 0 : 1;
}
