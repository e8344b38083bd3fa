// The enemy's test yard.
#include "EnemyWorld.h"

namespace grimhold::test {

namespace {
std::string At(float x, float y, float z)
{
    gh::Vec3 p = YardPoint({x, y, z});
    return gh::Str("[", p.x, ", ", p.y, ", ", p.z, "]");
}
} // namespace

std::string EnemyYard::Scene() const
{
    return gh::Str(R"({
  "settings": {"navigation": {"agentRadius": 0.35}},
  "objects": [
    {"name": "Services", "components": [{"type": "SaveManager"}, {"type": "InputManager"},
      {"type": "AudioManager", "sounds": [
        {"clip": "GameTheme", "volume": 0.5, "loop": true}, {"clip": "ChasePlayer", "volume": 0.9, "loop": true},
        {"clip": "KillPlayer", "volume": 1}, {"clip": "Thunder", "volume": 0.8}]}]},
    {"name": "Floor", "position": )", At(0, -0.1f, 0), R"(, "scale": [30, 0.2, 30], "components": [{"type": "BoxCollider"}]},
    {"name": "Wall", "position": )", At(6, 1.5f, -6), R"(, "scale": [0.3, 3, 6], "components": [{"type": "BoxCollider"}]},
    {"id": "a", "name": "A", "position": )", At(8, 0, 8), R"(},
    {"id": "b", "name": "B", "position": )", At(-8, 0, 8), R"(},
    {"id": "c", "name": "C", "position": )", At(0, 0, -5), R"(},
    {"id": "noise1", "name": "Noise 1", "position": )", At(-6, 0.5f, -2), R"(},
    {"id": "noise2", "name": "Noise 2", "position": )", At(7, 0.5f, 2), R"(},
    {"id": "enemy", "template": "Enemy", "position": [-40, -10.2, 31], "overrides": {"root": {"Enemy": {
        "waypoints": ["a", "b", "c"], "randomWaypoint": )", randomWaypoint ? "true" : "false",
                   R"(, "walkSpeed": )", walkSpeed, R"(, "idleTime": )", idleTime, R"(}}}},
    {"id": "player", "name": "Player", "tag": "Player", "position": )", At(playerAt.x, playerAt.y, playerAt.z),
                   R"(, "components": [{"type": "CapsuleCollider", "radius": 0.35, "height": 1.8}]},
    {"name": "Fate", "components": [{"type": "PlayerManager"}]},
    {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
      {"name": "Message", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0},
                                         {"type": "Text"}, {"type": "FadingText"}]}]}
  ]})");
}

gh::Status LoadEnemyYard(TestWorld& w, const EnemyYard& yard)
{
    w.engine().prefs().SetString("NewDataKey", yard.record);
    gh::Status s = w.LoadSceneText(yard.Scene(), "yard");
    if (s) w.Step();
    return s;
}

} // namespace grimhold::test
