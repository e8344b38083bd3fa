// Scene switching, immediate and asynchronous.
#include "SceneManager.h"

#include <chrono>
#include <cmath>

#include "engine/core/Json.h"
#include "engine/core/LoadJobs.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneBuilder.h"

namespace gh {

namespace {

struct BuildList {
    std::vector<std::string> paths;
};
// Returns the stored list itself, so SetBuildList assigns through it. A path's position in the
// list is its build index.
std::vector<std::string>& Build() { return EngineState<BuildList>().paths; }

// Makes a parsed document the active scene. The old scenes are removed in the callback that Build
// runs only after the new one is complete, so a document that fails to build leaves them in place
// and the previous scene becomes active again.
Status Activate(const json& doc, const std::string& path, int buildIndex)
{
    Engine& e = Engine::Get();
    SceneInfo* scene = e.CreateScene(SceneManager::NameOfPath(path), path, buildIndex);
    SceneInfo* previousActive = e.activeScene();
    // Done before the build so that code running in the new scene's Awakes, such as an Instantiate
    // without a parent, already works in the new scene.
    e.SetActiveScene(scene);
    // The scene's pictures decode on workers while it is built; all are in by the end.
    LoadJobs::Batch decoding;
    Status s = SceneBuilder::Build(doc, path, scene, [&] {
        // The new scene is complete: the old ones go before its first Awake.
        for (GameObject* go : e.objects()) {
            // Only roots are picked out here. Objects that have no scene, or whose scene is
            // persistent, are carried over.
            if (go->transform().parent()) continue;
            SceneInfo* sc = go->scene();
            if (sc && sc != scene && !sc->persistent) e.Destroy(go);
        }
        e.FlushDestroyed();
        // Loaded from inside a frame, the old objects go at its end: their scene records stay till then.
        if (!e.insideMoments()) e.DropScenesExcept(scene);
    });
    if (!s) {
        e.SetActiveScene(previousActive);
        return s;
    }
    Log::Info("Scene " + scene->name + " loaded");
    return Ok{};
}

// Rounds to the nearest millisecond: 0.0168 seconds gives 17.
long long Ms(double seconds) { return std::llround(seconds * 1000); }

// Advances asynchronous loads at the end of each frame.
class SceneLoadSystem : public EngineSystem {
public:
    struct Pending {
        // Shared with the caller of LoadSceneAsync, who follows the load through it.
        std::shared_ptr<AsyncOperation> op;
        int buildIndex = -1;
        std::string path;
        int stage = 0; // 0 requested, 1 text read, 2 parsed
        std::string text;
        json doc;
    };
    std::vector<Pending> pending;
    // The load whose scene was built at the end of the last frame, and when: its first frame is timed too.
    std::shared_ptr<AsyncOperation> built;
    std::string builtName;
    std::chrono::steady_clock::time_point builtAt;

    // Moves each load on by one stage per call, so a load takes at least three frame ends: read,
    // parse, build. Each stage runs to completion here, and spreading them out keeps their costs
    // from landing in a single frame.
    void OnFrameEnd() override
    {
        if (built) {
            built->firstFrameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - builtAt).count();
            Log::Info(Str("Scene ", builtName, " first frame: ", Ms(built->firstFrameSeconds), " ms"));
            // Released so that the time is taken once. A scene built at the end of frame 10 is
            // measured at the end of frame 11.
            built.reset();
        }
        // Activating a scene runs its Awakes, which may ask for more loads: work on a list of our own.
        std::vector<Pending> work;
        work.swap(pending);
        std::vector<Pending> keep;
        for (Pending& p : work) {
            bool finished = false;
            const auto started = std::chrono::steady_clock::now();
            auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
            if (p.stage == 0) {
                auto text = ReadTextFile(p.path);
                p.op->readSeconds = seconds();
                if (!text) {
                    fail(p, text.error());
                    finished = true;
                } else {
                    p.text = std::move(text.value());
                    p.stage = 1;
                    p.op->progress = 0.45f;
                }
            } else if (p.stage == 1) {
                auto doc = ParseJson(p.text, p.path);
                p.op->parseSeconds = seconds();
                p.text.clear();
                if (!doc) {
                    fail(p, doc.error());
                    finished = true;
                } else {
                    p.doc = std::move(doc.value());
                    p.stage = 2;
                    p.op->progress = 0.9f;
                }
            } else if (p.op->allowSceneActivation) {
                Status s = Activate(p.doc, p.path, p.buildIndex);
                p.op->buildSeconds = seconds();
                if (!s) fail(p, s.error());
                else {
                    Log::Info(Str("Scene ", SceneManager::NameOfPath(p.path), " load: read ", Ms(p.op->readSeconds), " ms, parsed ",
                                  Ms(p.op->parseSeconds), " ms, built ", Ms(p.op->buildSeconds), " ms"));
                    built = p.op;
                    builtName = SceneManager::NameOfPath(p.path);
                    builtAt = std::chrono::steady_clock::now();
                    p.op->progress = 1.0f;
                    p.op->isDone = true;
                }
                // Set for a failed activation too, so a document that does not build is not tried
                // again.
                finished = true;
            }
            if (!finished) keep.push_back(std::move(p));
        }
        // Loads still under way keep their place ahead of the new ones, which have their first
        // stage at the next frame end.
        for (Pending& p : pending) keep.push_back(std::move(p)); // asked for while these ran
        pending = std::move(keep);
    }

