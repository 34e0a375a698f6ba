/*
 * Builds the army, the road and the things along it out of plain entities, meshes and triggers.
 * RegisterArmyTemplates ties the spawnable pieces to their builders, while BuildTrack,
 * BuildTrackContent and BuildArmy lay out a level directly, taking their positions from the same
 * spline path. Most builders work in their own frame, with y 0 at the road's surface, and the
 * caller places the result afterwards. The sight boxes repeat the sizes of the gate, the arch and
 * the ground, so each has to change together with the builder it describes.
 */
#include "scenes/army_templates.h"

#include <cmath>
#include <string>

#include "army/bullet_interactions.h"
#include "army/bullet_snake_movement.h"
#include "army/bullets_controller.h"
#include "army/bullets_row.h"
#include "army/finish_arch.h"
#include "army/gate_element.h"
#include "army/loose_bullet.h"
#include "core/texts.h"
#include "platform/loop.h"
#include "platform/maths.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "scenes/ui_builders.h"
#include "scenes/world_builders.h"

namespace salvo {

namespace {

constexpr glm::vec4 kLaneMark{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kPost{0.97f, 0.97f, 1.0f, 1.0f};
constexpr glm::vec4 kBill{0.30f, 0.74f, 0.38f, 1.0f};
constexpr glm::vec4 kCoin{1.0f, 0.80f, 0.20f, 1.0f};

using world::AddMesh;
using world::AddWorldLabel;

// A gentle bob, so pickups catch the eye.
void AddBob(Entity& e, float height, float seconds) {
    auto& bob = e.AddComponent<TweenAnimation>();
    bob.kind = TweenAnimation::Kind::LocalMove;
    // The end point is measured from where the entity stands now, so it must be placed before this
    // call. A visual at y 0.45 with a height of 0.18 swings between 0.45 and 0.63.
    bob.to = e.LocalPosition() + glm::vec3(0.0f, height, 0.0f);
    bob.duration = seconds;
    bob.ease = Ease::InOutSine;
    bob.loops = -1;
    bob.loopType = LoopType::Yoyo;
}

// Size and centre are in the entity's own frame. Callers give a centre at half the height, so the
// box stands on the road: 3.0 high with its centre at 1.5 spans 0 to 3.
BoxCollider& AddTrigger(Entity& e, glm::vec3 size, glm::vec3 center) {
    auto& c = e.AddComponent<BoxCollider>();
    c.isTrigger = true;
    c.size = size;
    c.center = center;
    return c;
}

}  // namespace

void RegisterArmyTemplates(Engine& engine, const LevelRowTemplate& row) {
    Templates& templates = engine.GetTemplates();
    // The row settings are captured by value, because the builder runs at each later spawn, when
    // the caller's row may be gone.
    templates.Register(kBulletRowTemplate, [row](Scene& s) -> Entity& { return BuildBulletRow(s, row); });
    templates.Register(kLooseBulletTemplate, [](Scene& s) -> Entity& { return BuildLooseBullet(s); });
    templates.Register(kMoneyUiBundleTemplate, [](Scene& s) -> Entity& { return BuildMoneyUiBundle(s); });
}

Entity& BuildRound(Scene& scene, Entity* parent, const std::string& name, float height) {
    Entity& round = scene.CreateEntity(name, parent);
    // The case and rim are raised by half their own height, which puts the round's foot at y 0. At
    // the default height of 0.62 the case is about 0.22 wide and 0.38 high.
    float d = height * 0.36f;
    float caseHeight = height * 0.62f;
    // The rim stands a twentieth of the case's width out: on a round under 16 pixels wide, under
    // half a pixel, and not drawn.
    AddMesh(round, MeshKind::Cylinder, kBrassRim, {d * 1.1f, height * 0.07f, d * 1.1f},
            {0, height * 0.035f, 0}, 0.6f)
        .minPixels = 16.0f;
    AddMesh(round, MeshKind::Cylinder, kBrass, {d, caseHeight, d}, {0, caseHeight * 0.5f, 0}, 0.8f);
    // The tip's lower half lies inside the case: only its dome is drawn.
    AddMesh(round, MeshKind::Dome, kCopper, {d * 0.98f, height * 0.62f, d * 0.98f}, {0, caseHeight, 0}, 0.7f);
    return round;
}

Entity& BuildBulletRow(Scene& scene, const LevelRowTemplate& row) {
    Entity& e = scene.CreateEntity(kBulletRowTemplate);
    auto& rowComponent = e.AddComponent<BulletsRow>();
    for (int i = 0; i < row.bullets; ++i) {
        // Centre first, then right and left in turn, so the row widens evenly about its middle.
        int step = (i + 1) / 2;
        // For i = 0, 1, 2, 3, 4 the step is 0, 1, 1, 2, 2, so with a spacing of 0.3 the rounds
        // stand at 0, 0.3, -0.3, 0.6 and -0.6. The index in childBullets therefore also tells how
        // far out a round is.
        float x = (i % 2 == 1 ? 1.0f : -1.0f) * static_cast<float>(step) * row.spacing;
        Entity& round = BuildRound(scene, &e, "Round " + std::to_string(i));
        round.SetLocalPosition({x, 0.0f, 0.0f});
        // Rounds past the shown count are still built and listed, only switched off, so the row
        // can widen without creating entities.
        if (i >= row.shown) round.SetActive(false);
        rowComponent.childBullets.push_back(round.Handle());
    }
    auto& follower = e.AddComponent<Follower>();
    follower.followSpeed = row.followSpeed;
    follower.stoppingDist = row.stoppingDist;
    follower.faceTarget = true;
    return e;
}

Entity& BuildLooseBullet(Scene& scene) {
    Entity& e = scene.CreateEntity(kLooseBulletTemplate);
    BuildRound(scene, &e, "Round");
    e.AddComponent<LooseBullet>();
    return e;
}

Entity& BuildMoneyUiBundle(Scene& scene) {
    Entity& root = scene.CreateEntity(kMoneyUiBundleTemplate);
    Layout(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    for (int i = 0; i < 12; ++i) {
        float angle = static_cast<float>(i) * 2.399963f;  // golden angle: an even scatter
        // Each coin lies 9 further out than the one before: 18 for the first, 117 for the twelfth.
        // Together with the constant turn this spreads them in a spiral, not a ring.
        float radius = 18.0f + 9.0f * static_cast<float>(i);
        Entity& coin = ui::Box(scene, root, "Coin " + std::to_string(i), {0.5f, 0.5f},
                               {Cos(angle) * radius, Sin(angle) * radius}, {64, 64});
        // Neither circle takes part in raycasts, so flying coins do not swallow taps meant for
        // controls below them.
        ui::AddImage(coin, kCoin, Image::Shape::Circle).raycastTarget = false;
        Entity& inner = ui::Box(scene, coin, "Inner", {0.5f, 0.5f}, {0, 0}, {40, 40});
        ui::AddImage(inner, {1.0f, 0.9f, 0.45f, 1.0f}, Image::Shape::Circle).raycastTarget = false;
    }
    return root;
}

// The place's distance picks the frame on the path, and its x shifts the point along that frame's
// side vector. The rotation is that of the middle line, so things at different x but the same
// distance face the same way.
TrackPose PoseAt(const SplinePath& path, const TrackPlace& place) {
    PathFrame frame = path.FrameAt(place.at);
    return {frame.position + frame.side * place.x, frame.Rotation()};
}

Entity& BuildGate(Scene& scene, const LevelGate& gate, float width) {
    Entity& e = scene.CreateEntity(gate.type == GateType::长度 ? "Length Gate" : "Width Gate");
    auto& element = e.AddComponent<GateElement>();
    element.gateType = gate.type;
    element.value = gate.value;
    // The trigger stops 0.05 short of the gate's width on either side, so two gates standing edge
    // to edge leave a gap of 0.1 between their triggers.
    AddTrigger(e, {width - 0.1f, 3.0f, 0.4f}, {0.0f, 1.5f, 0.0f});

    Entity& panel = scene.CreateEntity("Panel", &e);
    // Every gate starts with the element's blue, whatever its value. The element is handed this
    // renderer, and the two labels below, as plain pointers, so they must live as long as it does.
    MeshRenderer& glass =
        AddMesh(panel, MeshKind::Box, element.blue, {width - 0.2f, 2.5f, 0.05f}, {0, 1.25f, 0}, 0.5f);
    element.visual = &glass;
    Entity& frame = scene.CreateEntity("Frame", &e);
    // The posts are moved in by half their thickness so they end flush with the gate's width: at a
    // width of 3 they are centred at 1.43 to either side and reach 1.5.
    for (float side : {-1.0f, 1.0f})
        AddMesh(frame, MeshKind::Cylinder, kPost, {0.14f, 2.7f, 0.14f},
                {side * (width * 0.5f - 0.07f), 1.35f, 0}, 0.3f);
    AddMesh(frame, MeshKind::Box, kPost, {width, 0.14f, 0.14f}, {0, 2.7f, 0}, 0.3f);

    // The labels get a box as wide as the gate: a width of 3 gives 300 pixels.
    float box = width * 100.0f;  // reference pixels at 0.01 units each
    Entity& type = scene.CreateEntity("Type", &e);
    // The panel's front face is at z -0.025, so -0.08 keeps the text clear of the glass.
    type.SetLocalPosition({0.0f, 2.05f, -0.08f});
    element.gateTypeText = &AddWorldLabel(type, GateTypeName(gate.type), 62.0f, {box, 80.0f});
    Entity& value = scene.CreateEntity("Value", &e);
    value.SetLocalPosition({0.0f, 1.1f, -0.08f});
    element.valueText = &AddWorldLabel(value, GateValueText(gate.value), 130.0f, {box, 150.0f});
    return e;
}

// Given as centre, rotation and half sizes. The height runs from 0 to 2.77 and the depth from
// -0.09 to 0.08, which takes in the labels at -0.08 and the beam's faces at 0.07 to either side.
SightBox GateSightBox(float width) {
    // The beam's top at 2.77; the labels lie 0.08 in front of the panel.
    return {{0.0f, 1.385f, -0.005f}, {1.0f, 0.0f, 0.0f, 0.0f}, {width * 0.5f, 1.385f, 0.085f}};
}

Entity& BuildDollar(Scene& scene) {
    Entity& e = scene.CreateEntity("Dollar");
    e.SetTag("Dollar");
    AddTrigger(e, {1.0f, 1.4f, 1.0f}, {0.0f, 0.7f, 0.0f});
    // Mesh and bob go on a child, so the trigger on the root stays still while the money moves.
    Entity& visual = scene.CreateEntity("Visual", &e);
    visual.SetLocalPosition({0.0f, 0.45f, 0.0f});
    // Bills 0.05 thick at steps of 0.06 leave thin gaps, so the stack reads as separate notes.
    for (int i = 0; i < 3; ++i)
        AddMesh(visual, MeshKind::Box, kBill, {0.72f, 0.05f, 0.36f}, {0, static_cast<float>(i) * 0.06f, 0},
                0.2f);
    Entity& coin = scene.CreateEntity("Coin", &visual);
    coin.SetLocalPosition({0.0f, 0.42f, 0.0f});
    // A cylinder's axis points up; the quarter turn stands the coin on its edge with its round
    // face along the road.
    coin.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    AddMesh(coin, MeshKind::Cylinder, kCoin, {0.42f, 0.07f, 0.42f}, glm::vec3(0.0f), 0.9f);
    AddBob(visual, 0.18f, 0.7f);
    return e;
}

Entity& BuildBulletPickup(Scene& scene) {
    Entity& e = scene.CreateEntity("Bullet Pickup");
    e.SetTag("BulletCollectible");
    AddTrigger(e, {0.9f, 1.4f, 0.9f}, {0.0f, 0.7f, 0.0f});
    // The glow hangs on the root, not on the bobbing visual, so it stays on the road. The quarter
    // turn lays the disc flat, which works because billboarding is off, and the 0.02 lift keeps it
    // from flickering against the surface.
    Entity& glow = scene.CreateEntity("Glow", &e);
    glow.SetLocalPosition({0.0f, 0.02f, 0.0f});
    glow.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    auto& disc = glow.AddComponent<SpriteRenderer>();
    disc.billboard = false;
    disc.shape = SpriteRenderer::Shape::Circle;
    disc.size = {1.0f, 1.0f};
    disc.color = {1.0f, 0.85f, 0.35f, 0.45f};
    Entity& visual = scene.CreateEntity("Visual", &e);
    visual.SetLocalPosition({0.0f, 0.15f, 0.0f});
    BuildRound(scene, &visual, "Round", 0.95f);
    AddBob(visual, 0.2f, 0.6f);
    return e;
}

Entity& BuildDecoration(Scene& scene, const std::string& kind) {
    Entity& e = scene.CreateEntity(kind);
    // Any kind other than "Hump" becomes the round ball, unknown names included. Both meshes are
    // centred on the entity's origin, so when it is placed on the road their lower half is sunk: a
    // hump 0.36 high shows 0.18 of it.
    bool hump = kind == "Hump";
    auto& collider = e.AddComponent<SphereCollider>();
    collider.isTrigger = true;
    collider.radius = 0.6f;
    if (hump)
        AddMesh(e, MeshKind::Sphere, {0.98f, 0.62f, 0.30f, 1.0f}, {1.4f, 0.36f, 1.4f}, glm::vec3(0.0f), 0.3f);
    else
        AddMesh(e, MeshKind::Sphere, {0.55f, 0.45f, 0.95f, 1.0f}, {0.9f, 0.9f, 0.9f}, glm::vec3(0.0f), 0.4f);
    return e;
}

Entity& BuildFinishLine(Scene& scene, float width) {
    Entity& e = scene.CreateEntity("Finish Line");
    e.SetTag("Finish");
    AddTrigger(e, {width, 3.0f, 0.6f}, {0.0f, 1.5f, 0.0f});
    Entity& flag = scene.CreateEntity("Checks", &e);
    const int across = 14;
    float cell = width / across;
    // Adding row and column makes neighbouring tiles differ in colour both ways. On a road 7 wide
    // a tile is 0.5, the centres run from -3.25 to 3.25, and the two rows lie 0.25 before and
    // behind the line.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < across; ++i)
            AddMesh(flag, MeshKind::Box, (i + row) % 2 ? glm::vec4(0.12f, 0.12f, 0.14f, 1.0f) : kLaneMark,
                    {cell, 0.02f, cell},
                    {-width * 0.5f + cell * (static_cast<float>(i) + 0.5f), 0.01f,
                     (static_cast<float>(row) - 0.5f) * cell});
    Entity& arch = scene.CreateEntity("Arch", &e);
    // The posts stand outside the road: centred 0.2 past its edge and 0.125 in radius, they leave
    // 0.075 clear beside it.
    for (float side : {-1.0f, 1.0f})
        AddMesh(arch, MeshKind::Cylinder, kPost, {0.25f, 3.6f, 0.25f},
                {side * (width * 0.5f + 0.2f), 1.8f, 0}, 0.3f);
    AddMesh(arch, MeshKind::Box, {0.95f, 0.3f, 0.28f, 1.0f}, {width + 0.8f, 0.8f, 0.2f}, {0, 3.6f, 0}, 0.2f);
    Entity& banner = scene.CreateEntity("Banner", &arch);
    // The beam's front face is at z -0.1, so the text lies 0.02 in front of it.
    banner.SetLocalPosition({0.0f, 3.6f, -0.12f});
    AddWorldLabel(banner, texts::kFinish, 70.0f, {width * 100.0f, 80.0f});
    // The camera rides on through the arch behind the gun: it fades as the camera comes close.
    arch.AddComponent<FinishArch>();
    return e;
}

SightBox GroundSightBox(const SplinePath& path) {
    // A thin slab just under the grass: what stands on it shows, what stands lower is buried.
    glm::vec3 middle = path.PointAt(path.Length() * 0.5f);
    // Centre and half height put the slab's top exactly at the ground height: -0.2 plus 0.05 is
    // -0.15. The middle point and size are those BuildTrack gives the ground plane.
    return {{middle.x, kGroundHeight - 0.05f, middle.z},
            {1.0f, 0.0f, 0.0f, 0.0f},
            {kGroundSize * 0.5f, 0.05f, kGroundSize * 0.5f}};
}

std::vector<SightBox> FinishArchSightBoxes(float width) {
    // glm's quaternion constructor takes w first, so this is the identity: the boxes are aligned
    // with the arch's own axes.
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    std::vector<SightBox> boxes;
    for (float side : {-1.0f, 1.0f})
        boxes.push_back({{side * (width * 0.5f + 0.2f), 1.8f, 0.0f}, none, {0.125f, 1.8f, 0.125f}});
    // The banner and its label, 0.12 in front of it.
    boxes.push_back({{0.0f, 3.6f, -0.02f}, none, {width * 0.5f + 0.4f, 0.4f, 0.12f}});
    return boxes;
}

Entity& BuildTrack(Scene& scene, const SplinePath& path, float width, float length,
                   const LevelScenery& scenery) {
    Entity& track = scene.CreateEntity("Track");
    Entity& ground = scene.CreateEntity("Ground", &track);
    // The ground is centred on the middle of the whole path, whereas the road is laid from the
    // path's start for the given length.
    glm::vec3 middle = path.PointAt(path.Length() * 0.5f);
    ground.SetLocalPosition({middle.x, kGroundHeight, middle.z});
    AddMesh(ground, MeshKind::Plane, scenery.grass, {kGroundSize, 1.0f, kGroundSize});
    // The middle line takes the road's lighter or darker side, so it shows on a dark road too.
    glm::vec3 road(scenery.road);
    // The weights turn the road's colour into a perceived brightness. A grey of 0.6 passes 0.55
    // and gets the white line, a grey of 0.4 gets the yellow one.
    glm::vec4 mark = glm::dot(road, glm::vec3(0.3f, 0.59f, 0.11f)) > 0.55f
                         ? kLaneMark
                         : glm::vec4(0.95f, 0.85f, 0.35f, 1.0f);
    const float verge = 1.2f;

    // The road is laid in straight pieces: 2.5 long on bends, and up to 20 where the road runs
    // straight (its heading turns less than a degree along the piece), so a straight stretch is a
    // few boxes, not one every 2.5. Each piece is a little longer than its stretch so the pieces
    // close up on bends.
    constexpr float kStep = 2.5f, kLongest = 20.0f;
    // The cosine of the allowed turn, so headings can be compared by dot product without computing
    // angles; this relies on tangents of unit length.
    const float straight = Cos(glm::radians(1.0f));
    int pieces = 0;
    for (float from = 0.0f; from < length; ++pieces) {
        const glm::vec3 heading = path.FrameAt(from).tangent;
        // The middle is tested as well as the far end, because on an S-bend the heading may swing
        // away and come back, and the end alone would pass as straight.
        auto turnsLittleTo = [&](float to) {
            return glm::dot(heading, path.FrameAt(to).tangent) >= straight &&
                   glm::dot(heading, path.FrameAt(0.5f * (from + to)).tangent) >= straight;
        };
        // The last piece may be shorter than a step. A straight road of 24 gives pieces of 20, 2.5
        // and 1.5: from 20 on, growing to 5 would run past the end.
        float len = std::min(kStep, length - from);
        while (len + kStep <= kLongest && from + len + kStep <= length && turnsLittleTo(from + len + kStep))
            len += kStep;
        // The piece takes its pose from the middle of its stretch, so on a bend its error is
        // shared between both ends. The index must not advance before this.
        PathFrame frame = path.FrameAt(from + 0.5f * len);
        Entity& piece = scene.CreateEntity("Road " + std::to_string(pieces), &track);
        piece.SetLocalPosition(frame.position);
        piece.SetLocalRotation(frame.Rotation());
        const float cover = len + 0.12f;
        // Centred half its thickness down, the slab has its top at y 0, the level on which
        // everything along the track stands.
        AddMesh(piece, MeshKind::Box, scenery.road, {width, 0.1f, cover}, {0, -0.05f, 0});
        for (float side : {-1.0f, 1.0f}) {
            // The edge strips lie inside the road's width with their outer side flush, and rise to
            // 0.05 above it. The verge starts at the road's edge with its top at -0.07, below the
            // road but above the grass at -0.15.
            AddMesh(piece, MeshKind::Box, scenery.edges, {0.22f, 0.14f, cover},
                    {side * (width * 0.5f - 0.11f), -0.02f, 0});
            AddMesh(piece, MeshKind::Box, scenery.verge, {verge, 0.06f, cover},
                    {side * (width * 0.5f + verge * 0.5f), -0.1f, 0});
        }
        from += len;
    }
    // The middle line's dashes, one every 5 along the road.
    for (int i = 0; (static_cast<float>(i) * 2.0f + 0.5f) * kStep < length; ++i) {
        PathFrame frame = path.FrameAt((static_cast<float>(i) * 2.0f + 0.5f) * kStep);
        Entity& dash = scene.CreateEntity("Dash " + std::to_string(i), &track);
        dash.SetLocalPosition(frame.position);
        dash.SetLocalRotation(frame.Rotation());
        // The dash's top comes to 0.01, just enough to show above the road.
        AddMesh(dash, MeshKind::Box, mark, {0.12f, 0.11f, kStep * 0.55f}, {0, -0.045f, 0});
    }
    return track;
}

Entity& BuildArmy(Scene& scene, const LevelArmy& army, std::shared_ptr<const SplinePath> path,
                  float startAt) {
    Entity& root = scene.CreateEntity("Army");
    auto& controller = root.AddComponent<BulletsController>();
    controller.w = army.w;
    controller.l = army.l;
    // The controller gets template names, not entities, so RegisterArmyTemplates has to have run
    // before it spawns by them.
    controller.bulletRowPrefab = kBulletRowTemplate;
    controller.bulletPrefab = kLooseBulletTemplate;
    auto& movement = root.AddComponent<BulletSnakeMovement>();
    movement.moveSpeed = army.moveSpeed;
    movement.xSpeed = army.xSpeed;
    movement.minX = army.minX;
    movement.maxX = army.maxX;

    // The head rides the track; the rows chase it, each the one before.
    Entity& head = scene.CreateEntity("Head", &root);
    auto& follower = head.AddComponent<PathFollower>();
    follower.path = path;
    follower.distance = startAt;
    // Called after path and distance are set, since the head's position follows from both.
    follower.Place();
    movement.movingNode = head;
    head.AddComponent<BulletInteractions>();
    auto& sensor = head.AddComponent<SphereCollider>();
    sensor.isTrigger = true;
    // Raised by 0.4 with a radius of 0.35, the sphere spans 0.05 to 0.75: clear of the road, yet
    // within the height of the gate and pickup triggers.
    sensor.radius = 0.35f;
    sensor.center = {0.0f, 0.4f, 0.0f};

    Entity& counter = scene.CreateEntity("Counter", &head);
    // Low over the front row, behind the head: the labels of the gate ahead stay clear of it until
    // the head touches the gate, which then goes.
    counter.SetLocalPosition({0.0f, 1.15f, -0.5f});
    Label& count = AddWorldLabel(counter, "0", 96.0f, {300.0f, 110.0f});
    count.color = {1.0f, 0.93f, 0.6f, 1.0f};
    controller.bulletsCounterText = &count;

    // The rows stand behind the head along the track, as far apart as they trail in play.
    float gap = army.moveSpeed / std::max(army.row.followSpeed, 0.1f);
    // Rows do not start closer than their stopping distance: with 0.6 the gap of 0.5 above becomes
    // 0.6.
    gap = std::max(gap, army.row.stoppingDist);
    for (int i = 0; i < army.l; ++i) {
        Entity& row = BuildBulletRow(scene, army.row);
        row.SetParent(&root, false);
        // Counting from i + 1 leaves the first row one gap behind the head: from 10 with a gap of
        // 0.5 the rows stand at 9.5, 9, 8.5. These poses are written as local ones, so the army's
        // root has to stay at the origin.
        PathFrame frame = path->FrameAt(startAt - gap * static_cast<float>(i + 1));
        row.SetLocalPosition(frame.position);
        row.SetLocalRotation(frame.Rotation());
    }
    return root;
}

void BuildTrackContent(Scene& scene, const LevelData& level, const SplinePath& path) {
    // Writes the track pose as a local one, which holds as long as the content entity stays at the
    // origin. Each thing is parented first and placed afterwards.
    auto place = [&](Entity& e, const TrackPlace& p) {
        TrackPose pose = PoseAt(path, p);
        e.SetLocalPosition(pose.position);
        e.SetLocalRotation(pose.rotation);
    };
    Entity& content = scene.CreateEntity("Track Content");
    // Gates of a pair share the road: each takes the half (or less) it stands in.
    for (const LevelGate& gate : level.gates) {
        Entity& e = BuildGate(scene, gate, gate.width);
        e.SetParent(&content, false);
        place(e, gate.place);
    }
    for (const TrackPlace& p : level.money) {
        Entity& e = BuildDollar(scene);
        e.SetParent(&content, false);
        place(e, p);
    }
    for (const TrackPlace& p : level.pickups) {
        Entity& e = BuildBulletPickup(scene);
        e.SetParent(&content, false);
        place(e, p);
    }
    for (const LevelDecoration& d : level.decorations) {
        Entity& e = BuildDecoration(scene, d.kind);
        e.SetParent(&content, false);
        place(e, d.place);
    }
    Entity& finish = BuildFinishLine(scene, level.track.width);
    finish.SetParent(&content, false);
    // The finish stands on the middle line, since its tiles and arch are built evenly about x 0.
    place(finish, {level.finishAt, 0.0f});
}

}  // namespace salvo
