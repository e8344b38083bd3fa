// The enemy beyond the difficulty rows, in the real house: with his stealth row off he
// is the enemy he was frame for frame; with it on he searches where he lost the
// player and patrols on, hears steps by difficulty and movement, notices a door left
// open, and never turns faster than a person.
#include <gtest/gtest.h>

#include <cmath>

#include "StealthOffRun.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "game/core/Stealth.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerManager.h"
#include "game/props/Door.h"

using namespace grimhold::test;
using game::Enemy;

namespace {
constexpr gh::Vec3 kHouse{-58.5f, -10.2f, 18.5f};
gh::Vec3 H(float x, float y, float z) { return kHouse + gh::Vec3{x, y, z}; }

// The stored settings of a difficulty level, as the menu writes them.
std::string Difficulty(int level)
{
    struct Row {
        bool cameras, hear, walkSound;
        float speed, dark;
    };
    const Row rows[] = {{false, false, true, 1, 13}, {false, false, true, 0.5f, 13}, {false, true, true, 0.7f, 11},
                        {true, true, true, 1.1f, 9}, {true, true, false, 1.5f, 7}};
    const Row& r = rows[level];
    auto b = [](bool v) { return v ? "true" : "false"; };
    return gh::Str("<PlayerData><difficultyIndex>", level, "</difficultyIndex><disableEnemy>false</disableEnemy>",
                   "<cameraWillWork>", b(r.cameras), "</cameraWillWork><enemyCanHear>", b(r.hear),
                   "</enemyCanHear><enemyWalkSound>", b(r.walkSound), "</enemyWalkSound><enemySpeedModifier>", r.speed,
                   "</enemySpeedModifier><sceneDarkness>", r.dark, "</sceneDarkness></PlayerData>");
}

// The run as the enemy made it before searching, hearing and turning were his (difficulty 3).
const RunSample kSpecRun[] = {
    {-40.0098801f, 31.0015335f, 332.152863f},
    {-40.4480057f, 31.069519f, 278.886414f},
    {-40.8927231f, 31.1385269f, 278.820465f},
    {-41.3374405f, 31.2075348f, 278.820404f},
    {-41.7854881f, 31.2766056f, 277.55542f},
    {-43.6704903f, 31.3666992f, 272.249054f},
    {-46.139946f, 31.4302998f, 262.112305f},
    {-48.5251465f, 30.7898026f, 259.954834f},
    {-50.8453255f, 30.5637741f, 264.430695f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.2412224f, 30.5252075f, 264.43576f},
    {-51.3330879f, 30.2677689f, 200.571777f},
    {-51.4843216f, 29.8439369f, 199.638809f},
    {-51.7453537f, 29.4800205f, 217.553925f},
    {-51.9080505f, 29.2687378f, 217.596481f},
    {-51.9080505f, 29.2687378f, 217.596481f},
    {-51.9080505f, 29.2687378f, 217.596481f},
    {-51.9080505f, 29.2687378f, 217.596481f},
    {-51.9080505f, 29.2687378f, 217.596481f},
    {-51.9080505f, 29.2687378f, 217.596481f},
    {-51.9080505f, 29.2687378f, 217.596481f},
    {-51.9080505f, 29.2687378f, 217.596481f},
    {-51.9080505f, 29.2687378f, 217.596481f},
    {-51.9080505f, 29.2687378f, 217.596481f},
    {-51.7385674f, 29.338604f, 75.8428802f},
    {-51.3225746f, 29.5100937f, 67.6067734f},
    {-50.9065819f, 29.6815834f, 67.5965958f},
    {-50.4905891f, 29.8530731f, 67.5965881f},
    {-50.0745964f, 30.0245628f, 67.5966263f},
    {-49.6586037f, 30.1960526f, 67.5967026f},
    {-49.2426109f, 30.3675423f, 67.5969009f},
    {-48.8266144f, 30.539032f, 67.5994339f},
    {-48.4024658f, 30.4245491f, 109.076088f},
    {-47.9774323f, 30.2768955f, 109.154732f},
    {-47.7500114f, 29.1692619f, 174.158188f},
    {-47.7293091f, 26.7072029f, 185.724426f},
    {-48.1721535f, 24.3789024f, 258.099915f},
    {-49.6523781f, 24.2355747f, 242.393188f},
    {-51.7714806f, 22.9568214f, 238.895844f},
    {-53.890583f, 21.6780701f, 238.89151f},
    {-55.9925575f, 20.4096508f, 238.89151f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 238.891541f},
    {-56.6368408f, 20.0208645f, 328.164459f},
    {-56.6368408f, 20.0208645f, 12.9265556f},
    {-56.6368408f, 20.0208645f, 13.1151352f},
    {-56.6368408f, 20.0208645f, 13.1159315f},
    {-56.6368408f, 20.0208645f, 13.1159334f},
    {-56.6368408f, 20.0208645f, 13.1159334f},
    {-56.6368408f, 20.0208645f, 13.1159334f},
    {-56.6368408f, 20.0208645f, 13.1159334f},
    {-56.6368408f, 20.0208645f, 13.1159334f},
    {-56.6368408f, 20.0208645f, 13.1159334f},
    {-56.6368408f, 20.0208645f, 13.1159334f},
    {-56.6368408f, 20.0208645f, 13.1159334f},
    {-40.0549469f, 30.94417f, 260.051208f},
    {-40.370575f, 30.6234493f, 224.585571f},
    {-40.686203f, 30.3027287f, 224.541687f},
    {-41.0018311f, 29.982008f, 224.541641f},
    {-41.3174591f, 29.6612873f, 224.541687f},
    {-41.6330872f, 29.3405666f, 224.541733f},
    {-41.9487152f, 29.019846f, 224.541794f},
    {-42.2643433f, 28.6991253f, 224.541885f},
    {-42.5799713f, 28.3784046f, 224.54216f},
    {-42.8955994f, 28.0576839f, 224.543015f},
    {-43.1071167f, 27.6949501f, 183.238113f},
    {-43.101738f, 27.2449684f, 179.318146f},
    {-42.8873672f, 26.8847427f, 134.551392f},
    {-42.5201721f, 26.6281853f, 121.709839f},
    {-42.1369286f, 26.3922653f, 121.617523f},
    {-41.7537079f, 26.1563454f, 121.617386f},
    {-41.3704872f, 25.9204254f, 121.617386f},
    {-40.9872665f, 25.6845055f, 121.617302f},
    {-40.6454315f, 25.396286f, 134.904343f},
    {-40.3305054f, 25.0748806f, 136.738266f},
    {-40.0246048f, 24.744833f, 137.171906f},
    {-39.7187042f, 24.4147854f, 137.171967f},
    {-39.4128036f, 24.0847378f, 137.171143f},
    {-39.109169f, 23.7571545f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.0989723f, 23.7461548f, 137.17012f},
    {-39.1012383f, 23.7486f, 137.17012f},
    {-39.3969421f, 24.067646f, 317.40036f},
    {-39.7028427f, 24.3976936f, 317.179047f},
    {-40.0087433f, 24.7277622f, 317.18103f},
    {-40.3146324f, 25.0578671f, 317.183319f},
    {-40.6293869f, 25.3793945f, 315.015228f},
    {-40.967041f, 25.6729755f, 303.38623f},
    {-41.3504181f, 25.9086666f, 301.588959f},
    {-41.7337952f, 26.1443577f, 301.588287f},
    {-42.1171722f, 26.3800983f, 301.589142f},
    {-42.5005417f, 26.6158466f, 301.589508f},
    {-42.8697395f, 26.8697414f, 312.177002f},
    {-43.1145973f, 27.2173729f, 353.466705f},
    {-43.1042061f, 27.6672401f, 1.30896473f},
    {-43.0046883f, 28.0994377f, 20.7382679f},
    {-42.8427544f, 28.5192642f, 21.0944977f},
    {-42.6808205f, 28.9390907f, 21.0952721f},
    {-42.5188866f, 29.3589172f, 21.0957165f},
    {-42.3569527f, 29.7787437f, 21.0963192f},
    {-42.1950188f, 30.1985703f, 21.097187f},
    {-42.0330849f, 30.6183968f, 21.0985661f},
    {-41.8710976f, 31.0382233f, 21.0989761f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-41.8345032f, 31.1330738f, 21.0989513f},
    {-42.1765327f, 31.1992054f, 281.419067f},
    {-42.6183891f, 31.2846355f, 280.947083f},
    {-43.0602455f, 31.3700657f, 280.947113f},
    {-43.5021019f, 31.4555225f, 280.947449f},
    {-43.9439583f, 31.5409908f, 280.947449f},
    {-44.3858147f, 31.6264572f, 280.947449f},
    {-44.8276711f, 31.7119255f, 280.947449f},
    {-45.2695274f, 31.7973938f, 280.947449f},
    {-45.7113838f, 31.8828602f, 280.947388f},
    {-46.0671616f, 32.1384888f, 312.573181f},
    {-46.3953323f, 32.441555f, 312.723907f},
    {-46.406353f, 32.4517288f, 312.723907f},
};

struct Stealth : ::testing::Test {
    TestWorld w;
    Enemy* e = nullptr;
    gh::GameObject* player = nullptr;
    void Load(int level)
    {
        w.engine().prefs().SetString("NewDataKey", Difficulty(level));
        gh::Status s = w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/tests/HouseTestMode.json");
        ASSERT_TRUE(s.ok()) << s.error();
        w.Step();
        e = TheEnemy();
        player = w.Find("Player");
        ASSERT_TRUE(e && player);
    }
    void TearDown() override
    {
        for (gh::KeyCode k : {gh::KeyCode::W, gh::KeyCode::LeftShift, gh::KeyCode::LeftControl}) w.HoldKey(k, false);
    }
    void Stand(gh::Vec3 at, float yaw)
    {
        e->beInocent();
        e->agent->setEnabled(false);
        e->transform().setPosition(at);
        e->transform().setRotation(gh::Quat::Euler(0, yaw, 0));
        gh::Physics::SyncTransforms();
    }
    void PutPlayer(gh::Vec3 at, float yaw = 0)
    {
        player->transform().setPosition(at);
        player->transform().setRotation(gh::Quat::Euler(0, yaw, 0));
        gh::Physics::SyncTransforms();
    }
};
} // namespace

