// Layers by name and index (32 of them) and the layer masks queries take.
// The names come from the project settings; "Default" is layer 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace gh {

class Layers {
public:
    static constexpr int kCount = 32;
    static int NameToLayer(const std::string& name); // -1 when unknown
    static const std::string& LayerToName(int layer);
    static void SetName(int layer, const std::string& name);
    // Mask of the named layers; unknown names are skipped.
    static uint32_t GetMask(std::initializer_list<const char*> names);
    static constexpr uint32_t kAll = 0xffffffffu;
};

} // namespace gh
