#pragma once
// The files one command reads and writes. Before each write a job asks whether its target is one
// of them, so that a command never replaces a file it reads, nor a file it wrote for an earlier
// name: "model mine.s3p" would replace the program it was given, "model Kick.wav Kick.WAV" one
// program with the other.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "files/input_file.h"
#include "files/refusal.h"

namespace tembrola {

class CommandFiles {
public:
    // A file the command reads (whether it exists or not). Returns whether it is there.
    bool addInput(const std::filesystem::path& path);
    // A file the command has written (or will write) for source (a name the user gave).
    void addOutput(const std::filesystem::path& path, const std::string& source);
    // Any other use, with the reason a refusal gives. Returns whether the file is there.
    bool add(const std::filesystem::path& path, const std::string& reason);

    // Why target must not be written ("it is one of the files this command reads", RefusalKind::commandFile), or nullopt.
    // The same file is found under another spelling of its path, through links, and, once it
    // exists, under a name that differs in letter case where the file system ignores it.
    std::optional<Refusal> refusal(const std::filesystem::path& target) const;

    // refusal(target), and where there is none, addOutput(target, source): the file is looked at once.
    std::optional<Refusal> claimOutput(const std::filesystem::path& target, const std::string& source);

private:
    std::string pathKey(const std::filesystem::path& path) const;
    std::optional<Refusal> refusalOf(const std::string& key, const std::optional<FileIdentity>& identity) const;
    void record(std::string key, const std::optional<FileIdentity>& identity, const std::string& reason);

    mutable std::map<std::string, std::filesystem::path> canonicalFolders_;
    std::map<std::string, std::string> reasonByPath_;
    std::map<FileIdentity, std::string> reasonByIdentity_;
};

}  // namespace tembrola
