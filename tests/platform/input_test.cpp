// Input snapshots: presses and releases, the pointer axes, touches and the primary pointer.
#include "platform/input.h"

#include <gtest/gtest.h>

#include <vector>

namespace salvo {
namespace {

// Feeds pointer, touch and back events into an Input and calls Snapshot to close each simulated
// frame. The queries are then read for that frame, and a further Snapshot without events shows
// what lasts and what is cleared. The three answers for button 0 are gathered into one Pointer
// value, so a test compares press, hold and release together and a failure prints all three.
struct Pointer {
    bool down, held, up;
    bool operator==(const Pointer&) const = default;
};
Pointer Read(const Input& input) {
    return {input.GetMouseButtonDown(0), input.GetMouseButton(0), input.GetMouseButtonUp(0)};
}
// GoogleTest finds this through argument-dependent lookup, so it has to stay in Pointer's
// namespace; without it a failure would print the value's raw bytes.
std::ostream& operator<<(std::ostream& out, const Pointer& p) {
    return out << "{down " << p.down << ", held " << p.held << ", up " << p.up << "}";
}

TEST(Input, PressesAndReleasesAreSeenOnTheirFrameOnly) {
    Input input;
    input.PointerDown({10, 10});
    input.PointerUp({10, 10});
    input.Snapshot();
    // Held describes the state after the frame's last event, so it is false although the button
    // was pressed during the frame.
    EXPECT_EQ(Read(input), (Pointer{true, false, true}))
        << "a tap within one frame is both a press and a release";
    input.Snapshot();
    EXPECT_EQ(Read(input), (Pointer{false, false, false}));

    input.PointerDown({10, 10});
    input.Snapshot();
    EXPECT_EQ(Read(input), (Pointer{true, true, false}));
    input.Snapshot();
    EXPECT_EQ(Read(input), (Pointer{false, true, false}));
    input.PointerUp({30, 10});
    input.Snapshot();
    EXPECT_EQ(Read(input), (Pointer{false, false, true}));
    // The release carries a position of its own, and the pointer ends up there without a separate
    // move.
    EXPECT_EQ(input.MousePosition(), glm::vec2(30, 10));
    EXPECT_FALSE(input.GetMouseButtonDown(1)) << "only the primary button exists";
}

TEST(Input, AxesArePointerMovementInUnitsOf36Pixels) {
    Input input;
    // Sets the starting point, so the first case measures its movement from (100, 100).
    input.PointerMove({100, 100});
    input.Snapshot();
    struct Case {
        std::vector<glm::vec2> moves;  // within one frame
        float x, y;
    };
    // The cases run in order on one Input, each starting where the last one ended. The first gives
    // (172 - 100) / 36 = 2. The third goes from 172 to 190 and back to 154, a net -18, so -0.5.
    const Case cases[] = {
        {{{172, 136}}, 2.0f, 1.0f},
        {{}, 0.0f, 0.0f},
        {{{190, 136}, {154, 100}}, -0.5f, -1.0f},  // moves within a frame add up
        {{{154, 100}}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        for (glm::vec2 p : c.moves) input.PointerMove(p);
        input.Snapshot();
        EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), c.x);
        EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), c.y);
    }
    // An axis name other than the two pointer axes reads as zero here.
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
}

TEST(Input, APressLandingElsewhereIsNotMovement) {
    struct Case {
        const char* what;
        bool touch;
    };
    for (Case c : {Case{"pointer", false}, Case{"finger", true}}) {
        SCOPED_TRACE(c.what);
        Input input;
        input.PointerMove({100, 100});
        input.Snapshot();
        // A finger lands far from where the last one lifted: the thumb did not slide there.
        if (c.touch)
            input.TouchDown(1, {640, 400});
        else
            input.PointerDown({640, 400});
        input.Snapshot();
        // The position jumps to the press while both axes stay at zero. Counted as movement, the
        // jump would give 540 / 36 = 15 on x.
        EXPECT_EQ(input.MousePosition(), glm::vec2(640, 400));
        EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
        EXPECT_EQ(input.GetAxis("Mouse Y"), 0.0f);
        if (c.touch)
            input.TouchMove(1, {676, 400});
        else
            input.PointerMove({676, 400});
        input.Snapshot();
        // Movement is measured from where the press landed: 676 - 640 = 36 pixels, one unit.
        EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 1.0f);
    }
}

