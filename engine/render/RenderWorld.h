// The drawable things that are live this frame: components join in OnEnable
// and leave in OnDisable (which also runs on destruction), so the renderer
// never walks the whole scene and never holds a component past its life.
#pragma once

#include <algorithm>
#include <vector>

namespace gh {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class RoomPortal;
class RoomVolume;

struct RenderWorld {
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<MeshRenderer*> renderers;
    std::vector<ParticleSystem*> particles;
    std::vector<RoomVolume*> rooms;     // for culling by rooms and doorways (Portals.h)
    std::vector<RoomPortal*> portals;

    static RenderWorld& Get();

    template <class T> static void Add(std::vector<T*>& list, T* item)
    {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    template <class T> static void Remove(std::vector<T*>& list, T* item)
    {
        auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) list.erase(it); // keeps the order: cameras of equal depth stay in enable order
    }
};

} // namespace gh
