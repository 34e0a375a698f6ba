// The files a run will write (--screenshot, --report, --record), checked before the run starts, so a bad
// path is found at once instead of after the run, and nothing is created to find out.
#pragma once

#include "app/options.h"

namespace salvo {

// Throws SessionError naming the flag and the path as given: a folder that does not exist, a
// folder where a file should be, or a place this user cannot write.
void CheckOutputPaths(const Options& options);

}  // namespace salvo
