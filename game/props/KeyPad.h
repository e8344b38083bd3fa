// The keypad that holds a cage shut: the code is drawn when the house is
// entered, typed by using the digit buttons ("0".."9", colliders tagged
// "Interact") one at a time; the right code raises the cage.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Fields.h"

namespace game {

class KeyPad : public gh::Component {
public:
    std::string mainPass;             // the code, four digits
    std::string inputPass;            // digits typed so far
    bool passMatched = false;         // the code was entered; no more input
    gh::Ref<gh::TextMesh> displayText; // the keypad's display (found below the keypad when not set)
    gh::Ref<gh::GameObject> jail;     // the cage that rises
    float openSpeed = 0.5f;           // the cage rises openSpeed / 1000 units of its parent a second
    gh::AssetRef<gh::AudioClip> enterClip;
    gh::AssetRef<gh::AudioClip> grantClip;
    gh::AssetRef<gh::AudioClip> errorClip;

    static constexpr float kOpenHeight = 3.1f; // the cage's local height once open

    void Start();
    void Update();

    void GenerateRandomPass();
    void EnterPass(const std::string& _objName);
    void FurtherInvestigation();
    void PlaySound(const gh::AssetRef<gh::AudioClip>& clip);
    const std::string& getPass() const { return mainPass; }

    static void Fields(auto& f)
    {
        f("displayText", &KeyPad::displayText);
        f("jail", &KeyPad::jail);
        f("openSpeed", &KeyPad::openSpeed);
        f("enterClip", &KeyPad::enterClip);
        f("grantClip", &KeyPad::grantClip);
        f("errorClip", &KeyPad::errorClip);
    }

private:
    void Show(const std::string& s);
    gh::Ref<gh::AudioSource> source;
};

} // namespace game
