// The last lock of the escape: a padlock on the main doors shows one of four
// colours, drawn anew at every wake-up; the key of that colour opens it.
#pragma once

#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Fields.h"
#include "game/core/Interfaces.h"

namespace game {

class Door;
class GrabObject;

class PadKey : public gh::Component {
public:
    enum class KeyType : int32_t { Red = 0, Green = 1, Blue = 2, White = 3 };
    static gh::Color ColorOf(KeyType k);

    KeyType keyType = KeyType::Red;

    void Awake();
    void Start() { setColor(); }
    void Update();
    void setColor();

    static void Fields(auto& f) { f("keyType", &PadKey::keyType); }

private:
    gh::Ref<GrabObject> grab;
};

class PadLock : public gh::Component, public IPadLock {
public:
    std::vector<gh::Ref<gh::GameObject>> rings;
    std::vector<gh::Ref<Door>> mainDoors;
    PadKey::KeyType keyType = PadKey::KeyType::Red;
    int tempRand = 0;

    void Awake();
    void Start() { changeMat(); }
    void changeMat() override;
    PadKey::KeyType GetKeyType() const { return keyType; }
    void UnlockDoors();

    static void Fields(auto& f)
    {
        f("rings", &PadLock::rings);
        f("mainDoors", &PadLock::mainDoors);
        f("tempRand", &PadLock::tempRand);
    }

private:
    gh::Ref<gh::MeshRenderer> mesh;
};

} // namespace game

template <> struct gh::EnumNames<game::PadKey::KeyType> {
    static constexpr const char* names[] = {"Red", "Green", "Blue", "White"};
};
