// The enemy's test yard.
#include "EnemyWorld.h"

namespace grimhold::test {

// Joins fixed JSON with the yard's settings. YardJson shifts yard points into the world, so A at
// (8, 0, 8) becomes [-32, -10.2, 39]. The enemy's own position is written out and must stay equal
// to kYardOrigin, or the yard no longer lies around it.
std::string EnemyYard::Scene() const
{
    // The floor's centre is at -0.1 and it is 0.2 thick, so its top is yard height 0. Waypoints
    // are linked by id ("a"), while the log shows their names ("A").
    return gh::Str(R"({
  "settings": {"navigation": {"agentRadius": 0.35}},
  "objects": [
    {"name": "Services", "components": [{"type": "SaveManager"}, {"type": "InputManager"},
      {"type": "AudioManager", "sounds": [
        {"clip": "GameTheme", "volume": 0.5, "loop": true}, {"clip": "ChasePlayer", "volume": 0.9, "loop": true},
        {"clip": "KillPlayer", "volume": 1}, {"clip": "Thunder", "volume": 0.8}]}]},
    {"name": "Floor", "position": )", YardJson(0, -0.1f, 0), R"(, "scale": [30, 0.2, 30], "components": [{"type": "BoxCollider"}]},
    {"name": "Wall", "position": )", YardJson(6, 1.5f, -6), R"(, "scale": [0.3, 3, 6], "components": [{"type": "BoxCollider"}]},
    {"id": "a", "name": "A", "position": )", YardJson(8, 0, 8), R"(},
    {"id": "b", "name": "B", "position": )", YardJson(-8, 0, 8), R"(},
    {"id": "c", "name": "C", "position": )", YardJson(0, 0, -5), R"(},
    {"id": "noise1", "name": "Noise 1", "position": )", YardJson(-6, 0.5f, -2), R"(},
    {"id": "noise2", "name": "Noise 2", "position": )", YardJson(7, 0.5f, 2), R"(},
    {"id": "enemy", "template": "Enemy", "position": [-40, -10.2, 31], "overrides": {"root": {"Enemy": {
        "waypoints": ["a", "b", "c"], "randomWaypoint": )", randomWaypoint ? "true" : "false",
                   R"(, "walkSpeed": )", walkSpeed, R"(, "idleTime": )", idleTime, R"(}}}},
    {"id": "player", "name": "Player", "tag": "Player", "position": )", YardJson(playerAt.x, playerAt.y, playerAt.z),
                   R"(, "components": [{"type": "CapsuleCollider", "radius": 0.35, "height": 1.8}]},
    {"name": "Fate", "components": [{"type": "PlayerManager"}]},
    {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
      {"name": "Message", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0},
                                         {"type": "Text"}, {"type": "FadingText"}]}]}
  ]})");
}

gh::Status LoadEnemyYard(TestWorld& w, const EnemyYard& yard)
{
    // The record must be stored before the scene is loaded, so that the enemy finds these settings
    // when it starts.
    w.engine().prefs().SetString("NewDataKey", yard.record);
    gh::Status s = w.LoadSceneText(yard.Scene(), "yard");
    // A failed load is not stepped; its status goes back to the caller, whose assertion then ends
    // the test.
    if (s) w.Step();
    return s;
}

} // namespace grimhold::test
