// A world with the services object of the game (the ad facade, its identifiers
// and adapters, the record's keeper, optionally the remote values) and helpers
// to let the networks' threads finish their work while frames go on.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/ads/AdScreen.h"
#include "engine/ads/KestroSdk.h"
#include "engine/ads/OstrelSdk.h"
#include "engine/input/Screen.h"
#include "engine/ui/Ui.h"
#include "game/services/AdUnitID.h"
#include "game/services/MonetizationManager.h"
#include "game/services/PersistentDataManager.h"
#include "support/TestWorld.h"

namespace grimhold::test {

inline std::string ServicesScene(bool remoteValues = false)
{
    std::string extra = remoteValues ? R"(, {"type": "RemoteConfigManager"})" : "";
    return R"({"objects": [{"id": "services", "name": "Services", "components": [
        {"type": "MonetizationManager", "GData": "GameData"}, {"type": "AdUnitID", "AndroidGameID": "grimhold-test"},
        {"type": "KestroMonetization"}, {"type": "OstrelMonetization"},
        {"type": "PersistentDataManager", "GData": "GameData"})" +
           extra + "]}]}";
}

class AdWorld {
public:
    explicit AdWorld(RuntimeOptions options = {}, bool remoteValues = false) : world(std::move(options))
    {
        screen()->autoCloseSeconds = -1; // the tests press the buttons
        screen()->openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        EXPECT_TRUE(world.LoadSceneText(ServicesScene(remoteValues)).ok());
    }

    gh::ads::AdScreen* screen() { return gh::ads::AdScreen::Current(); }
    game::MonetizationManager* ads() { return game::MonetizationManager::Instance(); }
    game::AdUnitID* units() { return ads()->gameObject().GetComponent<game::AdUnitID>(); }
    game::GameData& record() { return *ads()->GData.asset; }

    // Frames of 1/60 s until `done` holds, giving the networks' threads time; false when it never did.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            world.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Past the first loads (3 s after start) and until both networks are quiet.
    void Settle()
    {
        world.StepSeconds(3.2f);
        StepUntil([] {
            return gh::ads::KestroSdk::Current()->idle() && gh::ads::OstrelSdk::Current()->idle() &&
                   gh::ads::OstrelSdk::Current()->isInitialized();
        });
        world.StepFrames(2);
    }
    // Presses the full-screen ad's close button once it shows.
    bool Close()
    {
        if (!StepUntil([&] { return screen()->closeButtonRect().has_value(); }, 900)) return false;
        gh::Rect r = *screen()->closeButtonRect();
        gh::UiInput::Click(r.center().x, r.center().y);
        world.Step();
        return !screen()->showingFullScreen();
    }

    TestWorld world;
    std::vector<std::string> opened;
};

} // namespace grimhold::test