    // Ends a load with an error. Progress stays where it was, so a caller has to look at isDone
    // and error rather than wait for 1.0.
    static void fail(Pending& p, const std::string& error)
    {
        Log::Error("Scene load failed: " + error);
        p.op->error = error;
        p.op->isDone = true;
    }
};

// Finds the system in the engine or adds it on first use, so LoadSceneAsync works whether or not
// Install ran before.
SceneLoadSystem& System()
{
    Engine& e = Engine::Get();
    if (auto* s = e.GetSystem<SceneLoadSystem>()) return *s;
    return *e.AddSystem(std::make_unique<SceneLoadSystem>(), 1000);
}

} // namespace

void SceneManager::SetBuildList(std::vector<std::string> paths) { Build() = std::move(paths); }
const std::vector<std::string>& SceneManager::buildList() { return Build(); }
int SceneManager::sceneCountInBuildSettings() { return int(Build().size()); }

std::string SceneManager::GetScenePathByBuildIndex(int index)
{
    return index >= 0 && index < int(Build().size()) ? Build()[size_t(index)] : std::string();
}

// Takes the part after the last slash and drops the last extension: "scenes/level.one.json" gives
// "level.one". Only forward slashes separate folders.
std::string SceneManager::NameOfPath(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// The first match wins, so when two paths share a file name the later one can be reached only by
// index. Returns -1 when there is none.
int SceneManager::BuildIndexByName(const std::string& name)
{
    for (size_t i = 0; i < Build().size(); ++i)
        if (NameOfPath(Build()[i]) == name) return int(i);
    return -1;
}

SceneInfo* SceneManager::GetActiveScene() { return Engine::Get().activeScene(); }

// Reads, parses and activates within this call, so the old scene's objects may be gone when it
// returns. Code running in a scene should use LoadScene, which waits for the end of the frame.
Status SceneManager::LoadSceneFileNow(const std::string& path, int buildIndex)
{
    auto doc = SceneBuilder::ReadFile(path);
    if (!doc) return Status::Fail(doc.error());
    return Activate(doc.value(), path, buildIndex);
}

Status SceneManager::LoadSceneNow(int buildIndex)
{
    std::string path = GetScenePathByBuildIndex(buildIndex);
    if (path.empty()) return Status::Fail("no scene at build index " + std::to_string(buildIndex));
    return LoadSceneFileNow(path, buildIndex);
}

void SceneManager::LoadScene(int buildIndex)
{
    // The index is turned into a path when the callback runs, not now. The caller gets no result;
    // a failure is only logged.
    Engine::Get().AtEndOfFrame([buildIndex] {
        Status s = LoadSceneNow(buildIndex);
        if (!s) Log::Error("Scene load failed: " + s.error());
    });
}

void SceneManager::LoadScene(const std::string& name)
{
    int index = BuildIndexByName(name);
    if (index < 0) {
        Log::Error("Scene load failed: no scene named \"" + name + "\" in the build");
        return;
    }
    LoadScene(index);
}

// Never returns null: a bad index gives an operation that is already done and carries the error.
// The path is looked up here, so changing the build list later does not affect a load already
// requested.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex)
{
    auto op = std::make_shared<AsyncOperation>();
    std::string path = GetScenePathByBuildIndex(buildIndex);
    if (path.empty()) {
        op->error = "no scene at build index " + std::to_string(buildIndex);
        op->isDone = true;
        Log::Error("Scene load failed: " + op->error);
        return op;
    }
    SceneLoadSystem::Pending p;
    p.op = op;
    p.buildIndex = buildIndex;
    p.path = path;
    System().pending.push_back(std::move(p));
    return op;
}

void SceneManager::Install(Engine&)
{
    System();
    // The check lets Install run again without registering the template loader a second time.
    if (!Assets::HasLoader<Template>()) {
        Assets::RegisterJsonLoader<Template>(
            "templates", "template", [](const json& doc, const std::string& name, const std::string& file) {
                auto t = std::make_shared<Template>();
                t->name = name;
                t->file = file;
                t->root = doc;
                return Result<std::shared_ptr<Template>>(t);
            });
    }
}

} // namespace gh
