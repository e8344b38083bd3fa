// glTF models: the committed models load within the phone budgets, bad files give
// an error naming the file and a placeholder (never a crash), bone matrices move a
// vertex where the hand computation puts it.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include "RenderTestWorld.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Model.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Assets.h"

namespace fs = std::filesystem;

namespace {

// Takes three bytes at a time as one 24-bit number and writes it as four letters of 6 bits. A tail
// of one or two bytes is filled up with zero bits and marked with two or one '=': the single byte
// 0xFF gives "/w==". Empty input gives an empty string.
std::string Base64(const std::vector<uint8_t>& in)
{
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) | (i + 2 < in.size() ? in[i + 2] : 0);
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? k[v & 63] : '=';
    }
    return out;
}

// Appends the raw bytes of each value in the machine's own order, which fits glTF's little-endian
// buffers on a little-endian host. Name T at the call: it decides whether a plain 0 takes four
// bytes as a float or two as an index.
template <class T> void Put(std::vector<uint8_t>& b, std::initializer_list<T> values)
{
    for (T v : values) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        b.insert(b.end(), p, p + sizeof v);
    }
}

// One triangle (positions, then three 16-bit indices) in a data-URI buffer, and what `edit` changes.
gh::json Triangle(const std::function<void(gh::json&)>& edit = {})
{
    std::vector<uint8_t> bin;
    Put<float>(bin, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    // The positions take 36 bytes and three indices 6. The fourth index is padding that brings the
    // buffer to 44, a multiple of four; no accessor reads it.
    Put<uint16_t>(bin, {0, 1, 2, 0});
    // In glTF 5126 is a 32-bit float and 5123 an unsigned 16-bit integer, so these entries must
    // agree with the Put calls above: 3 x 3 x 4 = 36 bytes of positions, then 3 x 2 = 6 of
    // indices.
    gh::json g = gh::json::parse(R"({
        "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Tri", "mesh": 0}],
        "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                      {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
        "buffers": [{"byteLength": 44}] })");
    g["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bin);
    // Runs last, so that it can overwrite anything, the data URI included. Without an edit the
    // triangle stays a valid model.
    if (edit) edit(g);
    return g;
}

