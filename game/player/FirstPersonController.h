// The first-person controller: turns the view from the look axes every frame and
// moves the player's capsule every physics step (walk, run, jump, gravity), with
// footsteps, jump and landing sounds, head bob, the landing dip, the field-of-view
// kick when running starts, the drink's timed speed boost, crouching (held: a
// lower eye, a shorter capsule, slower and quieter steps) and keeping still in a
// hiding place.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"
#include "game/core/Interfaces.h"
#include "game/player/CurveControlledBob.h"
#include "game/player/FOVKick.h"
#include "game/player/LerpControlledBob.h"
#include "game/player/MouseLook.h"

namespace game {

class FirstPersonController : public gh::Component, public IPlayerControls {
public:
    // The controller of the game scene; the last one created wins.
    static inline gh::Ref<FirstPersonController> Instance;

    // No look and no movement input while set; gravity, landing, a latched jump and sounds go on.
    bool DisableInput = false;
    gh::Ref<gh::Camera> playerCam;      // the first-person camera: pitched, bobbed and kicked
    float m_WalkSpeed = 0;              // units per second; set by the scene
    bool m_canRun = false;              // when set, the run key decides walking or running every physics step
    float m_RunSpeed = 7.5f;            // units per second
    float m_RunstepLenghten = 0;        // factor on the speed while running, for the step cycle and the bob
    bool m_canJump = false;             // when set, the jump key is read
    float m_JumpSpeed = 0;              // units per second, upwards at take-off
    float m_StickToGroundForce = 0;     // units per second, downwards while grounded
    float m_GravityMultiplier = 0;      // factor on the physics gravity while airborne
    MouseLook m_MouseLook;
    bool m_UseFovKick = false;
    FOVKick m_FovKick;
    bool m_UseHeadBob = false;          // head bob and the landing dip
    CurveControlledBob m_HeadBob;
    LerpControlledBob m_JumpBob;
    float m_StepInterval = 0;           // step-cycle units between footsteps; the bob's base interval
    // Slot 0 holds the clip played last; the list holds no clip or at least two.
    std::vector<gh::AssetRef<gh::AudioClip>> m_FootstepSounds;
    gh::AssetRef<gh::AudioClip> m_JumpSound;  // may be empty
    gh::AssetRef<gh::AudioClip> m_LandSound;  // may be empty
    float m_CrouchHeight = 1.1f;        // units, the capsule's height end to end while crouching
    float m_CrouchSpeed = 1.2f;         // units per second while crouching (never faster than walking)
    float m_CrouchEyeDrop = 0.65f;      // units the eye sinks when crouching
    float m_CrouchTime = 0.18f;         // seconds the eye takes to go down or up
    float m_CrouchStepVolume = 0.35f;   // footstep loudness while crouching, 0..1

    void Awake();
    // Every time the component becomes enabled: rest pose of the camera, kick, bob and look targets.
    void OnEnable();
    void Start();
    // Look, jump latch, landing and walking-off-an-edge detection.
    void Update();
    // Movement, step cycle and head bob.
    void FixedUpdate();

    // Bound to the options menu's sensitivity slider; the pause menu keeps the value in the
    // player's options (UI_GamePlay::setSensitivity), so the next game starts with it.
    void SetSensitivity(float sens) override;
    // The pause menu's and the eye view's switch of DisableInput.
    void SetInputDisabled(bool disabled) override { DisableInput = disabled; }
    bool InputDisabled() const override { return DisableInput; }
    gh::GameObject* PlayerCameraObject() override { return playerCam ? &playerCam->gameObject() : nullptr; }
    // The controller never changes the cursor; kept for the menus that call it.
    void SetCursorLock(bool isLocked);
    // The drink: its clip, then running for normalTime seconds, then the breath clip and walking.
    void StartBoost(const gh::AssetRef<gh::AudioClip>& drinkClip, const gh::AssetRef<gh::AudioClip>& breathClip,
                    float normalTime);

    // Hiding (HidingPlace): the body goes still with its eye at `eye`, turned to `facing`;
    // look stays free. Leaving stands the player on `floorSpot`, turned to `facing`.
    void EnterHiding(gh::Vec3 eye, gh::Quat facing);
    void LeaveHiding(gh::Vec3 floorSpot, gh::Quat facing);
    bool hidden() const { return m_Hidden; }
    bool crouching() const { return m_Crouched; }
    // 0 standing .. 1 fully down: how far the eye has sunk.
    float crouchAmount() const { return m_CrouchBlend; }

