// A headless test world with the renderer installed (until the runtime installs it itself).
#pragma once

#include "engine/render/Renderer.h"
#include "support/TestWorld.h"

namespace grimhold::test {

struct RenderTestWorld : TestWorld {
    RenderTestWorld()
    {
        gh::RegisterRenderComponents();
        gh::InstallRender(engine(), true);
    }
};

} // namespace grimhold::test