TEST_F(Stealth, WithTheStealthRowOffHeIsTheSameEnemyFrameForFrame)
{
    // Difficulty 3's values with the stored level 0: the stealth table's row of nothing, from the first frame.
    std::string record = Difficulty(3);
    record.replace(record.find("<difficultyIndex>3<"), 19, "<difficultyIndex>0<");
    std::vector<RunSample> run = SpecEnemyRun(w, record, [](Enemy& enemy) { EXPECT_FALSE(enemy.stealth.search || enemy.stealth.boundedTurn); });
    ASSERT_EQ(run.size(), std::size(kSpecRun));
    for (size_t i = 0; i < run.size(); ++i) {
        ASSERT_NEAR(run[i].x, kSpecRun[i].x, 1e-3f) << "sample " << i << " (" << i * 0.5f << " s)";
        ASSERT_NEAR(run[i].z, kSpecRun[i].z, 1e-3f) << "sample " << i;
        ASSERT_NEAR(gh::DeltaAngle(run[i].yaw, kSpecRun[i].yaw), 0, 0.05f) << "sample " << i;
    }
}

TEST(StealthTable, TheGentlestLevelHearsNothingAndEveryLevelUpIsKeener)
{
    EXPECT_FALSE(game::StealthForDifficulty(1).hearPlayer);
    EXPECT_FALSE(game::StealthForDifficulty(1).checkHiding);
    EXPECT_FALSE(game::StealthForDifficulty(0).search);
    EXPECT_FALSE(game::StealthForDifficulty(7).search);
    for (int level = 2; level < game::kStealthLevels; ++level) {
        game::StealthLevel lo = game::StealthForDifficulty(level - 1), hi = game::StealthForDifficulty(level);
        EXPECT_GE(hi.searchTime, lo.searchTime);
        EXPECT_GE(hi.runHearRadius, lo.runHearRadius);
        EXPECT_GE(hi.hidingCheckChance, lo.hidingCheckChance);
        EXPECT_GT(hi.runHearRadius, hi.walkHearRadius) << "running is heard farther than walking";
    }
}

