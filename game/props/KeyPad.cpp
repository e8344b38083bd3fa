// Keypad code.
#include "KeyPad.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/core/InputManager.h"
#include "game/core/Names.h"
#include "game/player/CrosshairGUI.h"

namespace game {

namespace {
// Checks typed digits against a random code and, on a match, raises the cage. An Interact press
// sends the name of the collider under the crosshair from Update to EnterPass, which adds a digit
// and lets FurtherInvestigation accept, reject or wait for more. A match sets passMatched, which
// ends input and turns Update over to moving the cage until it is high enough and the component
// disables itself.
void Untag(gh::Transform& t)
{
    if (!t.gameObject().activeInHierarchy()) return;
    t.gameObject().tag = tags::Untagged;
    for (int i = 0; i < t.childCount(); ++i) Untag(*t.GetChild(i));
}
} // namespace

void KeyPad::Start()
{
    source = GetComponent<gh::AudioSource>();
    if (!displayText) displayText = GetComponentInChildren<gh::TextMesh>(true);
    GenerateRandomPass();
    inputPass.clear();
    Show("****");
    passMatched = false;
}

void KeyPad::GenerateRandomPass()
{
    // Starting at 1000 keeps the code free of a leading zero, so to_string needs no padding.
    mainPass = std::to_string(gh::Random::Range(1000, 10000));
    // The tester's way to the code without the note; information, not an error: nothing failed.
    gh::Log::Info("Keypad Pass : " + mainPass);
}

void KeyPad::Update()
{
    InputManager* in = InputManager::Instance();
    CrosshairGUI* c = CrosshairGUI::Instance.get();
    if (!passMatched && in && in->Interact() && c && c->hitCollider) EnterPass(c->hitCollider->gameObject().name);
    if (!passMatched) return;
    gh::GameObject* cage = jail.get();
    if (cage && cage->transform().localPosition().y < kOpenHeight) {
        // The height is checked before the move, so the last step may end a little above
        // kOpenHeight.
        cage->transform().setLocalPosition(cage->transform().localPosition() +
                                           gh::Vec3::up() * (openSpeed / 1000.0f * gh::Time::deltaTime()));
        return;
    }
    setEnabled(false);
}

void KeyPad::EnterPass(const std::string& _objName)
{
    // A button's object must be named with one digit: "7" passes, while "10" or "Door" is ignored.
    if (passMatched || _objName.size() != 1 || _objName[0] < '0' || _objName[0] > '9') return;
    inputPass += _objName;
    FurtherInvestigation();
}

void KeyPad::FurtherInvestigation()
{
    // The match is tested first, as a right code is also full length. For 4821, typing 48 is just
    // shown, while 4822 has size 4 > 3 and is cleared.
    if (inputPass == mainPass) {
        passMatched = true;
        PlaySound(grantClip);
        Show(inputPass);
        Untag(transform());
        gh::Log::Info("Keypad code accepted");
    } else if (inputPass.size() > mainPass.size() - 1) {
        PlaySound(errorClip);
        inputPass.clear();
        Show("");
        gh::Log::Info("Keypad code wrong");
    } else {
        Show(inputPass);
        PlaySound(enterClip);
    }
}

void KeyPad::PlaySound(const gh::AssetRef<gh::AudioClip>& clip)
{
    gh::AudioSource* s = source.get();
    if (!s) return;
    s->clip = clip;
    s->Play();
}

void KeyPad::Show(const std::string& s)
{
    if (gh::TextMesh* t = displayText.get()) t->SetText(s);
}

} // namespace game
