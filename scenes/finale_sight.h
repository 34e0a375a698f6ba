// Whether a player can see what a shooting finale asks them to shoot. Every enemy and tank the
// finale counts must be in sight from the finale's camera as the finale opens: its aim point shows
// in the part of the screen the HUD leaves free, and nothing that a shot cannot bring down stands
// between the camera's eye and it (each drawn shape's box is tested against the line). One that
// walks or drives may be hidden at its start if it is then in sight for at least 2 s at a time along
// its path. A building part, which falls when shot, may be cover while a target walks, but a target
// that never leaves its cover is not in sight.
//
// Rows of props beside the road (the ones a file lays out with `every`) leave out every prop that
// would stand in the finale's view nearer than its farthest target, so the rows need no gap by hand;
// a prop placed on its own stands where the file puts it, and the rule names it when it hides a
// target. Gates, crates, towers and the gun's road are named the same way.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "finales/sight_lines.h"

namespace salvo {

struct LevelData;
struct LevelProp;

// The longest a walking target may stay out of sight is not limited; it must be in sight this long
// at a stretch somewhere along its path (or at its start).
inline constexpr float kFinaleSightSeconds = 2.0f;

// Something that hides the view, with what a level file calls it.
struct NamedSightBox {
    SightBox box;
    std::string what;  // "scenery.props[1] (a tower at 120 along the road, 9.5 to the side)"
};

// A target out of sight: its field and why.
struct SightFault {
    std::string field;
    std::string reason;
};

// Works out the finale's view at its start and how far in it the rows of props stay clear (the
// farthest any counted target comes while it shows there), and checks that every counted target is
// in sight. Throws LevelDataError naming the file, the target (its field and place) and what hides
// it. Sets `startView` and `clearTo` of the level's sniper entry. Does nothing without a finale.
void CheckFinaleSight(LevelData& level);
// The same, with every target that is out of sight, in the order the file lists them.
std::vector<SightFault> FinaleSightFaults(LevelData& level);

// The boxes round each drawn shape of a prop at `position`, turned by `rotation` (its heading
// included).
std::vector<SightBox> PropSightBoxes(const LevelProp& prop, int seed, glm::vec3 position, glm::quat rotation);

// The rows of props as the level builder lays them: it asks of each prop whether to leave it out
// (it would stand in the finale's view), and keeps the boxes of the ones it builds near the finale
// for the finale's FinaleSight. Without a finale nothing is left out or kept.
class PropsNearFinale {
  public:
    explicit PropsNearFinale(const LevelData& level);
    // True when the prop of a row at `position`, turned by `rotation`, is to be left out.
    bool LeaveOut(const LevelProp& prop, int seed, glm::vec3 position, glm::quat rotation);
    // The boxes of the props built within reach of the finale's camera.
    std::vector<SightBox> kept;

  private:
    const LevelData& _level;
};

// What stands for good near the finale and hides what is behind it: the props placed on their own,
// the gates, crates, towers, the finish arch, the bullet rack, the commando's cover and the gun's
// gates, pillars and end wall, each within `reach` of the finale's camera. Building parts, which
// fall when shot, and rows of props are not among them.
std::vector<NamedSightBox> FixedSightBoxes(const LevelData& level, float reach);

}  // namespace salvo