TEST_F(Stealth, AChaseThatRunsOutEndsInASearchWhereHeLastSawThePlayerAndThenThePatrol)
{
    Load(3);
    // He sees the player down the corridor and gives chase; then the player is gone.
    Stand(H(11.5f, 0, 2.0f), 0);
    e->agent->setEnabled(true);
    PutPlayer(H(11.5f, 1.0f, 6.5f));
    for (int i = 0; i < 10 && e->enemyState.empty(); ++i) w.Step();
    ASSERT_EQ(e->enemyState, "Chase");
    gh::Vec3 seen = player->transform().position();
    PutPlayer(H(1.0f, 1.0f, 1.0f)); // the bedroom's far corner, out of his sight
    player->SetActive(false);       // and out of the way of the patrol that follows
    for (int i = 0; i < 60 * 10 && !e->searching(); ++i) w.Step();
    ASSERT_TRUE(e->searching()) << "the chase ended without a search";
    EXPECT_LT(gh::Distance(e->lastSeenPosition(), seen), 0.3f);
    // He gets to the spot, looks round there, and only then patrols on.
    float nearest = 1e9f;
    int walk = -1;
    for (int i = 0; i < 60 * 60 && walk < 0; ++i) {
        w.Step();
        gh::Vec3 p = e->transform().position(), s = seen;
        p.y = s.y = 0;
        if (e->searching()) nearest = std::min(nearest, gh::Distance(p, s));
        walk = w.log().indexOf("Enemy walks to waypoint", w.log().indexOf("Enemy searches from"));
    }
    EXPECT_LT(nearest, 1.3f) << "he never got to where he last saw the player";
    EXPECT_GE(w.log().indexOf("Enemy ends the search and patrols on"), 0);
    EXPECT_GE(walk, 0) << "the patrol never went on";
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Warning), 0);
}

