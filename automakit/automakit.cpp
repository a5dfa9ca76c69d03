#include "automakit/automakit.h"

#include <algorithm>
#include <system_error>

#include "programfile/path_text.h"
#include "programfile/program_file.h"

namespace tembrola {
namespace {

constexpr std::string_view kWavExtension = ".WAV";
constexpr std::string_view kProgramExtension = ".s3p";
constexpr std::string_view kFallbackKitName = "automakit";
constexpr std::size_t kShortestNamedFolder = 3;  // shorter folder texts give kFallbackKitName

// Bytes that AutomaKit sets beyond the keygroup defaults.
constexpr std::size_t kKitFlagParameters[] = {132, 133, 134, 135};
constexpr std::uint8_t kKitFlagValue = 1;
constexpr std::uint8_t kKitZoneByte19Value = 3;
constexpr int kZoneCount = 4;

}  // namespace

bool isWavName(std::string_view name) {
    return name.size() >= kWavExtension.size() && asciiUpper(name.substr(name.size() - kWavExtension.size())) == kWavExtension;
}

void sortKitEntries(std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) keyed.emplace_back(asciiUpper(name), std::move(name));
    // std::string compares its bytes as unsigned char, so this is a plain byte-by-byte order.
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

KitEntries findKitEntries(const std::filesystem::path& folder) {
    KitEntries entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = fromFsPath(it->path().filename());
        if (isWavName(name)) entries.names.push_back(std::move(name));
    }
    sortKitEntries(entries.names);
    if (entries.names.size() > kMaxKitSounds) {
        entries.names.resize(kMaxKitSounds);
        entries.tooMany = true;
    }
    return entries;
}

KitNaming kitNaming(std::string_view folder) {
    std::string_view folderPart = folder;
    while (!folderPart.empty() && isPathSeparator(folderPart.back())) folderPart.remove_suffix(1);

    KitNaming naming;
    if (folderPart.size() < kShortestNamedFolder) {
        naming.kitName = kFallbackKitName;
    } else {
        const std::size_t separator = lastSeparator(folderPart);
        naming.kitName = folderPart.substr(separator == std::string_view::npos ? 0 : separator + 1);
    }
    naming.outputPath = std::string(folderPart) + kPathSeparator + naming.kitName + std::string(kProgramExtension);
    naming.programName = asciiUpper(naming.kitName);
    naming.programName.resize(kSamplerNameLength, ' ');
    return naming;
}

std::vector<std::uint8_t> buildKitImage(std::string_view programName, std::span<const std::string> sampleNames) {
    std::vector<KeygroupBlock> keygroups;
    keygroups.reserve(sampleNames.size());
    for (const std::string& sampleName : sampleNames) {
        KeygroupBlock& keygroup = keygroups.emplace_back(prepareKeygroupBlock(sampleName));
        const auto key = static_cast<std::int64_t>(kFirstKitKey + keygroups.size() - 1);
        setParameter(keygroup, keygroup_byte::keyLow, key);
        setParameter(keygroup, keygroup_byte::keyHigh, key);
        for (std::size_t parameter : kKitFlagParameters) setParameter(keygroup, parameter, kKitFlagValue);
        for (int zone = 1; zone <= kZoneCount; ++zone) setParameter(keygroup, zoneParameter(zone, kZoneByte19), kKitZoneByte19Value);
    }

    ProgramBlock program{};
    encodeSamplerName(programName, nameSlots(program, program_byte::programName));
    applyProgramDefaults(program);
    setParameter(program, program_byte::keygroupCount, static_cast<std::int64_t>(keygroups.size()));
    return assembleProgramFile(program, keygroups);
}

std::optional<std::string> runAutomaKit(JobUi& ui, std::string& kitFolder, bool interactive) {
    if (interactive) {
        std::optional<std::string> chosen = ui.chooseFolder(kKitFolderTitle, kitFolder);
        if (!chosen) return std::nullopt;
        kitFolder = std::move(*chosen);  // remembered whatever happens next
    }
    // A local copy: a nested run started from drainMessages may change kitFolder.
    const std::string folder = kitFolder;
    if (folder.empty()) return std::nullopt;

    const KitEntries entries = findKitEntries(toFsPath(folder));
    if (entries.names.empty()) {
        ui.showMessage(kNoWavMessage);
        return std::nullopt;
    }
    if (entries.tooMany) ui.showMessage(kTooManyWavsMessage);

    std::vector<std::string> sampleNames;
    sampleNames.reserve(entries.names.size());
    for (const std::string& name : entries.names) sampleNames.push_back(sampleNameFromPath(name));

    ui.drainMessages();

    const KitNaming naming = kitNaming(folder);
    writeProgramFile(toFsPath(naming.outputPath), buildKitImage(naming.programName, sampleNames));
    if (interactive) ui.showDoneCaption(JobButton::automaKit);
    return naming.outputPath;
}

}  // namespace tembrola
