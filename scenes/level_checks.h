// The checks of a level file that look at its lists as a whole: things of one kind standing
// apart, gates clear of one another, deadly gates that can be seen in time and a road that does not
// fold onto itself. Each looks at what stands near each thing along the road, found through the
// list in order along it, so a level twice as long costs about twice as much to check.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/path.h"
#include "scenes/level_data.h"
#include "scenes/level_reader.h"

namespace salvo::level_file {

// Every two places of `list` stand at least `minApart` apart (along and across the road together).
void CheckApart(const Reader& r, const std::string& list, const std::vector<TrackPlace>& places,
                float minApart);

// The gates of a list read so far, by their place along the road: a new gate is checked against
// the few that stand near it, not against every gate before it.
class GatesRead {
  public:
    // Fails at `path` when the gate at `place` stands within `along` of a gate read before it along
    // the road and `across` across it at once (naming the first such gate of `list`); else
    // counts it in.
    void Add(const Reader& r, const std::string& path, const std::string& list, const TrackPlace& place,
             float along, float across);

  private:
    std::multimap<float, size_t> _byAt;
    std::vector<TrackPlace> _places;
};

// Gates of a row share the road. A gate without a width of its own is no wider than its distance
// to the nearest one beside it (closer than half a unit along the road), less a sliver of air, and
// never narrower than 1.2; gates of a row must not overlap.
void NarrowGatesOfARow(const Reader& r, std::vector<LevelGate>& gates);

// A deadly gate is a fair trap only if the player sees it coming: within the distance the army
// runs in kDeadlyGateSightSeconds before it, no crate and no tower stands across its lane, and the
// crates do not wear the red the gate shows.
void CheckDeadlyGatesReadable(const Reader& r, const LevelData& level);

// A road that comes back within its own width of itself folds onto itself: the army would cut
// across to a later part of it. Parts closer than two widths along the road are neighbours on the
// same stretch (a bend), not a fold.
void CheckTrackKeepsApart(const Reader& r, const SplinePath& path, float width);

}  // namespace salvo::level_file
