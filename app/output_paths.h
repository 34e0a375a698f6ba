// The files a run will write (--screenshot, --report), checked before the run starts, so a bad
// path is found at once instead of after the run, and nothing is created to find out.
#pragma once

#include <string>

#include "app/options.h"

namespace salvo {

// Throws SessionError naming the flag and the path as given: a folder that does not exist, a
// folder where a file should be, or a place this user cannot write.
void CheckOutputPaths(const Options& options);

// Throws SessionError when `path`, which `flag` would write, is a file the run reads or keeps:
// the preference store, its -wal or -shm, or the input script. Every flag that writes a file
// checks its path here.
void RefuseRunInputs(const std::string& flag, const std::string& path, const Options& options);

}  // namespace salvo
