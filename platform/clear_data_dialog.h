// The confirmation the ad service asks before it clears the application's data: a dialog over
// everything with a confirm and a cancel button. Confirming deletes every stored preference and restarts the
// application on its first scene; cancelling deletes nothing.
#pragma once

#include <functional>

#include "platform/ads.h"
#include "platform/entity.h"

namespace salvo {

class Engine;

// Opens the dialog in the engine's persistent scene (replacing one already open) and returns its
// root, "ClearDataDialog", written with `texts`. `onCleared` runs after the store is emptied, before
// the restart.
Entity& ShowClearDataDialog(Engine& engine, const ClearDataTexts& texts,
                            std::function<void()> onCleared = {});

// Deletes every value of the engine's preference store in one change.
void ClearAllPreferences(Engine& engine);

}  // namespace salvo
