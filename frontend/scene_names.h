// The scenes the front end opens by name (their build indices are in core/scene_indices.h).
#pragma once

namespace salvo {

inline constexpr const char* kMainSceneName = "Main";
inline constexpr const char* kRunnerSceneName = "levels";

}  // namespace salvo