    // State as the frame left it (read by tests and the other player parts).
    bool isWalking() const { return m_IsWalking; }
    bool jumpRequested() const { return m_Jump; }
    bool jumping() const { return m_Jumping; }
    gh::Vec2 input() const { return m_Input; }                 // this step's movement input, at most unit length
    gh::Vec3 moveDir() const { return m_MoveDir; }             // units per second, handed to the capsule
    float stepCycle() const { return m_StepCycle; }
    float nextStep() const { return m_NextStep; }
    gh::Vec3 originalCameraPosition() const { return m_OriginalCameraPosition; }
    float lastHorizontal() const { return horizontal; }
    float lastVertical() const { return vertical; }

    static void Fields(auto& f)
    {
        f("DisableInput", &FirstPersonController::DisableInput);
        f("playerCam", &FirstPersonController::playerCam);
        f("m_WalkSpeed", &FirstPersonController::m_WalkSpeed);
        f("m_canRun", &FirstPersonController::m_canRun);
        f("m_RunSpeed", &FirstPersonController::m_RunSpeed);
        f("m_RunstepLenghten", &FirstPersonController::m_RunstepLenghten);
        f("m_canJump", &FirstPersonController::m_canJump);
        f("m_JumpSpeed", &FirstPersonController::m_JumpSpeed);
        f("m_StickToGroundForce", &FirstPersonController::m_StickToGroundForce);
        f("m_GravityMultiplier", &FirstPersonController::m_GravityMultiplier);
        f("m_MouseLook", &FirstPersonController::m_MouseLook);
        f("m_UseFovKick", &FirstPersonController::m_UseFovKick);
        f("m_FovKick", &FirstPersonController::m_FovKick);
        f("m_UseHeadBob", &FirstPersonController::m_UseHeadBob);
        f("m_HeadBob", &FirstPersonController::m_HeadBob);
        f("m_JumpBob", &FirstPersonController::m_JumpBob);
        f("m_StepInterval", &FirstPersonController::m_StepInterval);
        f("m_FootstepSounds", &FirstPersonController::m_FootstepSounds);
        f("m_JumpSound", &FirstPersonController::m_JumpSound);
        f("m_LandSound", &FirstPersonController::m_LandSound);
        f("m_CrouchHeight", &FirstPersonController::m_CrouchHeight);
        f("m_CrouchSpeed", &FirstPersonController::m_CrouchSpeed);
        f("m_CrouchEyeDrop", &FirstPersonController::m_CrouchEyeDrop);
        f("m_CrouchTime", &FirstPersonController::m_CrouchTime);
        f("m_CrouchStepVolume", &FirstPersonController::m_CrouchStepVolume);
    }
    static void Methods(auto& m)
    {
        m("SetSensitivity", &FirstPersonController::SetSensitivity);
        m("SetCursorLock", &FirstPersonController::SetCursorLock);
    }

private:
    void RotateView();
    void GetInput(float& speed);
    void ProgressStepCycle(float speed);
    void UpdateCameraPosition(float speed);
    void PlayFootStepAudio();
    void PlayJumpSound();
    void PlayLandingSound();
    // Arguments by value: the routine outlives the caller's references.
    gh::Routine PlayerBoost(gh::AssetRef<gh::AudioClip> drinkClip, gh::AssetRef<gh::AudioClip> breathClip,
                            float normalTime);
    // The speed factor of the step cycle and the bob: 1 walking, m_RunstepLenghten running.
    float stepFactor() const { return m_IsWalking ? 1.0f : m_RunstepLenghten; }

    bool m_IsWalking = true;
    bool m_Jump = false;                 // requested and not yet performed; latched across frames
    gh::Vec2 m_Input;
    gh::Vec3 m_MoveDir;
    gh::Ref<gh::CharacterController> m_CharacterController;
    bool m_PreviouslyGrounded = false;
    gh::Vec3 m_OriginalCameraPosition;
    float m_StepCycle = 0;
    float m_NextStep = 0;
    bool m_Jumping = false;              // from take-off to landing
    gh::Ref<gh::AudioSource> m_AudioSource;
    float horizontal = 0;                // the last input read; 0 while input is disabled
    float vertical = 0;
    // The player's field of view (options): the scene camera's own, and the chosen value last applied.
    void FollowFieldOfViewOption();
    float m_SceneFov = 0;
    float m_AppliedFov = 0;
    // Crouching: down while the action is held, up again only where there is headroom.
    void UpdateCrouch(float dt);
    bool HeadroomToStand() const;
    void SetCapsuleCrouched(bool down);
    bool m_Crouched = false;
    float m_CrouchBlend = 0;             // 0..1, the eye's way down
    float m_StandHeight = 0;             // the capsule as the scene made it
    gh::Vec3 m_StandCenter;
    bool m_Hidden = false;
    // The look sensitivity follows the player's stored choice the same way (0: the scene's own).
    void FollowSensitivityOption();
    float m_SceneSensitivity = -1; // the scene's MouseLook sensitivity, taken once
    float m_AppliedSensitivity = 0;
};

} // namespace game
