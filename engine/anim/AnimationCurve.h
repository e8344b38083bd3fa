// Animation curves: keyframes with in/out tangents, evaluated as cubic Hermite
// segments, with clamp, loop and ping-pong wrapping outside the keys. Used by
// animation clips and directly by game code (head bob, field-of-view kick).
// In scene files: [[time, value, inTangent, outTangent], ...] or
// {"keys": [...], "preWrap": "Clamp", "postWrap": "Loop"}.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Fields.h"

namespace gh {

struct Keyframe {
    float time = 0;       // seconds (or whatever unit the curve's user reads)
    float value = 0;
    float inTangent = 0;  // slope arriving at the key; infinite: hold the previous value
    float outTangent = 0; // slope leaving the key; infinite: hold this value to the next key
};

enum class WrapMode { Clamp, Loop, PingPong };
template <> struct EnumNames<WrapMode> {
    static constexpr const char* names[] = {"Clamp", "Loop", "PingPong"};
};

class AnimationCurve {
public:
    std::vector<Keyframe> keys; // ascending times
    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

    AnimationCurve() = default;
    AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}

    // No keys: 0. One key: its value.
    float Evaluate(float time) const;
    void AddKey(float time, float value, float inTangent = 0, float outTangent = 0);
    float length() const { return keys.empty() ? 0 : keys.back().time - keys.front().time; }

    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);
};

// Reads either curve form; false with `error` set on bad data.
bool ParseCurve(const json& j, AnimationCurve& out, std::string& error);
json CurveToJson(const AnimationCurve& c);

template <> struct FieldTraits<AnimationCurve> {
    static bool Read(const json& j, AnimationCurve& v, ReadContext& c)
    {
        std::string error;
        if (!ParseCurve(j, v, error)) return c.Fail(error);
        return true;
    }
    static json Write(const AnimationCurve& v, WriteContext&) { return CurveToJson(v); }
};

} // namespace gh
