// Hermite evaluation and the curve's data forms.
#include "engine/anim/AnimationCurve.h"

#include "engine/core/Json.h"

#include <algorithm>
#include <cmath>

namespace gh {

// Evaluates keyframed curves and converts them to and from JSON. Evaluate first maps a time
// outside the keys back into their range with Wrap, then finds the two keys around it and blends
// them with Hermite, which scales the tangents by the segment's duration because they are slopes
// per unit of time. The search relies on keys in ascending time, an order that AddKey and
// ParseCurve both keep. ParseCurve reads a bare key array or an object with wrap modes, and
// CurveToJson writes whichever of the two forms the curve needs.
static float Hermite(const Keyframe& a, const Keyframe& b, float t)
{
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value; // a stepped segment
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * a.outTangent * dt + h01 * b.value + h11 * b.inTangent * dt;
}

// Maps a time into [start, end]. With keys from 0 to 2, Loop takes -0.5 to 1.5; PingPong works on
// a double period of 4, so 7 leaves 3, which is folded back to 1.
static float Wrap(float t, float start, float end, WrapMode mode)
{
    float len = end - start;
    if (len <= 0 || mode == WrapMode::Clamp) return std::clamp(t, start, end);
    float u = std::fmod(t - start, mode == WrapMode::PingPong ? 2 * len : len);
    // std::fmod keeps the sign of its first argument, so times before the start come out negative
    // and need one period added.
    if (u < 0) u += mode == WrapMode::PingPong ? 2 * len : len;
    if (mode == WrapMode::PingPong && u > len) u = 2 * len - u;
    return start + u;
}

float AnimationCurve::Evaluate(float t) const
{
    if (keys.empty()) return 0;
    if (keys.size() == 1) return keys[0].value;
    float start = keys.front().time, end = keys.back().time;
    if (t < start) t = Wrap(t, start, end, preWrapMode);
    else if (t > end) t = Wrap(t, start, end, postWrapMode);
    if (std::isnan(t)) return keys.front().value; // an infinite time wraps to NaN: no key to search
    if (t <= start) return keys.front().value;
    if (t >= end) return keys.back().value;
    // Here t lies strictly between the first and last key, so both the found key and the one
    // before it exist. Of several keys at one time, the last begins the segment that follows.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    return Hermite(*(it - 1), *it, t);
}

void AnimationCurve::AddKey(float time, float value, float inTangent, float outTangent)
{
    Keyframe k{time, value, inTangent, outTangent};
    // Inserting after the keys at the same time keeps the order ascending and lets the newest one
    // take effect from that time on.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float v, const Keyframe& x) { return v < x.time; });
    keys.insert(it, k);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1)
{
    // From (0, 0) to (2, 4) the slope is 2 on both inner tangents, which makes the cubic a
    // straight line. Equal times would divide by zero, so they get slope 0.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1)
{
    // Flat tangents at both ends give a slow start and stop: from 0 to 10, a quarter of the way in
    // time gives about 1.56.
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value)
{
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

static bool ParseWrap(const json& j, WrapMode& out, std::string& error)
{
    if (j.is_string()) {
        int i = 0;
        // The position of the name is the enum value, so the names must stay in the order of
        // WrapMode.
        for (const char* n : EnumNames<WrapMode>::names) {
            if (j.get<std::string>() == n) { out = WrapMode(i); return true; }
            ++i;
        }
    }
    error = "unknown wrap mode " + j.dump() + " (Clamp, Loop or PingPong)";
    return false;
}

bool ParseCurve(const json& j, AnimationCurve& out, std::string& error)
{
    // Starts from an empty curve with Clamp on both sides. After a failure `out` may hold part of
    // the data and must not be used.
    out = {};
    const json* keys = &j;
    if (j.is_object()) {
        for (auto& [k, _] : j.items())
            if (k != "keys" && k != "preWrap" && k != "postWrap") { error = "unknown key \"" + k + "\" in a curve"; return false; }
        if (j.contains("preWrap") && !ParseWrap(j["preWrap"], out.preWrapMode, error)) return false;
        if (j.contains("postWrap") && !ParseWrap(j["postWrap"], out.postWrapMode, error)) return false;
        if (!j.contains("keys")) { error = "a curve needs \"keys\""; return false; }
        keys = &j["keys"];
    }
    if (!keys->is_array()) { error = "expected a curve: [[time, value, inTangent, outTangent], ...]"; return false; }
    for (const json& k : *keys) {
        if (!k.is_array() || k.size() < 2 || k.size() > 4) { error = "a key is [time, value] or [time, value, inTangent, outTangent]"; return false; }
        float f[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < k.size(); ++i) {
            // Only tangents may be infinite (a step); times and values are finite.
            if (i >= 2 && k[i].is_string() && (k[i] == "inf" || k[i] == "-inf")) f[i] = k[i] == "inf" ? INFINITY : -INFINITY;
            else if (k[i].is_number()) {
                if (!GetFinite(k[i], f[i])) { error = "a key value is out of range"; return false; }
            } else { error = "key values must be numbers"; return false; }
        }
        // Equal times are accepted: two keys at one time make the value jump there.
        if (!out.keys.empty() && f[0] < out.keys.back().time) { error = "curve keys must be in ascending time"; return false; }
        out.keys.push_back({f[0], f[1], f[2], f[3]});
    }
    return true;
}

json CurveToJson(const AnimationCurve& c)
{
    json keys = json::array();
    // JSON has no infinity, so stepped tangents are written as the strings that ParseCurve reads
    // back.
    auto num = [](float v) { return std::isinf(v) ? json(v > 0 ? "inf" : "-inf") : json(v); };
    for (const Keyframe& k : c.keys) keys.push_back({k.time, k.value, num(k.inTangent), num(k.outTangent)});
    // The bare array implies Clamp on both sides, so the object form is needed only for another
    // wrap mode.
    if (c.preWrapMode == WrapMode::Clamp && c.postWrapMode == WrapMode::Clamp) return keys;
    return {{"keys", keys},
            {"preWrap", EnumNames<WrapMode>::names[int(c.preWrapMode)]},
            {"postWrap", EnumNames<WrapMode>::names[int(c.postWrapMode)]}};
}

} // namespace gh
