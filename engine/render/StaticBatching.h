// Static batching: the mesh renderers under the object that carries this component
// never move, so before the first frame they are merged, per material and per cell
// of the floor plan (cellSize units square), into one mesh each, drawn by a renderer
// on a child "Static Batch" object; the originals stop drawing (their colliders stay).
// Materials that look the same (colour, texture pixels, tiling, modes) count as one,
// so models painted from the same palette share their batches. Cells keep the
// batches small enough to cull and to light from the lamps of their own room.
//   { "name": "House", "components": [ { "type": "StaticBatching", "cellSize": 6 } ] }
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

namespace gh {

class StaticBatching : public Component {
public:
    float cellSize = 6;

    static void Fields(auto& f) { f("cellSize", &StaticBatching::cellSize); }
    void Start();

    int batches() const { return m_batches; }     // renderers made
    int merged() const { return m_merged; }       // renderers merged into them

private:
    int m_batches = 0, m_merged = 0;
};

} // namespace gh
