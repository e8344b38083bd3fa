// A place the player hides in: a wardrobe, under the bed, a closet, behind a curtain.
// The interact action, standing by its ExitPoint and looking towards its HidePoint
// (with nothing usable under the crosshair), takes the player's eye to HidePoint and
// the body goes still; the interact action again steps out at ExitPoint. It needs
// no collider of its own, so any furniture shape can hide someone. Hidden, the enemy's sight passes over the player unless he saw the
// player get in: then he opens the place and the capture follows.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Fields.h"
#include "engine/ui/GUI.h"
#include "game/core/Interfaces.h"

namespace game {

class HidingPlace : public gh::Component, public IHidingPlace {
public:
    gh::Ref<gh::GameObject> hidePoint;  // the hidden eye; its forward looks out through the gap
    gh::Ref<gh::GameObject> exitPoint;  // a floor spot in front, where the player comes out
    gh::Ref<gh::GameObject> doorLeaf;   // may be empty: the door that shuts behind the player
    float leafOpenAngle = -100;         // degrees of yaw from shut to open (local)
    float leafPeekAngle = -22;          // degrees ajar while someone is inside: the gap to look through
    float leafSwingTime = 0.4f;         // seconds of each swing
    bool needsCrouch = false;           // under the bed: only a crouching player gets in
    float reach = 2.2f;                 // units: the player gets in from this close to the exit point
    float lookCone = 60;                // degrees: the player looks within this of the hide point to get in
    std::string hideText = "Press {key} To Hide";   // {key}: the name of the interact action's key
    std::string leaveText = "Press {key} To Leave";
    std::string crouchText = "Crouch ({key}) To Get Under"; // {key}: the crouch action's key
    gh::GUIStyle hintStyle;

    void Start();
    void Update();
    void OnGUI();
    void OnDestroy();
    // Gets the player in, when canEnter(); the interact action does it.
    void Enter();
    bool canEnter() const;

    gh::Vec3 exitPosition() const override;
    bool occupied() const override { return m_occupied; }
    bool OpenUp() override;
    // Steps the player out at the exit point (also what OpenUp does to whoever is inside).
    void Leave();
    // The hint shown while hidden, with the bound key's name in it.
    std::string hint() const;

    static void Fields(auto& f)
    {
        f("hidePoint", &HidingPlace::hidePoint);
        f("exitPoint", &HidingPlace::exitPoint);
        f("doorLeaf", &HidingPlace::doorLeaf);
        f("leafOpenAngle", &HidingPlace::leafOpenAngle);
        f("leafPeekAngle", &HidingPlace::leafPeekAngle);
        f("leafSwingTime", &HidingPlace::leafSwingTime);
        f("needsCrouch", &HidingPlace::needsCrouch);
        f("reach", &HidingPlace::reach);
        f("lookCone", &HidingPlace::lookCone);
        f("hideText", &HidingPlace::hideText);
        f("leaveText", &HidingPlace::leaveText);
        f("crouchText", &HidingPlace::crouchText);
        f("hintStyle", &HidingPlace::hintStyle);
    }

private:
    void SwingLeaf(float angle);
    void SetBlocked(bool blocked);

    bool m_occupied = false;
    bool m_canEnter = false;
    // The frame the player last got in or out of any hiding place: one move a frame.
    static inline uint64_t s_lastMoveFrame = ~uint64_t(0);
    gh::Vec3 m_leafShut;     // the leaf's local Euler angles when shut
    bool m_hasLeaf = false;
};

} // namespace game