TEST_F(Stealth, AnInspectionThatFindsNothingEndsInAShorterSearch)
{
    Load(2);
    player->SetActive(false);
    gh::GameObject* noise = w.Create("Noise");
    noise->transform().setPosition(H(6.0f, 0.5f, 12.0f));
    e->setInspectingTransform(noise);
    float searchStart = -1, searchEnd = -1;
    for (int i = 0; i < 60 * 40 && searchEnd < 0; ++i) {
        w.Step();
        if (searchStart < 0 && e->searching()) searchStart = gh::Time::time();
        if (searchStart >= 0 && !e->searching()) searchEnd = gh::Time::time();
    }
    ASSERT_GE(searchStart, 0);
    ASSERT_GE(searchEnd, 0);
    // Difficulty 2: half its 6-second look and no further place.
    EXPECT_NEAR(searchEnd - searchStart, game::StealthForDifficulty(2).searchTime * 0.5f, 0.3f);
    EXPECT_GE(w.log().indexOf("Enemy walks to waypoint", w.log().indexOf("Enemy ends the search")), 0);
}

struct HearCase {
    const char* name;
    int level;
    Enemy::Noise kind;
    float distance;   // from the enemy
    bool heard;
};
void PrintTo(const HearCase& c, std::ostream* os) { *os << c.name; }

class StealthHearing : public Stealth, public ::testing::WithParamInterface<HearCase> {};

TEST_P(StealthHearing, ANoiseIsHeardWithinItsRadiusWhereHeHears)
{
    const HearCase& c = GetParam();
    Load(c.level);
    player->SetActive(false);
    Stand(H(18.0f, 0, 4.6f), 0); // the living room, open floor all round
    e->agent->setEnabled(true);
    e->beInocent();
    w.Step();
    e->hearNoise(e->transform().position() + gh::Vec3(c.distance, 0.2f, 0), c.kind);
    w.Step();
    EXPECT_EQ(w.log().contains("Enemy hears"), c.heard);
    EXPECT_EQ(w.log().contains("Enemy inspects Inspection Vector"), c.heard);
}

game::StealthLevel R(int level) { return game::StealthForDifficulty(level); }

