// Lights of the lit shader: point and spot lights with a range, directional
// lights everywhere. Disabling the component (a flickering lamp) turns it off.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

namespace gh {

enum class LightType { Spot, Directional, Point };
template <> struct EnumNames<LightType> {
    static constexpr const char* names[] = {"Spot", "Directional", "Point"};
};

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1.0f;  // multiplies the colour; 0..8 is the useful span
    float range = 10.0f;     // world units; point and spot lights reach nothing beyond it
    float spotAngle = 30.0f; // degrees, the full cone of a spot light
    // Its light is in the lightmaps: surfaces with a lightmap leave it out, the rest
    // (what moves) still take it. Lights that move or change stay false.
    bool baked = false;
    // A lamp that flickers in place: its light at intensity 1 and in white is in the lightmaps'
    // fourth channel, which a lightmapped surface scales by the nearest such lamp's colour times
    // its live intensity (so it flickers with its shadows and bounces, at no cost per light); the
    // rest take it as a light. Only for lights that never move.
    bool bakedFlicker = false;
    bool shadows = false;    // a spot light that casts shadows (one per frame: the one nearest the view)
    int shadowCullingMask = -1; // layers whose renderers cast its shadow (a bit per layer)

    void OnEnable();
    void OnDisable();

    static void Fields(auto& f)
    {
        f("lightType", &Light::type);
        f("color", &Light::color);
        f("intensity", &Light::intensity);
        f("range", &Light::range);
        f("spotAngle", &Light::spotAngle);
        f("baked", &Light::baked);
        f("bakedFlicker", &Light::bakedFlicker);
        f("shadows", &Light::shadows);
        f("shadowCullingMask", &Light::shadowCullingMask);
    }
};

} // namespace gh
