#include "app/output_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/session.h"
#include "platform/prefs.h"

namespace salvo {

namespace {

namespace fs = std::filesystem;

// Whether `path` could be written as a file now, without writing it.
void CheckWritable(const std::string& flag, const std::string& path) {
    std::error_code ec;
    auto fail = [&](const std::string& why) { throw SessionError(flag + " " + path + ": " + why); };
    fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) fail("is a folder, not a file");
    if (fs::exists(status)) {
        if (::access(path.c_str(), W_OK) != 0)
            fail(std::string("cannot be written (") + std::strerror(errno) + ")");
        return;
    }
    fs::path parent = fs::path(path).parent_path();
    std::string folder = parent.empty() ? "." : parent.string();
    if (!fs::exists(folder, ec)) fail("the folder " + folder + " does not exist");
    if (!fs::is_directory(folder, ec)) fail(folder + " is not a folder");
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        fail("the folder " + folder + " cannot be written (" + std::strerror(errno) + ")");
    // Permissions do not tell everything (read-only or special file systems, and root passes
    // every check): make the file and take it away again.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail(std::string("cannot be written (") + std::strerror(errno) + ")");
    ::close(fd);
    ::unlink(path.c_str());
}

// Whether two paths name one file: the same place once links and dots are resolved, or, when
// both exist, the same file under two names.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec, ecA, ecB;
    fs::path placeA = fs::weakly_canonical(fs::absolute(a, ec), ecA);
    fs::path placeB = fs::weakly_canonical(fs::absolute(b, ec), ecB);
    if (!ecA && !ecB && placeA == placeB) return true;
    return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

}  // namespace

void RefuseRunInputs(const std::string& flag, const std::string& path, const Options& options) {
    std::string store = options.prefsPath;
    if (store.empty()) {
        try {
            store = PrefStore::DefaultPath();
        } catch (const PrefsError&) {
            // No default place: the store's own check says so.
        }
    }
    std::vector<std::pair<std::string, const char*>> inputs;
    if (!store.empty() && store != PrefStore::kInMemory) {
        inputs.emplace_back(store, "the preference store");
        inputs.emplace_back(store + "-wal", "the preference store's write-ahead log");
        inputs.emplace_back(store + "-shm", "the preference store's shared index");
    }
    if (!options.inputFile.empty()) inputs.emplace_back(options.inputFile, "the --input script");
    if (!options.compareWith.empty()) inputs.emplace_back(options.compareWith, "the --compare-with file");
    for (const auto& [input, what] : inputs)
        if (SameFile(path, input))
            throw SessionError(flag + " " + path + ": is " + what + ", which the run must not overwrite");
}

void CheckOutputPaths(const Options& options) {
    if (!options.screenshot.empty()) {
        RefuseRunInputs("--screenshot", options.screenshot, options);
        CheckWritable("--screenshot", options.screenshot);
    }
    if (!options.reportFile.empty() && options.reportFile != "-") {
        RefuseRunInputs("--report", options.reportFile, options);
        CheckWritable("--report", options.reportFile);
    }
    if (!options.recordFile.empty()) {
        RefuseRunInputs("--record", options.recordFile, options);
        CheckWritable("--record", options.recordFile);
    }
}

}  // namespace salvo
