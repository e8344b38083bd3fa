// The layer name table.
#include "Layers.h"

namespace gh {

// A single table of names, built on first use, serves lookups in both directions and the masks
// made from them. Slots without a name hold an empty string.
static std::array<std::string, Layers::kCount>& Names()
{
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "GrabObjects";
        return n;
    }();
    return names;
}

int Layers::NameToLayer(const std::string& name)
{
    // Without this an empty name would match the first unnamed slot, which is 3 in the initial
    // table.
    if (name.empty()) return -1;
    auto& n = Names();
    for (int i = 0; i < kCount; ++i)
        if (n[size_t(i)] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer)
{
    // Static, so the returned reference stays valid after the call.
    static const std::string none;
    return layer >= 0 && layer < kCount ? Names()[size_t(layer)] : none;
}

void Layers::SetName(int layer, const std::string& name)
{
    if (layer >= 0 && layer < kCount) Names()[size_t(layer)] = name;
}

uint32_t Layers::GetMask(std::initializer_list<const char*> names)
{
    uint32_t m = 0;
    for (const char* s : names) {
        int l = NameToLayer(s);
        // "Default" and "UI" at their initial indexes 0 and 5 give 1 | 32 = 33.
        if (l >= 0) m |= 1u << l;
    }
    return m;
}

} // namespace gh
