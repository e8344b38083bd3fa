// The first-person controller.
#include "game/player/FirstPersonController.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "game/core/InputManager.h"
#include "game/core/OptionsManager.h"
#include "game/enemy/Enemy.h"

namespace game {

void FirstPersonController::Awake()
{
    Instance = this;
    Seam<IPlayerControls>::Set(this);
}

void FirstPersonController::OnEnable()
{
    gh::Camera* camera = playerCam.get();
    // Back in play (after a capture or a wake-up) standing and out of any hiding place.
    if (camera && m_CrouchBlend > 0) {
        gh::Vec3 p = camera->transform().localPosition();
        camera->transform().setLocalPosition({p.x, p.y + m_CrouchEyeDrop * m_CrouchBlend, p.z});
    }
    m_CrouchBlend = 0;
    if (m_Crouched) SetCapsuleCrouched(false);
    m_Hidden = false;
    if (gh::CharacterController* c = m_CharacterController.get()) c->setEnabled(true);
    // Without a camera there is no rest pose to take; the kick's check below names the fault.
    if (camera) {
        m_OriginalCameraPosition = camera->transform().localPosition();
        if (m_SceneFov <= 0) m_SceneFov = camera->fieldOfView;
        // The player's field of view is the rest value the kick starts from.
        m_AppliedFov = OptionsManager::Current().fieldOfView;
        if (m_AppliedFov > 0) camera->fieldOfView = m_AppliedFov;
    }
    try {
        m_FovKick.Setup(camera);
    } catch (const FOVKickError& e) {
        // A broken scene: this set-up pass ends here, the bob and look keep their old values.
        gh::Log::Error(e.what());
        return;
    }
    m_HeadBob.Setup(*camera, m_StepInterval);
    m_MouseLook.Init(transform(), camera->transform());
    m_IsWalking = true;
}

void FirstPersonController::Start()
{
    m_CharacterController = GetComponent<gh::CharacterController>();
    if (!m_CharacterController)
        gh::Log::Warning("FirstPersonController on '" + gameObject().name +
                         "': no CharacterController on the object; the player cannot move");
    m_AudioSource = GetComponent<gh::AudioSource>();
    if (!m_AudioSource)
        gh::Log::Warning("FirstPersonController on '" + gameObject().name +
                         "': no AudioSource on the object; its sounds are skipped");
    if (m_StepInterval <= 0)
        gh::Log::Warning("FirstPersonController on '" + gameObject().name +
                         "': m_StepInterval is not above 0; footsteps sound every physics step and the head bob stands still");
    if (m_FootstepSounds.size() == 1)
        gh::Log::Warning("FirstPersonController on '" + gameObject().name +
                         "': m_FootstepSounds holds one clip; it plays at every step");
    m_StepCycle = 0;
    m_NextStep = 0;
    m_Jumping = false;
    if (gh::CharacterController* c = m_CharacterController.get()) {
        m_StandHeight = c->height;
        m_StandCenter = c->center;
    }
}

void FirstPersonController::FollowFieldOfViewOption()
{
    float chosen = OptionsManager::Current().fieldOfView;
    gh::Camera* camera = playerCam.get();
    if (chosen == m_AppliedFov || !camera || m_SceneFov <= 0) return;
    // Changed in the options: move the rest value and keep whatever kick is under way on top.
    float rest = chosen > 0 ? chosen : m_SceneFov;
    float kick = camera->fieldOfView - m_FovKick.originalFov;
    m_FovKick.originalFov = rest;
    camera->fieldOfView = rest + kick;
    m_AppliedFov = chosen;
}

void FirstPersonController::FollowSensitivityOption()
{
    if (m_SceneSensitivity < 0) m_SceneSensitivity = m_MouseLook.XSensitivity;
    float chosen = OptionsManager::Current().mouseSensitivity;
    if (chosen == m_AppliedSensitivity) return;
    float s = chosen > 0 ? chosen : m_SceneSensitivity;
    m_MouseLook.XSensitivity = s;
    m_MouseLook.YSensitivity = s;
    m_AppliedSensitivity = chosen;
}

void FirstPersonController::Update()
{
    FollowFieldOfViewOption();
    FollowSensitivityOption();
    if (!DisableInput) RotateView();
    if (m_Hidden) return; // still: no jump, no landing, no falling

    // A press stays latched until a physics step performs it, so no press falls
    // between two steps and a press in the air jumps right after the landing.
    if (!m_Jump && m_canJump) m_Jump = gh::Input::GetKeyDown(gh::KeyCode::Space);

    gh::CharacterController* capsule = m_CharacterController.get();
    if (!capsule) return;
    bool grounded = capsule->isGrounded();
    if (!m_PreviouslyGrounded && grounded) {
        StartRoutine(m_JumpBob.DoBobCycle());
        PlayLandingSound();
        m_MoveDir.y = 0;
        m_Jumping = false;
    }
    // Walking off an edge: the fall starts from rest, not from the stick-to-ground speed.
    if (!grounded && !m_Jumping && m_PreviouslyGrounded) m_MoveDir.y = 0;
    m_PreviouslyGrounded = grounded;
}

void FirstPersonController::FixedUpdate()
{
    gh::CharacterController* capsule = m_CharacterController.get();
    if (!capsule || m_Hidden) return;
    float dt = gh::Time::deltaTime();
    UpdateCrouch(dt);

    float speed = 0;
    GetInput(speed);
    // Along the body's own directions; the ground's slope is left to the capsule.
    gh::Vec3 desiredMove = transform().forward() * m_Input.y + transform().right() * m_Input.x;
    m_MoveDir.x = desiredMove.x * speed;
    m_MoveDir.z = desiredMove.z * speed;

    if (capsule->isGrounded()) {
        m_MoveDir.y = -m_StickToGroundForce;
        if (m_Jump) {
            m_MoveDir.y = m_JumpSpeed;
            PlayJumpSound();
            m_Jump = false;
            m_Jumping = true;
        }
    } else {
        m_MoveDir += gh::Physics::gravity() * m_GravityMultiplier * dt;
    }
    // GetInput may have stopped routines, never the capsule: it is still ours.
    capsule->Move(m_MoveDir * dt);

    ProgressStepCycle(speed);
    UpdateCameraPosition(speed);
}

void FirstPersonController::RotateView()
{
    gh::Camera* camera = playerCam.get();
    if (!camera) return;
    m_MouseLook.LookRotation(transform(), camera->transform());
}

void FirstPersonController::GetInput(float& speed)
{
    if (DisableInput) {
        horizontal = 0;
        vertical = 0;
    } else {
        InputManager* input = InputManager::Instance();
        horizontal = input ? input->Horizontal() : 0.0f;
        vertical = input ? input->Vertical() : 0.0f;
    }

    bool waswalking = m_IsWalking;
    // Without m_canRun only the drink's boost changes walking and running.
    if (m_canRun) m_IsWalking = !gh::Input::GetKey(gh::KeyCode::LeftShift);

    speed = m_IsWalking ? m_WalkSpeed : m_RunSpeed;
    if (m_Crouched) speed = std::min(m_CrouchSpeed, m_WalkSpeed);
    m_Input = gh::Vec2(horizontal, vertical);
    // Diagonals are no faster than straight lines; small deflections keep their size.
    if (m_Input.sqrLength() > 1) m_Input = m_Input.normalized();

    gh::CharacterController* capsule = m_CharacterController.get();
    if (m_IsWalking != waswalking && m_UseFovKick && capsule && capsule->velocity().sqrLength() > 0) {
        // One kick at a time; this also ends a landing dip and a boost in progress.
        StopAllRoutines();
        StartRoutine(!m_IsWalking ? m_FovKick.FOVKickUp() : m_FovKick.FOVKickDown());
    }
}

void FirstPersonController::ProgressStepCycle(float speed)
{
    gh::CharacterController* capsule = m_CharacterController.get();
    if (!capsule) return;
    gh::Vec3 velocity = capsule->velocity();
    if (velocity.sqrLength() > 0 && (m_Input.x != 0 || m_Input.y != 0))
        m_StepCycle += (velocity.length() + speed * stepFactor()) * gh::Time::deltaTime();

    if (!(m_StepCycle > m_NextStep)) return;
    m_NextStep = m_StepCycle + m_StepInterval;
    PlayFootStepAudio();
    // A step on the floor can be heard; a crouching one never.
    if (capsule->isGrounded() && !m_Crouched)
        if (Enemy* e = Enemy::Instance.get())
            e->hearNoise(transform().position(), m_IsWalking ? Enemy::Noise::Walk : Enemy::Noise::Run);
}

void FirstPersonController::PlayFootStepAudio()
{
    gh::CharacterController* capsule = m_CharacterController.get();
    if (!capsule || !capsule->isGrounded() || m_FootstepSounds.empty()) return;
    gh::AudioSource* source = m_AudioSource.get();
    if (!source) return;
    // Slot 0 holds the clip played last and is never drawn, so no clip plays twice
    // in a row. A one-clip list has nothing to draw from: it plays its clip.
    int count = int(m_FootstepSounds.size());
    int n = count > 1 ? gh::Random::Range(1, count) : 0;
    source->clip = m_FootstepSounds[size_t(n)];
    if (m_Crouched) source->PlayOneShot(source->clip, m_CrouchStepVolume);
    else source->PlayOneShot(source->clip);
    std::swap(m_FootstepSounds[size_t(n)], m_FootstepSounds[0]);
}

void FirstPersonController::PlayJumpSound()
{
    if (!m_JumpSound) return;
    if (gh::AudioSource* source = m_AudioSource.get()) {
        source->clip = m_JumpSound;
        source->Play();
    }
}

void FirstPersonController::PlayLandingSound()
{
    if (!m_LandSound) return;
    if (gh::AudioSource* source = m_AudioSource.get()) {
        source->clip = m_LandSound;
        source->Play();
    }
    // The landing is the step: the next footstep waits half a step-cycle unit.
    m_NextStep = m_StepCycle + 0.5f;
}

void FirstPersonController::UpdateCameraPosition(float speed)
{
    gh::Camera* camera = playerCam.get();
    gh::CharacterController* capsule = m_CharacterController.get();
    if (!camera || !capsule) return;
    gh::Transform& cam = camera->transform();
    float drop = m_CrouchEyeDrop * m_CrouchBlend;
    if (!m_UseHeadBob) {
        // Without the bob the eye rests where the scene put it, crouching aside.
        if (drop > 0 || m_Crouched) cam.setLocalPosition({cam.localPosition().x, m_OriginalCameraPosition.y - drop, cam.localPosition().z});
        return;
    }

    gh::Vec3 newCameraPosition;
    float velocity = capsule->velocity().length();
    if (velocity > 0 && capsule->isGrounded()) {
        cam.setLocalPosition(m_HeadBob.DoHeadBob(velocity + speed * stepFactor()));
        newCameraPosition = cam.localPosition();
        newCameraPosition.y = cam.localPosition().y - m_JumpBob.Offset() - drop;
    } else {
        newCameraPosition = cam.localPosition();
        newCameraPosition.y = m_OriginalCameraPosition.y - m_JumpBob.Offset() - drop;
    }
    cam.setLocalPosition(newCameraPosition);
}

// ---- crouching and hiding ---------------------------------------------------------

void FirstPersonController::SetCapsuleCrouched(bool down)
{
    gh::CharacterController* c = m_CharacterController.get();
    m_Crouched = down;
    if (!c || m_StandHeight <= 0) return;
    float h = std::min(m_CrouchHeight, m_StandHeight);
    // The feet stay where they are: the shorter capsule's middle moves down by half the difference.
    c->height = down ? h : m_StandHeight;
    c->center = down ? m_StandCenter - gh::Vec3(0, (m_StandHeight - h) / 2, 0) : m_StandCenter;
    // The capsule's new shape holds for this step's move already.
    gh::Physics::SyncTransforms();
}

bool FirstPersonController::HeadroomToStand() const
{
    gh::CharacterController* c = m_CharacterController.get();
    if (!c) return true;
    // A ball the capsule's width, from the crouched head up by what standing adds: anything solid in
    // the way (a bed, a table, a low ceiling) keeps the player down.
    float r = c->radius * 0.95f;
    gh::Vec3 middle = transform().position() + c->center;
    gh::Vec3 top = middle + gh::Vec3(0, c->height / 2 - c->radius, 0);
    float rise = m_StandHeight - c->height + c->skinWidth;
    constexpr uint32_t kPlayer = 1u << 9, kHeld = 1u << 8;
    gh::RaycastHit hit;
    return !gh::Physics::SphereCast(top, r, gh::Vec3(0, 1, 0), hit, rise, gh::Physics::DefaultRaycastLayers & ~kPlayer & ~kHeld,
                                    gh::QueryTriggerInteraction::Ignore);
}

void FirstPersonController::UpdateCrouch(float dt)
{
    InputManager* input = InputManager::Instance();
    bool want = !DisableInput && input && input->Crouch();
    if (want && !m_Crouched) SetCapsuleCrouched(true);
    else if (!want && m_Crouched && HeadroomToStand()) SetCapsuleCrouched(false);
    float target = m_Crouched ? 1.0f : 0.0f;
    float step = m_CrouchTime > 0 ? dt / m_CrouchTime : 1.0f;
    m_CrouchBlend = m_CrouchBlend < target ? std::min(target, m_CrouchBlend + step) : std::max(target, m_CrouchBlend - step);
}

void FirstPersonController::EnterHiding(gh::Vec3 eye, gh::Quat facing)
{
    gh::Camera* camera = playerCam.get();
    m_Hidden = true;
    m_Jump = false;
    m_MoveDir = gh::Vec3::zero();
    if (gh::CharacterController* c = m_CharacterController.get()) c->setEnabled(false);
    // Upright, turned the way the place looks out, the eye (at rest, crouched or not) on `eye`.
    gh::Vec3 fwd = facing * gh::Vec3(0, 0, 1);
    fwd.y = 0;
    gh::Quat yaw = fwd.sqrLength() > 1e-6f ? gh::Quat::LookRotation(fwd) : transform().rotation();
    transform().setRotation(yaw);
    gh::Vec3 eyeLocal = camera ? camera->transform().localPosition() : gh::Vec3::zero();
    eyeLocal.x = 0;
    eyeLocal.z = 0;
    transform().setPosition(eye - yaw * eyeLocal);
    if (camera) {
        camera->transform().setLocalRotation(gh::Quat::identity());
        m_MouseLook.Init(transform(), camera->transform());
    }
    gh::Physics::SyncTransforms();
}

void FirstPersonController::LeaveHiding(gh::Vec3 floorSpot, gh::Quat facing)
{
    gh::Camera* camera = playerCam.get();
    gh::CharacterController* c = m_CharacterController.get();
    gh::Vec3 fwd = facing * gh::Vec3(0, 0, 1);
    fwd.y = 0;
    if (fwd.sqrLength() > 1e-6f) transform().setRotation(gh::Quat::LookRotation(fwd));
    // The capsule's foot on the spot, a skin above it.
    float lift = c ? c->height / 2 - c->center.y + c->skinWidth : 1.0f;
    transform().setPosition(floorSpot + gh::Vec3(0, lift, 0));
    if (camera) m_MouseLook.Init(transform(), camera->transform());
    m_Hidden = false;
    m_MoveDir = gh::Vec3::zero();
    m_PreviouslyGrounded = true;
    if (c) c->setEnabled(true);
    gh::Physics::SyncTransforms();
}

void FirstPersonController::SetSensitivity(float sens)
{
    m_MouseLook.XSensitivity = sens;
    m_MouseLook.YSensitivity = sens;
    // What the player's options hold now is in force: the next follow leaves this value alone.
    m_AppliedSensitivity = OptionsManager::Current().mouseSensitivity;
}

void FirstPersonController::SetCursorLock(bool) {}

void FirstPersonController::StartBoost(const gh::AssetRef<gh::AudioClip>& drinkClip,
                                       const gh::AssetRef<gh::AudioClip>& breathClip, float normalTime)
{
    StartRoutine(PlayerBoost(drinkClip, breathClip, normalTime));
}

gh::Routine FirstPersonController::PlayerBoost(gh::AssetRef<gh::AudioClip> drinkClip,
                                               gh::AssetRef<gh::AudioClip> breathClip, float normalTime)
{
    // The routine belongs to this component and ends with it, so `this` stays valid;
    // the audio source is another component and is looked up again after each wait.
    if (gh::AudioSource* source = m_AudioSource.get()) {
        if (source->isPlaying()) source->Stop();
        source->PlayOneShot(drinkClip);
    }
    co_await gh::WaitSeconds{drinkClip ? drinkClip->length() : 0.0f};

    m_IsWalking = false;
    co_await gh::WaitSeconds{normalTime};

    if (gh::AudioSource* source = m_AudioSource.get()) source->PlayOneShot(breathClip);
    m_IsWalking = true;
}

} // namespace game
