// The house's doors and drawers, and the keys that unlock doors. A door swings
// on a 0.75 s tween and can be locked; a locked door also blocks the enemy's
// way (its navigation obstacle is on while it is locked).
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Fields.h"
#include "game/core/Interfaces.h"

namespace game {

class GrabObject;

class Door : public gh::Component, public IDoor {
public:
    float doorOpenAngle = 90; // degrees of yaw from closed to open; negative opens the other way
    bool Locked = false;
    bool open = false;
    gh::AssetRef<gh::AudioClip> openClip;
    gh::AssetRef<gh::AudioClip> closeClip;
    gh::AssetRef<gh::AudioClip> lockedClip; // a try at the handle of a locked door
    gh::AssetRef<gh::AudioClip> unlockClip; // a key turning in it
    std::string openCaption = "caption.door_opens";   // the captions' words for its sounds (keys of the language tables)
    std::string closeCaption = "caption.door_closes";

    void Start();
    void OnInteract() override;
    void OnEnemyInteract() override;
    void OpenDoor();
    void SoundSystem();
    void setLocked(bool isLocked);
    // A key opens the lock: it turns, audibly, and the door is unlocked.
    void Unlock();
    bool getLocked() const override { return Locked; }
    bool getOpened() const override { return open; }

    static void Fields(auto& f)
    {
        f("doorOpenAngle", &Door::doorOpenAngle);
        f("Locked", &Door::Locked);
        f("open", &Door::open);
        f("openClip", &Door::openClip);
        f("closeClip", &Door::closeClip);
        f("lockedClip", &Door::lockedClip);
        f("unlockClip", &Door::unlockClip);
    }

private:
    void syncObstacle();

    gh::Ref<gh::AudioSource> source;
    gh::Vec3 defaultRot;
    gh::Vec3 nextRot;
};

class Drawer : public gh::Component, public IInteractable {
public:
    float openTime = 0.45f; // seconds of the slide either way
    float volume = 1;
    gh::AssetRef<gh::AudioClip> openSound;
    gh::AssetRef<gh::AudioClip> closeSound;
    bool open = false;

    void Start();
    void OnInteract() override;
    void OpenDrawer();
    void PlaySound();

    static void Fields(auto& f)
    {
        f("openTime", &Drawer::openTime);
        f("volume", &Drawer::volume);
        f("openSound", &Drawer::openSound);
        f("closeSound", &Drawer::closeSound);
        f("open", &Drawer::open);
    }

private:
    gh::Ref<gh::AudioSource> source;
    gh::Vec3 currentPos;
    gh::Vec3 nexPos;
};

// A carried key that unlocks its doors when used on them.
class DoorsKey : public gh::Component {
public:
    std::vector<gh::Ref<Door>> doors;

    void Start();
    void Update();

    static void Fields(auto& f) { f("doors", &DoorsKey::doors); }

private:
    void UnlockDoor();
    gh::Ref<GrabObject> grab;
};

} // namespace game
