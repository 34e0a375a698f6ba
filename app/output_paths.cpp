#include "app/output_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/session.h"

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

}  // namespace

void CheckOutputPaths(const Options& options) {
    if (!options.screenshot.empty()) CheckWritable("--screenshot", options.screenshot);
    if (!options.reportFile.empty() && options.reportFile != "-")
        CheckWritable("--report", options.reportFile);
    if (!options.recordFile.empty()) CheckWritable("--record", options.recordFile);
}

}  // namespace salvo
