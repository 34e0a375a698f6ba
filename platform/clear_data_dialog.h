// The confirmation the ad service asks before it clears the application's data: a dialog over
// everything with 确定 and 取消. Confirming deletes every stored preference and restarts the
// application on its first scene; cancelling deletes nothing.
#pragma once

#include <functional>

#include "platform/entity.h"

namespace salvo {

class Engine;

// Opens the dialog in the engine's persistent scene (replacing one already open) and returns its
// root, "ClearDataDialog". `onCleared` runs after the store is emptied, before the restart.
Entity& ShowClearDataDialog(Engine& engine, std::function<void()> onCleared = {});

// Deletes every value of the engine's preference store in one change.
void ClearAllPreferences(Engine& engine);

}  // namespace salvo
