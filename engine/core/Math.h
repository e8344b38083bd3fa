// Vectors, quaternions and matrices for the engine.
// Conventions: Y up, +Z forward, left-handed; Euler angles in degrees,
// applied Z, then X, then Y. Matrices are column-major (OpenGL layout).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gh {

// Small float value types for points, directions, colours, rotations and transforms, with the free
// functions that combine them. Angles are passed in degrees, and AngleAxis turns them into radians
// just before it calls sine and cosine. A Quat turns a Vec3 through its operator*, and a Mat4
// holds rotation, scale, translation and projection in one value. Default construction gives a
// usable neutral value: zero vectors, the identity rotation and the identity matrix.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    // Compares components exactly, so two results that differ by rounding are unequal; use
    // Approximately per component for computed values.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float sqrLength() const { return x * x + y * y; }
    // A length of 1e-6 or less gives the zero vector, which avoids dividing by zero. Callers that
    // need a unit direction must handle that case.
    Vec2 normalized() const { float l = length(); return l > 1e-6f ? *this / l : Vec2{}; }
};

// Four floats with no arithmetic: a texture's scale (x, y) and offset (z, w), and such.
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vec4&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    // Takes 0 for x, 1 for y and 2 for z; the index is not checked.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    // Needs no square root, so range tests can compare it with the squared radius.
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const { float l = length(); return l > 1e-6f ? *this / l : Vec3{}; }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Operand order sets the sign: Cross(right, up) gives forward (0, 0, 1), and swapping the two
// gives back.
constexpr Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).length(); }
// t is not clamped: from 0 to 10, a t of 1.5 gives 15. Clamp it first if overshoot matters.
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
// Dividing by the squared length lets n have any length. For v = (3, 4, 0) and n = (0, 2, 0), the
// factor is 8 / 4 = 2, so (0, 4, 0) is removed and (3, 0, 0) remains. A near-zero n defines no
// plane and leaves v unchanged.
inline Vec3 ProjectOnPlane(Vec3 v, Vec3 n) { float d = n.sqrLength(); return d < 1e-12f ? v : v - n * (Dot(v, n) / d); }
inline Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDelta)
{
    Vec3 d = target - cur;
    float l = d.length();
    // Returning target itself stops overshoot and lets callers test for arrival with ==. With
    // maxDelta 3, going from 0 to 10 gives 3, while going from 9 lands on 10. The second test
    // keeps the division below away from a zero length.
    if (l <= maxDelta || l < 1e-6f) return target;
    return cur + d / l * maxDelta;
}

// Channels are not clamped, and alpha defaults to 1, so a colour built from three values is
// opaque.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
};

// Needs lo <= hi; std::clamp has undefined behaviour otherwise.
inline float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float LerpF(float a, float b, float t) { return a + (b - a) * t; }
// The tolerance is 1e-6 of the larger magnitude, but at least 1e-6, so values near zero can still
// match. Around 1000 it is about 0.001.
inline bool Approximately(float a, float b) { return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f); }
// Maps an angle to (-180, 180].
inline float WrapAngle(float deg)
{
    // fmod keeps the sign of its input and leaves a value between -360 and 360, so one correction
    // is enough. 270 becomes -90, and -540 becomes -180 and then 180. DeltaAngle from 350 to 10
    // passes in -340 and gets 20.
    deg = std::fmod(deg, 360.0f);
    if (deg > 180.0f) deg -= 360.0f;
    if (deg <= -180.0f) deg += 360.0f;
    return deg;
}
// The shortest signed difference from a to b, in degrees.
inline float DeltaAngle(float a, float b) { return WrapAngle(b - a); }

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat identity() { return {}; }
    static Quat AngleAxis(float deg, Vec3 axis)
    {
        Vec3 a = axis.normalized();
        // A quaternion stores half the angle. For 90 degrees about (0, 2, 0), the axis becomes (0,
        // 1, 0), h is 45 degrees and the result is about (0, 0.707, 0, 0.707).
        float h = deg * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Z first, then X, then Y: q = qy * qx * qz.
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
    // Rotation whose +Z points along forward and whose +Y is as close to up as possible.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::up());
    static Quat FromToRotation(Vec3 from, Vec3 to);
    static Quat Slerp(Quat a, Quat b, float t);
    static Quat RotateTowards(Quat from, Quat to, float maxDegrees);
    static float Angle(Quat a, Quat b);

    // Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
    // This is the conjugate, which equals the inverse just for unit quaternions; normalise first
    // if the length may have drifted.
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const
    {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    // Order matters: for unit quaternions (a * b) * v equals a * (b * v), so the right operand
    // turns the vector first.
    Quat operator*(Quat o) const
    {
        return {w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w,
                w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(Vec3 v) const
    {
        Vec3 q{x, y, z};
        // Gives the same result as q * v * inverse(q) for a unit q, with two cross products. For
        // 90 degrees about Y and v = (0, 0, 1), t is (1.414, 0, 0), t * w adds (1, 0, 0), and the
        // last cross adds (0, 0, -1), leaving (1, 0, 0).
        Vec3 t = Cross(q, v) * 2.0f;
        return v + t * w + Cross(q, t);
    }
};

// For unit inputs the magnitude is the cosine of half the angle between the rotations. The sign
// can be negative even for equal rotations, because q and -q turn vectors alike.
inline float DotQ(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column-major: m[col*4+row]

    // Takes the row first although storage runs by column: at(0, 3) is m[12]. Neither index is
    // checked.
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    static Mat4 identity() { return {}; }
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    static Mat4 Translate(Vec3 t);
    // Left-handed perspective looking along +Z; clip depth -1..1 (OpenGL).
    static Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    static Mat4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    Mat4 operator*(const Mat4& o) const;
    Vec3 MultiplyPoint(Vec3 p) const;   // with perspective divide
    Vec3 MultiplyVector(Vec3 v) const;  // no translation
    Mat4 inverse() const;
    Mat4 transposed() const;
};

} // namespace gh
