// The menu scene's way into the house until the full main menu exists: the
// play button loads the game scene behind the scenes, fading the menu music.
#pragma once

#include "engine/scene/Fields.h"

namespace game {

class MenuStarter : public gh::Component {
public:
    void Start();
    void Play();

    static void Fields(auto&) {}
    static void Methods(auto& m) { m("Play", &MenuStarter::Play); }
};

} // namespace game