// A picture of w x h as a data URI: a 1 x 1 PNG whose header says w x h (stb_image does not check its CRC).
std::string PngDataUri(int w, int h)
{
    unsigned char px[4] = {255, 0, 0, 255};
    std::vector<uint8_t> bytes;
    // The writer takes a plain function pointer, so the lambda captures nothing and gets the
    // vector through the void pointer. It appends, as the bytes may come in more than one call.
    stbi_write_png_to_func([](void* to, void* data, int size) {
        auto* b = static_cast<std::vector<uint8_t>*>(to);
        b->insert(b->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }, &bytes, 1, 1, 4, px, 4);
    // A PNG opens with 8 bytes of signature and the length and type of its header chunk, so the
    // width lies at bytes 16 to 19 and the height at 20 to 23, high byte first. 16384 is 0x4000
    // and becomes 00 00 40 00. For 1 x 1 the bytes do not change and the picture stays whole.
    for (int k = 0; k < 4; ++k) {
        bytes[size_t(16 + k)] = uint8_t(uint32_t(w) >> (24 - 8 * k));
        bytes[size_t(20 + k)] = uint8_t(uint32_t(h) >> (24 - 8 * k));
    }
    return "data:image/png;base64," + Base64(bytes);
}

// The triangle with a textured material; `edit` gives it its images.
gh::json Textured(const std::function<void(gh::json&)>& edit)
{
    // Links primitive to material 0, texture 0 and image 0, but sets no images: `edit` has to add
    // them, and since it is called without a check it must not be an empty function.
    return Triangle([&](gh::json& g) {
        g["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
        g["textures"] = {{{"source", 0}}};
        g["meshes"][0]["primitives"][0]["material"] = 0;
        edit(g);
    });
}

// A real picture outside every asset folder.
fs::path OutsidePicture()
{
    // The picture has to exist, or a refusal could be due to a file that is not there instead of
    // to where it lies. The process id keeps test runs side by side from sharing it, and later
    // calls find it already written.
    fs::path p = fs::temp_directory_path() / ("grimhold_outside_" + std::to_string(::getpid()) + ".png");
    if (!fs::exists(p)) {
        unsigned char px[4] = {1, 2, 3, 255};
        stbi_write_png(p.c_str(), 1, 1, 4, px, 4);
    }
    return p;
}

// The triangle skinned to one bone, each vertex naming `joint` as its bone (floats).
gh::json Skinned(float joint)
{
    // The first 44 bytes repeat Triangle's buffer, so its views 0 and 1 still fit. The bone
    // numbers follow at 44 and the weights at 92, each 3 vertices x 4 floats x 4 bytes = 48, which
    // makes 140 in all. Bone numbers are floats here so that a NaN can be written as one.
    std::vector<uint8_t> bin;
    Put<float>(bin, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    Put<uint16_t>(bin, {0, 1, 2, 0});
    for (int v = 0; v < 3; ++v) Put<float>(bin, {joint, 0, 0, 0});
    for (int v = 0; v < 3; ++v) Put<float>(bin, {1, 0, 0, 0});
    gh::json g = Triangle();
    g["nodes"][0]["skin"] = 0;
    // Appended after Tri, the bone becomes node 1, the number the skin lists. The skin has this
    // one joint, so 0 is the only bone number a vertex can validly name.
    g["nodes"].push_back({{"name", "Bone"}});
    g["skins"] = {{{"joints", {1}}}};
    g["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = 2;
    g["meshes"][0]["primitives"][0]["attributes"]["WEIGHTS_0"] = 3;
    g["accessors"].push_back({{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC4"}});
    g["accessors"].push_back({{"bufferView", 3}, {"componentType", 5126}, {"count", 3}, {"type", "VEC4"}});
    g["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 44}, {"byteLength", 48}});
    g["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 92}, {"byteLength", 48}});
    // Replaces the whole entry, since Triangle's own buffer ends at 44 bytes, where the bone
    // numbers begin.
    g["buffers"][0] = {{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}};
    return g;
}

// A folder of models for one test, put on the global asset search path. On the way out it empties
// the search paths and the asset cache as a whole, not just its own entries, so that no
// placeholder made from a bad file lives on into another test.
struct TempModels {
    fs::path dir = fs::temp_directory_path() / ("grimhold_models_" + std::to_string(::getpid()));
    TempModels()
    {
        fs::create_directories(dir / "models");
        gh::Assets::AddSearchPath(dir.string());
    }
    ~TempModels()
    {
        gh::Assets::ClearSearchPaths();
        gh::Assets::ClearCache();
        fs::remove_all(dir);
    }
    // Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed and
    // closed before the path is returned to be loaded. A second write under one name replaces the
    // first.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        fs::path p = dir / "models" / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const fs::path kModels = fs::path(GRIMHOLD_SOURCE_ASSETS) / "models";

} // namespace

TEST(Model, CommittedModelsLoadWithinThePhoneBudgets)
{
    // Counted so that a folder without models fails at the end instead of passing with nothing
    // checked.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(kModels)) {
        if (e.path().extension() != ".glb") continue;
        ++files;
        auto r = gh::Model::Load(e.path().string(), e.path().stem().string());
        ASSERT_TRUE(r) << r.error();
        const gh::Model& m = *r.value();
        EXPECT_FALSE(m.mesh->indices.empty()) << m.name;
        EXPECT_EQ(m.mesh->materials.size(), size_t(m.mesh->subMeshCount())) << m.name;
        for (auto& mat : m.mesh->materials)
            if (const gh::Texture* t = mat->texture.get()) {
                EXPECT_LE(t->width, 1024) << t->name;
                EXPECT_LE(t->height, 1024) << t->name;
            }
        EXPECT_LE(m.mesh->indices.size() / 3, 8000u) << m.name << ": one model should stay a small part of the scene's budget";
        // Triangles wind clockwise seen from the side their normals face, as the renderer culls.
        size_t facing = 0, total = 0;
        const auto& v = m.mesh->vertices;
        const auto& ix = m.mesh->indices;
        for (size_t t = 0; t + 2 < ix.size(); t += 3, ++total) {
            // The cross product of two edges is the normal that the winding implies. Its dot
            // product with the sum of the vertex normals is positive when both point to the same
            // side; only the sign counts, so neither needs unit length.
            gh::Vec3 face = gh::Cross(v[ix[t + 1]].position - v[ix[t]].position, v[ix[t + 2]].position - v[ix[t]].position);
            facing += gh::Dot(face, v[ix[t]].normal + v[ix[t + 1]].normal + v[ix[t + 2]].normal) > 0;
        }
        // Leaves room for 3 triangles in 100, such as one without area, whose dot product is 0 and
        // so does not count as facing. The comparison is strict, so a mesh without triangles fails
        // too.
        EXPECT_GT(double(facing), 0.97 * double(total)) << m.name;
        // A double-sided material would be drawn from behind as well and hide a wrong winding.
        for (auto& mat : m.mesh->materials) EXPECT_FALSE(mat->doubleSided) << m.name << ": " << mat->name;
    }
    EXPECT_GE(files, 8u);
}

TEST(Model, TheEnemyHasItsSkeletonAndEveryClip)
{
    auto r = gh::Model::Load((kModels / "Enemy.glb").string(), "Enemy");
    ASSERT_TRUE(r) << r.error();
    const gh::Model& m = *r.value();
    ASSERT_TRUE(m.skinned());
    EXPECT_LE(int(m.joints.size()), gh::kMaxBones);
    // The skin runs parallel to the vertices: entry i holds the bones and weights of vertex i.
    EXPECT_EQ(m.mesh->skin.size(), m.mesh->vertices.size());
    for (const char* bone : {"Head", "Jaw", "Hand.R", "Foot.L"}) EXPECT_GE(m.FindNode(bone), 0) << bone;
    for (const char* clip : {"Idle", "Walk", "Run", "Attack", "ShotFall", "Dead", "GetUp"}) {
        const gh::SkeletalAnimation* a = m.FindAnimation(clip);
        ASSERT_NE(a, nullptr) << clip;
        EXPECT_GT(a->length, 0.5f) << clip;
    }
    // Standing on the floor, facing +Z, about two metres tall.
    EXPECT_NEAR(m.mesh->boundsMin().y, 0, 0.05f);
    EXPECT_NEAR(m.mesh->boundsMax().y, 2.05f, 0.1f);
    std::vector<gh::Mat4> nodes;
    // An empty pose means the rest pose. Each matrix takes a point from its node's own space to
    // the model's, so the zero point gives the place of the joint itself.
    m.NodeMatrices({}, nodes);
    gh::Vec3 toes = nodes[size_t(m.FindNode("Foot.L"))].MultiplyPoint({0, 0.15f, 0}); // along the foot bone
    gh::Vec3 ankle = nodes[size_t(m.FindNode("Foot.L"))].MultiplyPoint({});
    EXPECT_GT(toes.z, ankle.z) << "the feet point forward";
    // Facing +Z with +X to the right puts his left at negative x; a model mirrored on import would
    // fail here.
    EXPECT_LT(nodes[size_t(m.FindNode("Hand.L"))].MultiplyPoint({}).x, 0) << "his left hand is on his left";
}

TEST(Model, KeysColourOnlyTheirHead)
{
    auto r = gh::Model::Load((kModels / "KeyRed.glb").string(), "KeyRed");
    ASSERT_TRUE(r) << r.error();
    const gh::Mesh& mesh = *r.value()->mesh;
    // The head must stay a submesh of its own and come first, since the checks below tell head and
    // blade apart by index alone.
    ASSERT_EQ(mesh.subMeshCount(), 2);
    EXPECT_EQ(mesh.materials[0]->texture.get(), nullptr) << "the head: plain, for the game to colour";
    EXPECT_NE(mesh.materials[1]->texture.get(), nullptr) << "the blade: the palette";
    // Every model fills the unit box the game scales to the item's size.
    EXPECT_NEAR(mesh.boundsMax().x - mesh.boundsMin().x, 1.0f, 1e-3f);
}

TEST(Model, BadFilesNameTheFileAndLoadAsAPlaceholder)
{
    grimhold::test::RenderTestWorld w;
    TempModels t;
    // A real model to cut in half: the first half still has a proper header, so it must be refused
    // for the bytes it lacks, unlike the garbage, which fails from its first byte.
    std::string box = ReadAll(kModels / "Box.glb");
    struct Case {
        const char* name;
        std::string bytes;
        const char* mentions;
    } cases[] = {
        {"Truncated.glb", box.substr(0, box.size() / 2), "Truncated.glb"},
        {"Garbage.glb", "this is not a model", "Garbage.glb"},
        {"NoBuffer.gltf", Triangle([](gh::json& g) { g["buffers"][0]["uri"] = "gone.bin"; }).dump(), "NoBuffer.gltf"},
        {"NoTexture.gltf", Triangle([](gh::json& g) {
             // Material, texture and image are all declared properly; only the picture file does
             // not exist, so the fault lies at the last link of the chain.
             g["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
             g["textures"] = {{{"source", 0}}};
             g["images"] = {{{"uri", "gone.png"}}};
             g["meshes"][0]["primitives"][0]["material"] = 0;
         }).dump(), "image"},
        {"TooManyBones.gltf", Triangle([](gh::json& g) {
             gh::json joints = gh::json::array();
             // One joint more than the limit. Bone i becomes node i + 1, because node 0 is the
             // triangle.
             for (int i = 0; i < gh::kMaxBones + 1; ++i) {
                 g["nodes"].push_back({{"name", "Bone" + std::to_string(i)}});
                 joints.push_back(i + 1);
             }
             g["skins"] = {{{"joints", joints}}};
             g["nodes"][0]["skin"] = 0;
         }).dump(), "too many bones"},
        {"BadIndex.gltf", Triangle([](gh::json& g) { g["accessors"][1]["count"] = 40; }).dump(), "past the end"},
        // count x stride wraps round to 0 in 64 bits: 12 x (2^62 + 1 - 1) = 3 x 2^64.
        {"Wraps.gltf", Triangle([](gh::json& g) { g["accessors"][0]["count"] = (uint64_t(1) << 62) + 1; }).dump(), "past the end"},
        {"ViewPastBuffer.gltf", Triangle([](gh::json& g) { g["bufferViews"][0]["byteLength"] = 4000; }).dump(), "past the end"},
        // A picture whose view reaches far, or a little, past its buffer: no decoder sees those bytes.
        {"ImageFarPast.gltf", Textured([](gh::json& g) { g["images"] = {{{"bufferView", 2}, {"mimeType", "image/png"}}};
                                                          // View 2 starts inside the 44-byte buffer, at 40,
                                                          // but claims a whole mebibyte from there.
                                                          g["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 40}, {"byteLength", 1 << 20}}); }).dump(),
         "past the end of its buffer"},
        {"ImageJustPast.gltf", Textured([](gh::json& g) { g["images"] = {{{"bufferView", 2}, {"mimeType", "image/png"}}};
                                                           // 36 + 12 = 48, only four bytes past the 44 the
                                                           // buffer holds.
                                                           g["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 12}}); }).dump(),
         "past the end of its buffer"},
        {"ImageHuge.gltf", Textured([](gh::json& g) { g["images"] = {{{"uri", PngDataUri(16384, 16384)}}}; }).dump(), "larger than 4096x4096"},
        // Picture URIs lead only inside the asset folders.
        {"UpAndOut.gltf", Textured([](gh::json& g) { g["images"] = {{{"uri", "../../" + OutsidePicture().filename().string()}}}; }).dump(),
         "outside the asset folders"},
        {"FarUp.gltf", Textured([](gh::json& g) { g["images"] = {{{"uri", "../../../../../../../../etc/hostname"}}}; }).dump(),
         "outside the asset folders"},
        {"Absolute.gltf", Textured([](gh::json& g) { g["images"] = {{{"uri", OutsidePicture().string()}}}; }).dump(), "image"},
        {"BufferOut.gltf", Triangle([](gh::json& g) { g["buffers"][0]["uri"] = "../../" + OutsidePicture().filename().string(); }).dump(),
         "outside the asset folders"},
        {"NanJoint.gltf", Skinned(std::nanf("")).dump(), "missing bone"},
        {"FarJoint.gltf", Skinned(7).dump(), "missing bone"},
    };
    // Each file is loaded in two ways. By its path the model loader must fail, with the full path
    // and the reason in the error; by its bare name the asset loader must succeed, with a mesh
    // that can be drawn and the reason in the log.
    for (const Case& c : cases) {
        std::string path = t.Write(c.name, c.bytes);
        auto r = gh::Model::Load(path, "Bad");
        ASSERT_FALSE(r) << c.name;
        EXPECT_NE(r.error().find(path), std::string::npos) << r.error();
        EXPECT_NE(r.error().find(c.mentions), std::string::npos) << r.error();

        // Through the asset loader a scene gets the placeholder and the log says why.
        std::string logged;
        // The sink refers to `logged`, which lives for one pass of the loop, so it must not stay
        // registered beyond that.
        int hook = gh::Log::AddSink([&](const gh::LogRecord& rec) {
            if (rec.level == gh::LogLevel::Error) logged += rec.message;
        });
        // Each case has a name of its own, since a placeholder cached under the same name by an
        // earlier pass could come back without a new log line.
        std::string stem = fs::path(c.name).stem().string();
        auto mesh = gh::Assets::Load<gh::Mesh>(stem);
        // Goes before the ASSERT, which would otherwise leave the test with the sink still
        // registered.
        gh::Log::RemoveSink(hook);
        ASSERT_TRUE(mesh) << mesh.error();
        EXPECT_FALSE(mesh.value()->indices.empty()) << "the placeholder is drawn";
        EXPECT_NE(logged.find(c.name), std::string::npos) << logged;
    }
    // A good file beside them still loads, and so do a picture and a skin done right.
    ASSERT_TRUE(gh::Model::Load(t.Write("Good.gltf", Triangle().dump()), "Good"));
    // Also proves the helper: if its pictures never loaded, the refusals above would show nothing.
    // The single red pixel must come back as exactly four RGBA bytes.
    auto pictured = gh::Model::Load(t.Write("Pictured.gltf", Textured([](gh::json& g) { g["images"] = {{{"uri", PngDataUri(1, 1)}}}; }).dump()), "P");
    ASSERT_TRUE(pictured) << pictured.error();
    EXPECT_EQ(pictured.value()->mesh->materials.at(0)->texture->pixels, (std::vector<uint8_t>{255, 0, 0, 255}));
    // The file of NanJoint and FarJoint with a bone number that exists, so it was the number alone
    // that got those two refused.
    auto skinned = gh::Model::Load(t.Write("Skinned.gltf", Skinned(0).dump()), "S");
    ASSERT_TRUE(skinned) << skinned.error();
    EXPECT_TRUE(skinned.value()->skinned());
}

TEST(Model, ABrokenAnimatedModelStandsStillAsItsPlaceholder)
{
    grimhold::test::RenderTestWorld w;
    TempModels t;
    // In a clip's asset name the part before the slash is the model and the part after it the
    // clip, so Walker/Walk below leads to this file.
    t.Write("Walker.glb", "not a model at all");
    gh::LogCapture log;
    // The clip an enemy's animator names: the model's fault is logged, the clip stands still.
    auto walk = gh::Assets::Load<gh::SkeletalAnimation>("Walker/Walk");
    ASSERT_TRUE(walk) << walk.error();
    // No channels and no length: the clip moves no bone, yet an animator can hold it like any
    // other.
    EXPECT_TRUE(walk.value()->channels.empty());
    EXPECT_EQ(walk.value()->length, 0);
    EXPECT_TRUE(log.contains("Walker.glb"));
    // The load itself succeeds, so this flag is what tells the placeholder from a real model.
    EXPECT_TRUE(gh::Assets::Load<gh::Model>("Walker").value()->placeholder);
    // A model that is missing altogether is still the scene's fault.
    EXPECT_FALSE(gh::Assets::Load<gh::SkeletalAnimation>("Nobody/Walk"));
}

// Two bones: the root, and one at (0, 1, 0) turned 90 degrees about Z from its bind pose.
TEST(Model, BoneMatricesMoveAVertexWhereTheHandComputationPutsIt)
{
    gh::Model m;
    m.name = "Arm";
    // Each node is its name, its parent's index (-1 for the root) and its rest pose relative to
    // that parent.
    m.nodes = {{"Root", -1, {}}, {"Elbow", 0, {{0, 1, 0}, gh::Quat::AngleAxis(90, {0, 0, 1}), {1, 1, 1}}}};
    m.order = {0, 1};
    m.joints = {0, 1};
    // Entry i belongs to joint i and takes a vertex from the bind pose into the bone's own space.
    // For the elbow (1, 1, 0) becomes (1, 0, 0), which the turn makes (0, 1, 0) and the elbow's
    // place lifts to (0, 2, 0).
    m.inverseBind = {gh::Mat4::identity(), gh::Mat4::Translate({0, -1, 0})}; // bound unturned at (0, 1, 0)
    std::vector<gh::Mat4> bones;
    m.BoneMatrices({}, bones);
    ASSERT_EQ(bones.size(), 2u);
    // (1, 1, 0) is one unit along +X from the elbow; turned 90 degrees about Z it points up: (0, 2, 0).
    gh::Vec3 moved = bones[1].MultiplyPoint({1, 1, 0});
    EXPECT_NEAR(moved.x, 0, 1e-5f);
    EXPECT_NEAR(moved.y, 2, 1e-5f);
    // Half on each bone: the blend of both places, as the vertex shader sums them.
    gh::Vec3 a = bones[0].MultiplyPoint({1, 1, 0}), b = bones[1].MultiplyPoint({1, 1, 0});
    // The root's matrix leaves the point at (1, 1, 0); halfway from there to (0, 2, 0) is (0.5,
    // 1.5, 0).
    gh::Vec3 half = (a + b) * 0.5f;
    EXPECT_NEAR(half.x, 0.5f, 1e-5f);
    EXPECT_NEAR(half.y, 1.5f, 1e-5f);
    // A pose given to it replaces the rest pose.
    std::vector<gh::NodePose> pose = {gh::NodePose{}, gh::NodePose{{0, 1, 0}, gh::Quat::AngleAxis(180, {0, 0, 1}), {1, 1, 1}}};
    // The pose is used instead of the rest turn, not on top of it: 180 degrees takes (1, 0, 0) to
    // (-1, 0, 0), which is (-1, 1, 0) from the elbow. Added to the rest's 90 it would end at (0,
    // 0, 0).
    m.BoneMatrices(pose, bones);
    gh::Vec3 back = bones[1].MultiplyPoint({1, 1, 0});
    EXPECT_NEAR(back.x, -1, 1e-5f);
    EXPECT_NEAR(back.y, 1, 1e-5f);
}

namespace {

// A small white unlit quad at (0.6, 0, 3), all on the second bone, whose joint is at (0, 0, 3).
std::shared_ptr<gh::Model> SkinnedQuad(gh::Quat turn)
{
    auto m = std::make_shared<gh::Model>();
    m->name = "SkinnedQuad";
    m->nodes = {{"Root", -1, {}}, {"Joint", 0, {{0, 0, 3}, turn, {1, 1, 1}}}};
    m->order = {0, 1};
    m->joints = {0, 1};
    // Moves the quad to (0.6, 0, 0) in the joint's space. The turn therefore swings it around the
    // view axis at a radius of 0.6 and does not spin it in place.
    m->inverseBind = {gh::Mat4::identity(), gh::Mat4::Translate({0, 0, -3})};
    auto mesh = std::make_shared<gh::Mesh>();
    const float h = 0.15f;
    // The corners go clockwise as seen from the camera on the -Z side. Together with the index
    // order below this makes both triangles front faces, so neither is culled.
    for (gh::Vec2 c : {gh::Vec2{-h, -h}, gh::Vec2{-h, h}, gh::Vec2{h, h}, gh::Vec2{h, -h}}) {
        mesh->vertices.push_back({{0.6f + c.x, c.y, 3}, {0, 0, -1}, {0, 0}});
        gh::SkinWeights w;
        w.joints[0] = 1;
        mesh->skin.push_back(w);
    }
    mesh->indices = {0, 1, 2, 0, 2, 3};
    auto unlit = std::make_shared<gh::Material>();
    // The test world has no lamp, so a lit quad would not come out white.
    unlit->lit = false;
    mesh->materials.push_back(unlit);
    mesh->MarkChanged();
    m->mesh = mesh;
    return m;
}

} // namespace

TEST(SkinnedMeshRenderer, TheVertexShaderPutsTheQuadWhereItsBoneTurnsIt)
{
    if (std::getenv("GRIMHOLD_NO_GL")) GTEST_SKIP() << "GRIMHOLD_NO_GL is set";
    ASSERT_TRUE(grimhold::test::OpenOffscreenWindow(64, 64, "Grimhold skinning").ok());
    std::string path = (fs::temp_directory_path() / ("grimhold_skin_" + std::to_string(::getpid()) + ".png")).string();
    {
        // The inner block ends the world, and the renderer with it, while the window is still
        // open; Shutdown comes only after it.
        grimhold::test::TestWorld w;
        ASSERT_FALSE(gh::InstallRender(w.engine(), false)->headless());
        gh::RenderSettings::Reset();
        auto* cam = w.Create("cam")->AddComponent<gh::Camera>();
        cam->backgroundColor = gh::Color::black();
        // At distance 3 this view reaches 3 x tan 30 = 1.73 from the centre, upwards and, in a
        // square window, sideways too. The quad's 0.6 is 0.346 of that, or 11 of the 32 pixels out
        // to the edge, which gives the 43 = 32 + 11 and 21 = 32 - 11 of the cases.
        cam->fieldOfView = 60;
        gh::GameObject* quad = w.Create("quad");
        auto* r = quad->AddComponent<gh::SkinnedMeshRenderer>();
        // Unturned the quad is right of the centre; a quarter turn about the view axis
        // (+Z: counter-clockwise as seen, left-handed, from behind) takes it above the centre.
        struct Case {
            float degrees;
            int x, y; // pixel expected white, y from the top
        } cases[] = {{0, 43, 32}, {90, 32, 21}, {180, 21, 32}};
        for (const Case& c : cases) {
            // The turn sits in the joint's rest pose, so each case needs a model of its own but no
            // animation.
            r->model.asset = SkinnedQuad(gh::Quat::AngleAxis(c.degrees, {0, 0, 1}));
            // Has to come before the step, as it is the frame drawn there that is written to the
            // file.
            gh::Renderer::RequestScreenshot(path);
            w.Step();
            int iw = 0, ih = 0, n = 0;
            stbi_uc* px = stbi_load(path.c_str(), &iw, &ih, &n, 4);
            ASSERT_NE(px, nullptr);
            // Four bytes a pixel, rows from the top. Red alone decides, as the picture holds only
            // black and white.
            auto white = [&](int x, int y) { return px[(y * iw + x) * 4] > 128; };
            EXPECT_TRUE(white(c.x, c.y)) << c.degrees << " degrees";
            EXPECT_FALSE(white(32, 32)) << "the centre stays dark at " << c.degrees << " degrees";
            int lit = 0;
            for (int i = 0; i < iw * ih; ++i) lit += px[i * 4] > 128;
            // The quad is 0.3 wide, about 5.5 pixels, and so covers some 30. More than 20 means
            // both triangles are there, since one alone would light about 15.
            EXPECT_GT(lit, 20);
            stbi_image_free(px);
        }
        // The count is that of the last frame, not a sum over the three.
        EXPECT_EQ(gh::Renderer::stats().renderersVisible, 1);
    }
    gh::Platform::Shutdown();
    fs::remove(path);
}

TEST(SkinnedMeshRenderer, LitShadersCompileAsOpenGlEs3)
{
    if (std::getenv("GRIMHOLD_NO_GL")) GTEST_SKIP() << "GRIMHOLD_NO_GL is set";
    ASSERT_TRUE(grimhold::test::OpenOffscreenWindow(16, 16, "Grimhold ES shaders").ok());
    // A desktop GL context takes ES 3.00 sources only with this extension. The window is closed
    // first, because GTEST_SKIP leaves the test at once.
    if (!epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) {
        gh::Platform::Shutdown();
        GTEST_SKIP() << "this driver does not compile OpenGL ES 3.0 shaders";
    }
    // Gives an empty string on success, otherwise the driver's log and the whole source, so that a
    // failed comparison with "" prints both. Shaders are compiled but not linked, so a mismatch
    // between vertex and fragment stage does not show here.
    auto compiles = [](GLenum type, const std::string& src) {
        GLuint s = glCreateShader(type);
        const char* p = src.c_str();
        glShaderSource(s, 1, &p, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        // A longer log is cut to fit and still ends in a zero.
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        return ok ? std::string() : std::string(log) + "\n" + src;
    };
    using namespace gh::detail;
    for (bool skinned : {false, true}) EXPECT_EQ(compiles(GL_VERTEX_SHADER, LitVertexSource(kEsVersion, skinned)), "");
    // The number of lights is built into the source, so each count is a shader of its own. The
    // last flag is on for 3 and the maximum and off for -1 and 0.
    for (int lights : {-1, 0, 3, kMaxDrawLights})
        EXPECT_EQ(compiles(GL_FRAGMENT_SHADER, LitFragmentSource(kEsVersion, lights, true, true, lights > 0)), "");
    gh::Platform::Shutdown();
}
