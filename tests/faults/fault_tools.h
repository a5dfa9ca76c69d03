#pragma once
// Running the real batch tool with faults around it: as a child process, under strace's fault
// injection, or on a small file system mounted for the test.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace tembrola::testing {

namespace fs = std::filesystem;

inline std::string systemReason(int error) { return std::strerror(error); }

// The ordinary user the fault tests drop to as root (through setpriv), who owns nothing else.
constexpr uid_t kOrdinaryUser = 65534;  // nobody

// An Awave listing of one layer whose one entry names wave.
inline std::string listingOf(std::string_view instrument, std::string_view wave) {
    return "instrument '" + std::string(instrument) + "'\r\nLayer: 0\r\nkeyrange root waveform\r\nC0..B8 C3 '" + std::string(wave) +
           "'\r\nTotal 1 waveforms\r\nTotal size: 100 bytes\r\n";
}

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ToolResult {
    int exitCode = -1;  // -1: ended by a signal
    int signal = 0;     // the signal that ended it
    std::string out;
    std::string err;
};

// Where a child's standard output goes: a file in its log folder, a pipe whose reader has gone, or
// a terminal (a pseudo-terminal whose few kilobytes the test reads when the child has ended).
enum class StandardOutputTo { logFile, closedPipe, terminal };

// One child process whose output goes to files in logFolder (never into the folders under test).
class ToolProcess {
public:
    ToolProcess(std::vector<std::string> argv, const fs::path& logFolder, bool underTracer, StandardOutputTo outputTo = StandardOutputTo::logFile)
        : outPath_(logFolder / "out"), errPath_(logFolder / "err") {
        std::vector<std::string> environment;
        std::optional<std::string> sanitizerOptions;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            if (text.starts_with(kSanitizerOptions)) {
                sanitizerOptions = std::string(text.substr(kSanitizerOptions.size()));
            } else {
                environment.emplace_back(text);
            }
        }
        // LeakSanitizer stops the threads it looks at with ptrace, which a traced process cannot.
        if (underTracer) sanitizerOptions = sanitizerOptions ? *sanitizerOptions + ":detect_leaks=0" : "detect_leaks=0";
        if (sanitizerOptions) environment.push_back(std::string(kSanitizerOptions) + *sanitizerOptions);

        std::vector<char*> args, envp;
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);

        std::string terminalName;
        if (outputTo == StandardOutputTo::terminal) {
            terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (terminal_ < 0 || ::grantpt(terminal_) != 0 || ::unlockpt(terminal_) != 0) return;
            terminalName = ::ptsname(terminal_);
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            int out = outputTo == StandardOutputTo::terminal ? ::open(terminalName.c_str(), O_WRONLY | O_NOCTTY)
                                                             : ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (outputTo == StandardOutputTo::closedPipe) {
                int ends[2];
                if (::pipe(ends) != 0) ::_exit(126);
                ::close(ends[0]);
                out = ends[1];
            }
            // A signal the test program ignores would stay ignored in the tool.
            ::signal(SIGPIPE, SIG_DFL);
            ::signal(SIGXFSZ, SIG_DFL);
            const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = ::open("/dev/null", O_RDONLY);
            if (out < 0 || err < 0 || in < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::dup2(in, 0) < 0) ::_exit(126);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
    }
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;
    ~ToolProcess() {
        if (pid_ > 0 && !result_) wait();
        if (terminal_ >= 0) ::close(terminal_);
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int number) const {
        if (pid_ > 0 && !result_) ::kill(pid_, number);
    }

    // Whether it has ended, without waiting.
    bool ended() {
        if (result_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        finish(status);
        return true;
    }

    ToolResult wait() {
        if (!result_) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            finish(status);
        }
        return *result_;
    }

private:
    static constexpr std::string_view kSanitizerOptions = "ASAN_OPTIONS=";

    void finish(int status) {
        result_ = ToolResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0,
                             terminal_ >= 0 ? readTerminal() : readText(outPath_), readText(errPath_)};
    }

    // What the child wrote to its terminal, without the carriage returns the terminal adds.
    std::string readTerminal() const {
        ::fcntl(terminal_, F_SETFL, ::fcntl(terminal_, F_GETFL) | O_NONBLOCK);
        std::string text;
        char piece[4096];
        for (ssize_t got; (got = ::read(terminal_, piece, sizeof piece)) > 0;) text.append(piece, static_cast<std::size_t>(got));
        std::erase(text, '\r');
        return text;
    }

    fs::path outPath_, errPath_;
    pid_t pid_ = -1;
    int terminal_ = -1;
    std::optional<ToolResult> result_;
};

