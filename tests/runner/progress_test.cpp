// The track generator's layout and devil rhythm, and the saved progress.
#include <limits>

#include "runner/game_controller_w.h"
#include "runner_fixture.h"

#include <set>
#include <string>

namespace salvo::testing {
namespace {

// Templates named by their layout: a piece with no rows, a module of three rows, an empty module.
class GeneratorTest : public RunnerTest {
  protected:
    GeneratorTest() {
        Templates& t = engine.GetTemplates();
        t.Register("Start", [](Scene& s) -> Entity& { return s.CreateEntity("Start"); });
        t.Register("Devil", [](Scene& s) -> Entity& { return s.CreateEntity("Devil"); });
        t.Register("Three", [](Scene& s) -> Entity& {
            Entity& m = s.CreateEntity("Three");
            // The z of 99 is deliberately useless: the generator has to replace it with the
            // spacing. The x and y differ from zero so that a test can tell they were kept.
            for (int i = 0; i < 3; ++i) s.CreateEntity("Row", &m).SetLocalPosition({2.0f * i, 1.0f, 99.0f});
            return m;
        });
        t.Register("Empty", [](Scene& s) -> Entity& { return s.CreateEntity("Empty"); });
    }

    // Builds one track in a fresh scene; the pieces' z in spawn order, rows as "Row".
    std::vector<std::pair<std::string, float>> BuildTrack(const std::vector<std::string>& modules) {
        // Loading the scene clears the previous track, while the stored preferences carry on from
        // build to build. The devil's rhythm depends on that counter surviving.
        engine.LoadSceneNow(0);
        Build(0);
        {
            Engine::BuildScope scope(engine);
            // The generator's fields are filled in before the frame that lays out the track. With
            // distance 100 and increase 10, the start piece is at z 100 and the first module at
            // 110.
            auto& g = SceneNow().CreateEntity("Generator").AddComponent<GameController_w>();
            g.start_module = {"Start"};
            g.devil = {"Devil", {0.0f, 2.0f, 0.0f}};
            for (const std::string& m : modules) g.modules.push_back({m});
            g.distance = 100;
            g.increase = 10;
        }
        Frames(1);
        std::vector<std::pair<std::string, float>> pieces;
        // Build also makes entities that are no part of the track, so the roots are filtered by
        // name. Each module is followed by its rows, with z in world space.
        for (Entity* root : SceneNow().Roots()) {
            const std::string& n = root->Name();
            if (n != "Start" && n != "Devil" && n != "Three" && n != "Empty") continue;
            pieces.push_back({n, root->Position().z});
            for (Entity* row : root->Children()) pieces.push_back({"Row", row->Position().z});
        }
        return pieces;
    }
};

using Pieces = std::vector<std::pair<std::string, float>>;

TEST_F(GeneratorTest, LaysRowsOutOneSpacingApart) {
    Pieces p = BuildTrack({"Three"});
    Pieces expected = {{"Start", 100}};
    float z = 110;
    // A module stands at the z of its first row, and its length is its number of rows times the
    // spacing. The modules are thus at 110, 140, 170 and 200, with the last row at 220. The pool
    // holds one module, so all four are copies of it.
    for (int m = 0; m < 4; ++m) {
        expected.push_back({"Three", z});
        for (int r = 0; r < 3; ++r) expected.push_back({"Row", z}), z += 10;
    }
    EXPECT_EQ(p, expected);
    // Rows keep their own x and y.
    Entity* first = SceneNow().Find("Three/Row");
    EXPECT_FLOAT_EQ(first->Position().y, 1.0f);
}

TEST_F(GeneratorTest, AnEmptyModuleTakesNoLength) {
    Pieces p = BuildTrack({"Empty"});
    // With no rows, the position for the next piece does not advance, so all four stay at 110.
    EXPECT_EQ(p, (Pieces{{"Start", 100}, {"Empty", 110}, {"Empty", 110}, {"Empty", 110}, {"Empty", 110}}));
}

TEST_F(GeneratorTest, EveryFifthBuildHasTheDevilInPlaceOfTheFourthModule) {
    std::vector<int> modules, devils;
    for (int build = 1; build <= 6; ++build) {
        Pieces p = BuildTrack({"Empty"});
        int m = 0, d = 0;
        for (const auto& [name, z] : p) {
            m += name == "Empty";
            if (name == "Devil") {
                ++d;
                // The empty modules leave the next position at 110, so the devil stands 50 further
                // on, which is five spacings.
                EXPECT_FLOAT_EQ(z, 160.0f);
            }
        }
        modules.push_back(m);
        devils.push_back(d);
    }
    EXPECT_EQ(modules, (std::vector<int>{4, 4, 4, 4, 3, 4}));
    EXPECT_EQ(devils, (std::vector<int>{0, 0, 0, 0, 1, 0}));
    // The counter starts again at the devil's build, and the sixth build has brought it back to 1.
    EXPECT_EQ(Prefs().GetInt("devil"), 1);
}

// A track repeats no module while the pool holds one it has not used; a pool smaller than the
// track is used up first.
TEST_F(GeneratorTest, DrawsNoModuleTwiceWhileUnusedOnesRemain) {
    for (int i = 0; i < 5; ++i) {
        // All five share the name "Empty" so that BuildTrack recognises them, and the tag tells
        // them apart. The index is captured by value because the template is run long after this
        // loop has ended.
        engine.GetTemplates().Register("M" + std::to_string(i), [i](Scene& s) -> Entity& {
            Entity& e = s.CreateEntity("Empty");
            e.SetTag("M" + std::to_string(i));
            return e;
        });
    }
    // Repeated because a single track could avoid a repeat by luck. The number of different tags
    // is compared with the number of modules, not with four, since the devil takes the place of
    // one in the fifth build.
    for (int build = 0; build < 8; ++build) {
        SCOPED_TRACE(build);
        BuildTrack({"M0", "M1", "M2", "M3", "M4"});
        std::set<std::string> used;
        int count = 0;
        for (Entity* root : SceneNow().Roots())
            if (root->Name() == "Empty") used.insert(root->Tag()), ++count;
        EXPECT_EQ(static_cast<int>(used.size()), count) << "a module twice";
    }
    for (int build = 0; build < 4; ++build) {
        Pieces p = BuildTrack({"Three", "Empty"});
        int three = 0, empty = 0;
        for (const auto& [name, z] : p) three += name == "Three", empty += name == "Empty";
        // A track with the devil has three modules and cannot divide evenly between two, so it is
        // passed over. With four, the pool of two must be used up twice.
        if (three + empty == 4) {
            EXPECT_EQ(three, 2) << "both used twice, not one three times";
        }
    }
}

TEST_F(RunnerTest, AFreshInstallStartsAtLevelOneWithTheFirstSkin) {
    Build(0);
    Frames(1);
    // The whole store is compared, so a key added or dropped by the setup fails here too. The
    // level is stored from 0 and shown from 1.
    EXPECT_EQ(Prefs().All(), (std::map<std::string, int>{{"activSkin", 0},
                                                         {"coin", 0},
                                                         {"count", 1},
                                                         {"devil", 0},
                                                         {"firsttime_genaral", 0},
                                                         {"level_general", 0},
                                                         {"skin0", 1}}));
    EXPECT_EQ(ui->level_nbr_txt->Text(), "关卡 1");
    EXPECT_EQ(ui->txt_mmoney->Text(), "0");
}

TEST_F(RunnerTest, TheKeeperSurvivesLoadsAndALaterCopyRemovesItself) {
    Build(0);
    Frames(1);
    GameManager* first = GameManager::instance;
    first->setcoin(30);
    engine.LoadSceneNow(0);
    Build(0);
    // The second Build makes another keeper. It needs frames to notice the first and remove
    // itself, after which the instance and its 30 coins must be the original ones.
    Frames(2);
    EXPECT_EQ(GameManager::instance, first);
    EXPECT_EQ(engine.FindComponents<GameManager>().size(), 1u);
    EXPECT_EQ(first->getcoin(), 30);
    // Starting values are written only while the marker is missing: resetall brings them back.
    first->resetall();
    Frames(1);
    Build(0);
    Frames(1);
    EXPECT_EQ(first->getcoin(), 0);
}

TEST_F(RunnerTest, NextRaisesTheLevelOncePerLoad) {
    Build(0);
    Frames(1);
    // A second press before the next scene loads must not skip a level.
    ui->btn_next();
    ui->btn_next();
    EXPECT_EQ(GameManager::instance->getlevel(), 1);
}

TEST_F(RunnerTest, TheLevelStopsAtTheLargestNumberInsteadOfWrapping) {
    Build(0);
    Frames(1);
    GameManager::instance->setLevel(std::numeric_limits<int>::max());
    // The level text was already written in the first frame, so this is called by hand to write it
    // again. Showing the level plus one would overflow here, so the number shown must stop at the
    // largest int.
    ui->OnFirstFrame();
    EXPECT_EQ(ui->level_nbr_txt->Text(), "关卡 2147483647");
    ui->btn_next();
    EXPECT_EQ(GameManager::instance->getlevel(), std::numeric_limits<int>::max());
}

TEST_F(RunnerTest, AKilledEnemyPaysFiveAndAFlourish) {
    Build(0);
    // The flourish only needs a template that can be created, so the test pistol serves. Each kill
    // adds one child under `ingame` and five coins; the children are gone again after 2.1 seconds,
    // while the coins stay.
    ui->money_anim = kTestPistol;
    Frames(1);
    ui->instantiate_money_anim();
    ui->increase_money();
    ui->instantiate_money_anim();
    ui->increase_money();
    EXPECT_EQ(GameManager::instance->getcoin(), 10);
    EXPECT_EQ(ui->txt_mmoney->Text(), "10");
    EXPECT_EQ(ui->ingame->ChildCount(), 2);
    RunFor(2.1);
    EXPECT_EQ(ui->ingame->ChildCount(), 0);
}

}  // namespace
}  // namespace salvo::testing
