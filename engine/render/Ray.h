// A half-line in world space, as cameras make them for picking and physics casts.
#pragma once

#include "engine/core/Math.h"

namespace gh {

struct Ray {
    Vec3 origin;
    Vec3 direction = Vec3::forward(); // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace gh