// Environment variables for the tool started while this lives.
class ToolEnvironment {
public:
    explicit ToolEnvironment(std::map<std::string, std::string> variables) : variables_(std::move(variables)) {
        for (const auto& [name, value] : variables_) ::setenv(name.c_str(), value.c_str(), 1);
    }
    ToolEnvironment(const ToolEnvironment&) = delete;
    ToolEnvironment& operator=(const ToolEnvironment&) = delete;
    ~ToolEnvironment() {
        for (const auto& [name, value] : variables_) ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::string> variables_;
};

inline ToolResult runTool(const std::vector<std::string>& argv, const fs::path& logFolder, bool underTracer = false,
                          StandardOutputTo outputTo = StandardOutputTo::logFile) {
    ToolProcess process(argv, logFolder, underTracer, outputTo);
    return process.wait();
}

// Runs the tool, killing it when it has not ended within limit (it blocked). nullopt: it blocked.
inline std::optional<ToolResult> runToolWithin(const std::vector<std::string>& argv, const fs::path& logFolder, std::chrono::milliseconds limit) {
    ToolProcess process(argv, logFolder, false);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!process.ended()) {
        if (std::chrono::steady_clock::now() > deadline) {
            process.signal(SIGKILL);
            process.wait();
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return process.wait();
}

// Empty when strace can trace a child here; otherwise why not.
inline std::string straceUnavailable(const std::string& strace, const fs::path& logFolder) {
    if (strace.empty()) return "strace is not installed";
    const ToolResult probe = runTool({strace, "-f", "-o", "/dev/null", "/bin/true"}, logFolder, true);
    if (probe.exitCode != 0) return "strace cannot trace here (ptrace refused?): " + probe.err;
    return {};
}

// Which call of syscall (1-based, counting only that syscall, as strace's when= counts) is the
// occurrence-th of them to touch a temporary file in folder, in a trace written with -f -y. The
// temporary files of the writer are the hidden names beside their target, and before them the
// unnamed files in the target's folder, which -y shows as "folder/#inode (deleted)"; a name made
// relative to the folder's descriptor shows as "folder>, \".name\"".
struct SyscallAt {
    std::string syscall;
    int when = 0;
};
inline std::optional<SyscallAt> findCallOnHiddenFile(const fs::path& trace, const fs::path& folder, int occurrence = 1) {
    const std::string hidden = folder.string() + "/.";
    const std::string hiddenInFolder = folder.string() + ">, \".";  // a name relative to the folder's descriptor
    const std::string unnamed = folder.string() + "/#";
    std::istringstream lines(readText(trace));
    std::map<std::string, int> calls;
    int met = 0;
    for (std::string line; std::getline(lines, line);) {
        // "<pid> name(args) = result", the pid padded with blanks
        const std::size_t nameStart = line.find_first_not_of(' ', line.find(' '));
        const std::size_t open = line.find('(');
        if (nameStart == std::string::npos || open == std::string::npos || open < nameStart) continue;
        const std::string name = line.substr(nameStart, open - nameStart);
        if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) continue;
        const int when = ++calls[name];
        const bool touches = line.find(hidden) != std::string::npos || line.find(hiddenInFolder) != std::string::npos ||
                             line.find(unnamed) != std::string::npos;
        if (touches && ++met == occurrence) return SyscallAt{name, when};
    }
    return std::nullopt;
}

// The test process in a mount namespace of its own whose mounts nobody else sees. Empty on
// success; otherwise why it cannot.
inline std::string enterPrivateMounts() {
    static const std::string failure = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) return "unshare(CLONE_NEWNS): " + systemReason(errno);
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "making / private: " + systemReason(errno);
        return {};
    }();
    return failure;
}

