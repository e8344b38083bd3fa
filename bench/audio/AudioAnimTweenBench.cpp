// One frame of the presentation modules at game load: 32 playing sources,
// 1,000 running tweens and one animator driving a rig of 20 parts.
// Target: at most 0.2 ms per frame (median, Release).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

namespace {

// Controller with a single looping state, one second long, and two curves for each part: 20 parts
// make 40 curves. The paths "Part0", "Part1" and so on must match the names of the children the
// benchmark puts under the enemy.
gh::json RigController(int parts)
{
    gh::json curves = gh::json::array();
    for (int i = 0; i < parts; ++i) {
        std::string path = "Part" + std::to_string(i);
        // The first and last keys hold the same value in both curves, so the motion has no jump
        // where the loop starts over.
        curves.push_back({{"path", path}, {"property", "localEulerAngles.x"}, {"keys", {{0, 0, 0, 0}, {0.5, 30, 0, 0}, {1, 0, 0, 0}}}});
        curves.push_back({{"path", path}, {"property", "localPosition.y"}, {"keys", {{0, 0, 0, 0}, {0.25, 0.1, 0, 0}, {0.75, -0.1, 0, 0}, {1, 0, 0, 0}}}});
    }
    gh::json walk = {{"length", 1}, {"loop", true}, {"curves", curves}};
    return {{"parameters", {{{"name", "RunSpeed"}, {"type", "Float"}, {"default", 1}}}},
            {"states", {{{"name", "Walk"}, {"clip", walk}, {"speedParameter", "RunSpeed"}}}}};
}

// Arguments: playing sources, running tweens, animated parts of the one animator.
void BM_PresentationFrame(benchmark::State& state)
{
    // Read in the order of Args and ArgNames at the registration below.
    const int sources = int(state.range(0)), tweens = int(state.range(1)), parts = int(state.range(2));
    gh::Engine engine;
    gh::RegisterAudioComponents();
    gh::RegisterAnimComponents();
    // The same value a headless run passes, so no sound device is needed.
    gh::InstallAudio(engine, false);
    gh::InstallTween(engine);
    gh::InstallAnim(engine);

    // Four seconds of silence in one channel, 88,200 samples, shared by all the sources.
    std::vector<int16_t> samples(22050 * 4);
    auto clip = gh::AudioClip::Create("GameTheme", 1, 22050, std::move(samples));
    for (int i = 0; i < sources; ++i) {
        auto* s = engine.CreateGameObject("speaker")->AddComponent<gh::AudioSource>();
        s->setClip(clip);
        // Without looping the sources would fall silent after four seconds of stepped time and the
        // load would shrink during the measurement.
        s->loop = true;
        // Odd sources are spatial and even ones are not: 16 of each for 32.
        s->spatialBlend = i % 2 ? 1.0f : 0.0f;
        s->transform().setPosition({float(i), 0, 2});
        s->Play();
    }
    engine.CreateGameObject("camera")->AddComponent<gh::AudioListener>();

    // Sized before any tween starts, as each writes to its own index through a reference and
    // nothing grows the vector later.
    std::vector<float> sink(size_t(tweens / 2));
    // Durations run from 1.0 to 1.6 s, so the tweens do not all turn round in the same frame;
    // ping-pong keeps them running.
    for (int i = 0; i < tweens / 2; ++i)
        gh::Tween::Value(0, 1, 1.0f + float(i % 7) * 0.1f, [&sink, i](float v) { sink[size_t(i)] = v; }).setLoopPingPong();
    // Takes the rest, so an odd count still adds up: 5 gives 2 value tweens and 3 moves.
    for (int i = 0; i < tweens - tweens / 2; ++i) {
        gh::GameObject* go = engine.CreateGameObject("prop");
        gh::Tween::MoveLocal(go, {0, 1, 0}, 2.0f).setEase(gh::Ease::InOutCubic).setLoopPingPong();
    }

    gh::GameObject* enemy = engine.CreateGameObject("Enemy");
    for (int i = 0; i < std::max(parts, 1); ++i)
        engine.CreateGameObject("Part" + std::to_string(i))->transform().SetParent(&enemy->transform(), false);
    // With no parts there is no animator, which keeps its cost out of the audio and tween cases.
    if (parts > 0) {
        auto* anim = enemy->AddComponent<gh::Animator>();
        anim->controller.asset = gh::AnimatorController::FromJson(RigController(parts), "Rig").value();
    }

    // Gets first-frame work out of the way before timing starts.
    for (int i = 0; i < 10; ++i) engine.Step(1.0f / 60.0f);
    // Ten steps are about 0.17 s, where the height curve is still rising towards 0.1 at 0.25 s;
    // exactly 0 means the animator did not drive the part.
    if (parts > 0 && enemy->transform().GetChild(0)->localPosition().y == 0.0f) state.SkipWithError("the rig does not move");
    for (auto _ : state) engine.Step(1.0f / 60.0f);
    // Reported with the times to show that the load was still running at the end.
    state.counters["tweens"] = gh::Tween::RunningCount();
    state.counters["sources"] = double(gh::AudioSystem::Current()->playingCount());
    benchmark::DoNotOptimize(sink.data());
}
// The whole load first, then each module alone.
BENCHMARK(BM_PresentationFrame)
    ->Args({32, 1000, 20})
    ->Args({32, 0, 0})
    ->Args({0, 1000, 0})
    ->Args({0, 0, 20})
    ->ArgNames({"sources", "tweens", "parts"})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
