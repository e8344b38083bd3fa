// The escape bot: a player that is a program. It starts at the main menu, clicks
// Play and Start with the mouse, and plays the house through the input layer as
// the keyboard, the touch controls and the scripted runs do (axes to walk and
// look, keys to use, take and throw). It knows only what a player could: what is
// in view and not hidden behind something, the colours things show, what it hears
// (captions of sounds in earshot and the chase music) and what it found out by
// trying. It walks on a navigation mesh of its own, baked for the player's capsule.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"

namespace game::bot {

// The figures of one game.
struct BotResult {
    bool escaped = false;
    float gameSeconds = 0;  // in the house, from the load to the escape (or to giving up)
    int captures = 0;
    int itemsUsed = 0;      // keys that opened their lock and items thrown
    float distance = 0;     // metres walked
    int difficulty = -1;    // the stored difficulty it played at
};

// "bot: escaped yes, game time 143.2 s, captures 1, items used 3, distance walked 187.5 m, difficulty 2"
std::string FormatResult(const BotResult& r);

struct BotOptions {
    float maxGameSeconds = 1200; // a game not escaped by then counts as lost
    bool replay = false;         // after each game, play another from the menu (the soak)
    bool quitWhenDone = true;    // ask the engine to quit after the (last) game
    bool verbose = true;         // log each goal as it is taken up
    std::function<void(const BotResult&)> onGame; // called at the end of every game
};

class EscapeBot : public gh::EngineSystem {
public:
    // Just after the input system's frame begin, so its presses apply in the same frame.
    static constexpr int kOrder = -99;

    EscapeBot(gh::Engine& engine, BotOptions options);
    ~EscapeBot() override;
    void OnFrameBegin() override;

    const std::vector<BotResult>& results() const;
    bool finished() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Adds the bot to an engine set up by the runtime (it presses through its input system).
EscapeBot* InstallEscapeBot(gh::Engine& engine, BotOptions options);

} // namespace game::bot