TEST(Input, TouchPhasesFollowTheFingerAcrossFrames) {
    struct Step {
        std::vector<InputEvent> events;
        int count;
        TouchPhase phase;
        glm::vec2 position, delta;
    };
    using K = InputEvent::Kind;
    // One finger's story, told in order on a single Input. The delta runs from the position at the
    // previous snapshot to the latest one: two moves from (10, 10) that end at (20, 30) give (10,
    // 20). A lifted finger stays listed for one frame as Ended and is gone in the next.
    const Step steps[] = {
        {{{K::TouchDown, {10, 10}, 4}}, 1, TouchPhase::Began, {10, 10}, {0, 0}},
        {{}, 1, TouchPhase::Stationary, {10, 10}, {0, 0}},
        {{{K::TouchMove, {15, 10}, 4}, {K::TouchMove, {20, 30}, 4}},
         1,
         TouchPhase::Moved,
         {20, 30},
         {10, 20}},
        {{}, 1, TouchPhase::Stationary, {20, 30}, {0, 0}},
        {{{K::TouchUp, {25, 30}, 4}}, 1, TouchPhase::Ended, {25, 30}, {5, 0}},
        {{}, 0, TouchPhase::Ended, {}, {}},
        // Down and moved within one frame is still a beginning.
        {{{K::TouchDown, {50, 50}, 4}, {K::TouchMove, {60, 50}, 4}}, 1, TouchPhase::Began, {60, 50}, {10, 0}},
    };
    Input input;
    int frame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(++frame);
        for (const InputEvent& e : s.events) input.Push(e);
        input.Snapshot();
        // Stops the test on a wrong count, so GetTouch(0) is not reached when no touch is there.
        ASSERT_EQ(input.TouchCount(), s.count);
        // With no touch left there is nothing to compare, and the other columns of that row are
        // not read.
        if (s.count == 0) continue;
        const Touch& t = input.GetTouch(0);
        EXPECT_EQ(t.fingerId, 4);
        EXPECT_EQ(t.phase, s.phase);
        EXPECT_EQ(t.position, s.position);
        EXPECT_EQ(t.deltaPosition, s.delta);
    }
}

TEST(Input, TheFirstFingerDrivesThePrimaryPointer) {
    Input input;
    input.TouchDown(3, {100, 100});
    input.Snapshot();
    EXPECT_EQ(Read(input), (Pointer{true, true, false}));
    // Lands and moves while finger 3 is down: it is counted as a touch but leaves the pointer's
    // position, axes and button alone.
    input.TouchDown(5, {900, 900});
    input.TouchMove(5, {950, 900});
    input.Snapshot();
    EXPECT_EQ(Read(input), (Pointer{false, true, false})) << "a second finger pressed again";
    EXPECT_EQ(input.MousePosition(), glm::vec2(100, 100));
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(input.TouchCount(), 2);
    // The primary finger moves 36 pixels, one unit, in the same frame in which the other one
    // lifts.
    input.TouchMove(3, {136, 100});
    input.TouchUp(5, {950, 900});
    input.Snapshot();
    EXPECT_EQ(Read(input), (Pointer{false, true, false})) << "the second finger's lift released the pointer";
    EXPECT_EQ(input.MousePosition(), glm::vec2(136, 100));
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 1.0f);
    input.TouchUp(3, {136, 100});
    input.Snapshot();
    EXPECT_EQ(Read(input), (Pointer{false, false, true}));
}

TEST(Input, AFingerLeftDownWhenThePrimaryLiftsDoesNotTakeOver) {
    Input input;
    input.TouchDown(1, {100, 100});
    input.TouchDown(2, {800, 800});
    input.Snapshot();
    input.TouchUp(1, {100, 100});
    input.Snapshot();
    EXPECT_EQ(Read(input), (Pointer{false, false, true}));
    // Would read as 72 / 36 = 2 units if the leftover finger had taken over the pointer.
    input.TouchMove(2, {872, 800});
    input.Snapshot();
    EXPECT_EQ(Read(input), (Pointer{false, false, false}));
    EXPECT_EQ(input.MousePosition(), glm::vec2(100, 100));
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f) << "the leftover finger moved the released pointer";
    input.TouchUp(2, {872, 800});
    input.Snapshot();
    EXPECT_EQ(Read(input), (Pointer{false, false, false})) << "a release without a press";
    // With every finger up, the next one to land is the primary.
    input.TouchDown(7, {300, 300});
    input.Snapshot();
    EXPECT_EQ(Read(input), (Pointer{true, true, false}));
    EXPECT_EQ(input.MousePosition(), glm::vec2(300, 300));
}

TEST(Input, BackIsSeenForOneFrame) {
    Input input;
    input.Back();
    input.Snapshot();
    EXPECT_TRUE(input.BackPressed());
    // No new event came in between, so this snapshot alone clears the press.
    input.Snapshot();
    EXPECT_FALSE(input.BackPressed());
}

}  // namespace
}  // namespace salvo
