// The safety net under the items the escape needs (every key, the note, the handle, the rod,
// the coin, the drink, the pistol, the hammer): one that comes to rest where the player cannot
// take it, falls below the floor or leaves the house is put back at the nearest place a player
// can take it from, found on the player's own navigation mesh with the crosshair's reach rule.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "engine/scene/Fields.h"

namespace game {

class ItemSafetyNet : public gh::Component {
public:
    static inline gh::Ref<ItemSafetyNet> Instance;

    float checkEvery = 0.25f;   // seconds between looks at the items
    float restSpeed = 0.05f;    // units per second under which an item counts as still
    float restTime = 0.5f;      // seconds an item lies still before it is judged
    float belowFloor = 1.0f;    // units under the lowest walkable place that count as under the floor
    std::vector<std::string> outsideRooms; // room volumes ("Rooms") that are outside the house: the porch

    void Awake();
    void OnDestroy();
    void Update();

    // Whether a player standing somewhere he can walk to takes the item there now, by the reach
    // rule, with the view within the look's pitch limits.
    bool Takeable(gh::GameObject& item);
    // How many times an item was put back.
    int rescues() const { return m_rescues; }

    static void Fields(auto& f)
    {
        f("checkEvery", &ItemSafetyNet::checkEvery);
        f("restSpeed", &ItemSafetyNet::restSpeed);
        f("restTime", &ItemSafetyNet::restTime);
        f("belowFloor", &ItemSafetyNet::belowFloor);
        f("outsideRooms", &ItemSafetyNet::outsideRooms);
    }

private:
    struct Watched {
        gh::Ref<gh::GameObject> item;
        bool carried = false;      // it has been in the player's hand or moved: from then on it is judged at rest
        bool seen = false;         // firstAt is known
        gh::Vec3 firstAt{};        // where it lay when first watched out of a drawer, a cage or the fan
        float stillFor = 0;        // seconds lying still
        bool judged = false;       // judged takeable where it lies
        gh::Vec3 judgedAt{};
        gh::Vec3 takenFrom{};      // where it lay when last picked up: the player took it there
    };
    struct Box {
        gh::Vec3 centre, half;
        gh::Quat rotation;
    };

    void Watch();
    bool Check(Watched& w, float dt);
    bool NeedsNet(const gh::GameObject& go) const;
    bool EnsureMesh();
    bool InHouse(gh::Vec3 p, float margin = 0) const; // margin: units the rooms' volumes grow by
    enum class Reach { No, Yes, Blocked }; // Blocked: the enemy or another item is in the way
    Reach TakeableFrom(gh::GameObject& item, gh::Vec3 stand);
    void PutBack(Watched& w, const char* why);
    gh::Vec3 ClampIntoHouse(gh::Vec3 p) const;

    std::vector<Watched> m_items;
    std::vector<Box> m_house;
    std::unique_ptr<gh::NavMeshData> m_mesh;
    std::unordered_set<unsigned int> m_walkable; // the polygons the player walks to from where he wakes
    float m_floorY = 0;                      // the lowest walkable place
    float m_eyeHeight = 1.71f, m_minPitch = -80, m_maxPitch = 80;
    float m_clock = 0;
    int m_rescues = 0;
    bool m_meshTried = false;
};

} // namespace game