// A tmpfs mounted on an empty folder for one test.
class SmallFileSystem {
public:
    SmallFileSystem(fs::path at, const std::string& options) : at_(std::move(at)) {
        fs::create_directories(at_);
        if (::mount("tembrola-test", at_.c_str(), "tmpfs", 0, options.c_str()) != 0) failure_ = "mount -t tmpfs -o " + options + ": " + systemReason(errno);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem() {
        if (failure_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
    }
    const std::string& failure() const { return failure_; }

private:
    fs::path at_;
    std::string failure_;
};

// Uses up the room for file data: a file grown until nothing more fits.
inline void fillData(const fs::path& folder) {
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'f');
    for (std::size_t size = block.size(); size > 0; size /= 2) {
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    ::close(fd);
}

// Uses up the file system's inodes: empty files until no more can be made.
inline void fillInodes(const fs::path& folder) {
    for (int n = 0;; ++n) {
        const int fd = ::open((folder / ("filler-" + std::to_string(n))).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return;
        ::close(fd);
    }
}

// Everything below root: each folder, and each file with its bytes (a large one by its size and
// a hash, so that a difference prints readably).
using TreeSnapshot = std::map<std::string, std::string>;
inline std::string fileSummary(const fs::path& path) {
    constexpr std::size_t kShownWhole = 1024;
    std::string bytes = readText(path);
    if (bytes.size() <= kShownWhole) return bytes;
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return "<" + std::to_string(bytes.size()) + " bytes, FNV-1a " + std::to_string(hash) + ">";
}
inline TreeSnapshot snapshot(const fs::path& root) {
    TreeSnapshot tree;
    if (!fs::is_directory(root)) {
        tree["."] = fs::exists(root) ? fileSummary(root) : "<missing>";
        return tree;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        tree[name] = entry.is_directory() ? "<folder>" : fileSummary(entry.path());
    }
    return tree;
}

inline std::vector<std::string> hiddenNames(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) names.push_back(name);
    }
    return names;
}

// This program's hidden temporary files under folder, relative to it.
inline std::vector<std::string> temporariesUnder(const fs::path& folder) {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") && name.find(".tmp-") != std::string::npos) found.push_back(fs::relative(entry.path(), folder).string());
    }
    return found;
}

// The outputs a user sees under folder (hidden files aside), each summed up.
inline TreeSnapshot outputsUnder(const fs::path& folder) {
    TreeSnapshot outputs = snapshot(folder);
    std::erase_if(outputs, [](const auto& entry) { return fs::path(entry.first).filename().string().starts_with("."); });
    return outputs;
}

// pid and every process below it.
inline std::vector<pid_t> processTree(pid_t pid) {
    std::vector<pid_t> tree{pid};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        std::istringstream children(readText("/proc/" + std::to_string(tree[i]) + "/task/" + std::to_string(tree[i]) + "/children"));
        for (pid_t child; children >> child;) tree.push_back(child);
    }
    return tree;
}

// Whether a process of the tree holds a file open in folder that has no name yet (O_TMPFILE).
inline bool holdsUnnamedFile(const fs::path& folder, pid_t pid) {
    const std::string unnamed = folder.string() + "/#";
    for (pid_t member : processTree(pid)) {
        std::error_code error;
        for (fs::directory_iterator fd("/proc/" + std::to_string(member) + "/fd", error), end; !error && fd != end; fd.increment(error)) {
            std::error_code unreadable;
            if (fs::read_symlink(fd->path(), unreadable).string().starts_with(unnamed)) return true;
        }
    }
    return false;
}

// Polls until a temporary file appears in folder (a hidden name, or an unnamed file the tool holds
// open there) or the process ends. true: it appeared.
inline bool waitForTemporaryFile(const fs::path& folder, ToolProcess& process, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!hiddenNames(folder).empty() || holdsUnnamedFile(folder, process.pid())) return true;
        if (process.ended()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Polls until the process pid stands in a tracer's stop inside the system call numbered call, or
// ends, or limit passes. true: it stands there.
inline bool waitForStopIn(pid_t pid, long call, ToolProcess& process, std::chrono::milliseconds limit) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && !process.ended()) {
        // "pid (name) state ...": the state follows the name's closing parenthesis.
        const std::string stat = readText(proc + "/stat");
        const std::size_t close = stat.rfind(')');
        const bool traced = close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 't';
        std::istringstream syscall(readText(proc + "/syscall"));
        long number = -1;
        syscall >> number;
        if (traced && number == call) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace tembrola::testing