INSTANTIATE_TEST_SUITE_P(
    ByDifficulty, StealthHearing,
    ::testing::Values(HearCase{"RunAtItsRadius2", 2, Enemy::Noise::Run, R(2).runHearRadius - 0.05f, true},
                      HearCase{"RunPastItsRadius2", 2, Enemy::Noise::Run, R(2).runHearRadius + 0.1f, false},
                      HearCase{"WalkAtItsRadius2", 2, Enemy::Noise::Walk, R(2).walkHearRadius - 0.05f, true},
                      HearCase{"WalkPastItsRadius2", 2, Enemy::Noise::Walk, R(2).walkHearRadius + 0.1f, false},
                      HearCase{"RunAtItsRadius4", 4, Enemy::Noise::Run, R(4).runHearRadius - 0.05f, true},
                      HearCase{"WalkAtItsRadius4", 4, Enemy::Noise::Walk, R(4).walkHearRadius - 0.05f, true},
                      HearCase{"BangAtItsRadius3", 3, Enemy::Noise::Bang, R(3).bangHearRadius - 0.05f, true},
                      HearCase{"NothingAtLevel1", 1, Enemy::Noise::Run, 1.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
    const char* name;
    bool run, crouch;
    const char* heard; // the log's words, or empty for nothing heard
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class StealthSteps : public Stealth, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(StealthSteps, ThePlayersStepsAreHeardRunningAndWalkingButNeverCrouching)
{
    const MoveCase& c = GetParam();
    Load(4);
    // He stands in the living room's east end facing the wall; the player walks along the room
    // two units behind his back, well within every step radius of level 4.
    Stand(H(22.5f, 0, 4.6f), 90);
    PutPlayer(H(20.5f, 1.0f, 2.0f), 0);
    game::FirstPersonController* fpc = game::FirstPersonController::Instance.get();
    ASSERT_TRUE(fpc);
    fpc->m_canRun = c.run;
    w.HoldKey(gh::KeyCode::LeftShift, c.run);
    w.HoldKey(gh::KeyCode::LeftControl, c.crouch);
    w.HoldKey(gh::KeyCode::W);
    w.StepSeconds(2.5f);
    w.HoldKey(gh::KeyCode::W, false);
    if (*c.heard) EXPECT_TRUE(w.log().contains(std::string("Enemy hears ") + c.heard));
    else EXPECT_FALSE(w.log().contains("Enemy hears"));
}

INSTANTIATE_TEST_SUITE_P(Movement, StealthSteps,
                         ::testing::Values(MoveCase{"Running", true, false, "running steps"},
                                           MoveCase{"Walking", false, false, "footsteps"},
                                           MoveCase{"Crouching", false, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Stealth, ADoorHeSawShutThatStandsOpenMakesHimLook)
{
    Load(2);
    player->SetActive(false);
    // In the corridor facing the bedroom door, shut; someone opens it while he looks.
    Stand(H(11.5f, 0, 6.5f), 180);
    e->agent->setEnabled(true);
    e->beInocent();
    w.StepFrames(30);
    game::Door* door = nullptr;
    for (game::Door* d : w.engine().FindObjectsOfType<game::Door>())
        if (d->gameObject().name == "Bedroom Door") door = d;
    ASSERT_TRUE(door && !door->getOpened());
    door->OpenDoor();
    w.StepFrames(60);
    EXPECT_TRUE(w.log().contains("Enemy notices Bedroom Door standing open"));
    EXPECT_TRUE(w.log().contains("Enemy inspects Inspection Vector"));
}

TEST_F(Stealth, HeTurnsNoFasterThanAPersonAndFacesWhereHeGoes)
{
    Load(3);
    player->SetActive(false);
    e->resetEnemy();
    e->transform().setRotation(gh::Quat::Euler(0, 180, 0)); // turned away from his way
    ASSERT_TRUE(e->stealth.boundedTurn);
    float rate = game::StealthForDifficulty(3).turnRate, worst = 0;
    int moving = 0, late = 0;
    gh::Quat last = e->transform().rotation();
    for (int i = 0; i < 60 * 40; ++i) {
        w.Step();
        gh::Quat now = e->transform().rotation();
        worst = std::max(worst, gh::Quat::Angle(last, now) / gh::Time::deltaTime());
        last = now;
        gh::Vec3 v = e->agent->velocity();
        v.y = 0;
        if (v.length() < 0.5f * e->walkSpeed) continue;
        ++moving;
        float off = std::acos(std::clamp(gh::Dot(e->transform().forward(), v.normalized()), -1.0f, 1.0f)) * gh::kRad2Deg;
        if (off > 45) ++late;
    }
    EXPECT_LE(worst, rate * 1.01f) << "degrees per second";
    ASSERT_GT(moving, 60 * 10);
    EXPECT_LT(late, moving / 20) << "walked more than 45 degrees off his facing in " << late << " of " << moving << " frames";
}
