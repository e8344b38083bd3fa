// The paper note with the keypad's code: picked up, it shows the code.
#pragma once

#include "engine/render/TextMesh.h"
#include "engine/scene/Fields.h"

namespace game {

class GrabObject;
class KeyPad;

class PaperPass : public gh::Component {
public:
    bool sawPass = false; // held, and the code shown for this pick-up
    gh::Ref<gh::TextMesh> writing; // the code written on the paper (found below the note when not set)

    void Start();
    void Update();

    static void Fields(auto& f) { f("writing", &PaperPass::writing); }

private:
    gh::Ref<GrabObject> grab;
    gh::Ref<KeyPad> pad;
};

} // namespace game
