// The menu's second set of links, each handed to the ad service with an empty argument list.
#pragma once

#include "platform/entity.h"

namespace salvo {

class APKManager : public Component {
  public:
    SALVO_KIND(APKManager, Component);
    void Privacy();
    void Service();
    void More();
    // The service asks the player to confirm before anything is deleted.
    void CleanPackage();
};

}  // namespace salvo
