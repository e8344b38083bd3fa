// Scripted input as a modder or a broken tool writes it: any text parses or
// fails with a line number, in time linear in its length; a script that parses
// holds only frames, keys, buttons and axes the game knows, in frame order, and
// plays through the input layer without a crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

// The input state lives in the engine.
std::unique_ptr<gh::Engine>& TheEngine()
{
    static std::unique_ptr<gh::Engine> e;
    return e;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheEngine() = std::make_unique<gh::Engine>();
    gh::Log::SetStderr(std::getenv("GRIMHOLD_FUZZ_LOG") != nullptr); // quiet unless asked
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    auto events = gh::ParseInputScript(text);
    if (!events) {
        FUZZ_CHECK(events.error().rfind("input script line ", 0) == 0);
        return 0;
    }
    gh::Input::Reset();
    uint64_t last = 0;
    for (const gh::InputEvent& e : events.value()) {
        FUZZ_CHECK(e.frame >= 1 && e.frame <= gh::kMaxScriptFrame && e.frame >= last);
        last = e.frame;
        switch (e.kind) {
        case gh::InputEvent::KeyDown:
        case gh::InputEvent::KeyPress:
            FUZZ_CHECK(e.key != gh::KeyCode::None);
            gh::Input::SetKey(e.key, true, gh::InputSource::Script);
            break;
        case gh::InputEvent::KeyUp: gh::Input::SetKey(e.key, false, gh::InputSource::Script); break;
        case gh::InputEvent::ButtonDown:
        case gh::InputEvent::ButtonPress:
            FUZZ_CHECK(gh::IsKnownButton(e.name));
            gh::Input::SetButton(e.name, true, gh::InputSource::Script);
            break;
        case gh::InputEvent::ButtonUp: gh::Input::SetButton(e.name, false, gh::InputSource::Script); break;
        case gh::InputEvent::Axis:
            FUZZ_CHECK(gh::IsKnownAxis(e.name) && std::isfinite(e.value));
            gh::Input::SetAxis(e.name, e.value, gh::InputSource::Script);
            break;
        }
        gh::Input::BeginFrame();
        for (const char* axis : gh::kAxisNames) FUZZ_CHECK(std::isfinite(gh::Input::GetAxis(axis)));
    }
    return 0;
}
