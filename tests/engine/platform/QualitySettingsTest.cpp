/*
 * Exercises the process-wide table of quality levels: the built-in ones, those read from a
 * project's JSON section, and the switch from one level to another. Because that table is shared
 * by the whole program, each test first makes a BuiltInLevels, which resets it before and after. A
 * test then configures the table or picks a level and reads the result back through the same
 * static interface, while a log capture counts the warnings. The last two tests take the game's
 * own levels, one through a test world and one straight from project.json.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/QualitySettings.h"
#include "app/Runtime.h"
#include "support/TestWorld.h"

namespace {
// Resets on the way in and again on leaving the scope, so a test that an ASSERT ends early still
// leaves no project levels to the next. Declare it first: destructors run in reverse order, so its
// reset then comes after a later world is gone.
struct BuiltInLevels {
    BuiltInLevels() { gh::QualitySettings::Configure(nullptr); }
    ~BuiltInLevels() { gh::QualitySettings::Configure(nullptr); }
};
} // namespace

TEST(QualitySettings, BuiltInLevelsRunFromLowToUltra)
{
    BuiltInLevels restore;
    EXPECT_EQ(gh::QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High", "Ultra"}));
    EXPECT_EQ(gh::QualitySettings::GetQualityLevel(), 2);
    const auto& l = gh::QualitySettings::levels();
    // Neighbours may share a value, but no step up may lower one.
    for (size_t i = 1; i < l.size(); ++i) {
        EXPECT_LE(l[i - 1].maxLights, l[i].maxLights);
        EXPECT_LE(l[i - 1].renderScale, l[i].renderScale);
        EXPECT_LE(l[i - 1].msaa, l[i].msaa);
    }
    for (const auto& q : l) EXPECT_FALSE(q.shadows);
}

TEST(QualitySettings, SwitchingLevelsDefersExpensiveChangesWhenAsked)
{
    BuiltInLevels restore;
    // Starts from Ultra with the expensive part applied, so that Low has a higher sample count and
    // render scale to leave standing.
    gh::QualitySettings::SetQualityLevel(3, true);
    unsigned gen = gh::QualitySettings::generation();
    gh::QualitySettings::SetQualityLevel(0, false);
    EXPECT_EQ(gh::QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(gh::QualitySettings::current().name, "Low");
    EXPECT_EQ(gh::QualitySettings::current().maxLights, 2);
    // Render targets stay as Ultra made them until an expensive apply.
    EXPECT_EQ(gh::QualitySettings::current().msaa, 4);
    EXPECT_FLOAT_EQ(gh::QualitySettings::current().renderScale, 1.0f);
    EXPECT_NE(gh::QualitySettings::generation(), gen);
    // The index is 0 already, yet asking again with the expensive part must do the deferred work:
    // 4 samples become 0 and the scale falls from 1.0 to 0.75.
    gh::QualitySettings::SetQualityLevel(0, true);
    EXPECT_EQ(gh::QualitySettings::current().msaa, 0);
    EXPECT_FLOAT_EQ(gh::QualitySettings::current().renderScale, 0.75f);
}

TEST(QualitySettings, IndexWithoutALevelWarnsAndChangesNothing)
{
    BuiltInLevels restore;
    // Level 1 is neither the default 2 nor an end of the range, so a bad index that was clamped or
    // reset to the default would show.
    gh::QualitySettings::SetQualityLevel(1);
    for (int bad : {-1, 4, 42}) {
        gh::LogCapture log;
        gh::QualitySettings::SetQualityLevel(bad);
        EXPECT_EQ(gh::QualitySettings::GetQualityLevel(), 1);
        EXPECT_EQ(log.countLevel(gh::LogLevel::Warning), 1);
        EXPECT_TRUE(log.contains("Quality level " + std::to_string(bad) + " does not exist"));
    }
}

TEST(QualitySettings, ProjectSectionNamesTheLevels)
{
    BuiltInLevels restore;
    gh::LogCapture log;
    gh::QualitySettings::Configure(nlohmann::json::parse(R"({
        "default": 0,
        "levels": [ {"name": "Phone", "renderScale": 0.5, "maxLights": 20},
                    {"name": "Desktop", "msaa": 3, "shadows": true} ] })"));
    EXPECT_EQ(gh::QualitySettings::names(), (std::vector<std::string>{"Phone", "Desktop"}));
    EXPECT_EQ(gh::QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(gh::QualitySettings::levels()[0].maxLights, 8);  // clamped
    EXPECT_EQ(gh::QualitySettings::levels()[1].msaa, 4);       // rounded up to a supported count
    EXPECT_TRUE(gh::QualitySettings::levels()[1].shadows);
    // One message for each level: Phone for its 20 lights, Desktop for its 3 samples, as rounding
    // up is reported in the same words.
    EXPECT_EQ(log.countContaining("were clamped"), 2);
}

TEST(QualitySettings, UpscaleFilterIsReadByNameAndAnUnknownOneFallsBackToAuto)
{
    BuiltInLevels restore;
    // The value is JSON text, quotes included, to be pasted into the section. The bare 3 is valid
    // JSON of the wrong type and must warn once, like an unknown name.
    const struct {
        const char* value;
        gh::UpscaleFilter filter;
        int warnings;
    } cases[] = {{"\"point\"", gh::UpscaleFilter::Point, 0}, {"\"linear\"", gh::UpscaleFilter::Linear, 0},
                 {"\"auto\"", gh::UpscaleFilter::Auto, 0}, {"\"bicubic\"", gh::UpscaleFilter::Auto, 1},
                 {"3", gh::UpscaleFilter::Auto, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        gh::LogCapture log;
        gh::QualitySettings::Configure(nlohmann::json::parse(std::string(R"({"levels": [{"name": "Only", "renderScale": 0.5, "upscaleFilter": )") +
                                                             c.value + "}]}"));
        EXPECT_EQ(gh::QualitySettings::current().upscaleFilter, c.filter);
        EXPECT_EQ(log.countLevel(gh::LogLevel::Warning), c.warnings);
    }
}

// The game's own levels: read without a complaint, the default third (the new
// settings record's index 2), and each level costs at least what the one before it does.
TEST(QualitySettings, ProjectLevelsLoadCleanlyAndRiseInCost)
{
    BuiltInLevels restore;
    grimhold::test::TestWorld w;
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Warning), 0);
    const auto& l = gh::QualitySettings::levels();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(gh::QualitySettings::GetQualityLevel(), 2);
    for (size_t i = 1; i < l.size(); ++i) {
        SCOPED_TRACE(l[i].name);
        EXPECT_LE(l[i - 1].renderScale, l[i].renderScale);
        EXPECT_LE(l[i - 1].maxLights, l[i].maxLights);
        EXPECT_LE(l[i - 1].msaa, l[i].msaa);
        EXPECT_LE(l[i - 1].particleBudget, l[i].particleBudget);
    }
}

TEST(QualitySettings, TheShippedLevelsEachLookDifferentAndCostMoreThanTheOneBelow)
{
    BuiltInLevels restore;
    std::ifstream in(grimhold::DefaultAssetsDir() + "/project.json");
    nlohmann::json project = nlohmann::json::parse(in);
    gh::QualitySettings::Configure(project["quality"]);
    const auto& l = gh::QualitySettings::levels();
    // An exact count: adding or removing a level in project.json means changing it here too.
    ASSERT_EQ(l.size(), 6u);
    // Shaded samples a frame (pixels at the render scale times the multisampling), and lamps.
    auto samples = [](const gh::QualityLevel& q) { return q.renderScale * q.renderScale * float(std::max(1, q.msaa)); };
    for (size_t i = 1; i < l.size(); ++i) {
        SCOPED_TRACE(l[i].name);
        const gh::QualityLevel &a = l[i - 1], &b = l[i];
        // Scale 0.5 without multisampling counts 0.5 x 0.5 x 1 = 0.25, scale 1.0 with 4 samples
        // counts 4. A level may trade one for the other as long as the product does not fall.
        EXPECT_LE(samples(a), samples(b));
        EXPECT_LE(a.maxLights, b.maxLights);
        EXPECT_LE(a.particleBudget, b.particleBudget);
        EXPECT_LE(int(a.shadows), int(b.shadows));
        // Every step up changes what is drawn, not only the name.
        bool differs = samples(a) != samples(b) || a.maxLights != b.maxLights || a.particleBudget != b.particleBudget ||
                       a.shadows != b.shadows;
        // Two neighbours that differ only in some other setting, such as the upscale filter, count
        // as alike.
        EXPECT_TRUE(differs) << a.name << " and " << b.name << " draw alike";
    }
}
