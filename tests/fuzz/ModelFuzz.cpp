// Model files as a modder's broken exporter (or someone who means harm) writes them, GLB
// or glTF text: every file loads or fails with an error naming it, never a crash, a read
// past a buffer, a hang or memory without bound; a model that loads is whole (every index
// inside its vertices, every bone a node) and can be posed; a URI never reads a file
// outside the model's folder.
//
// Each input is handed over as models/Fuzz.glb of a scratch asset folder holding one small
// picture beside it (models/beside.png) and one outside it (../outside.png).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <stb_image_write.h>

#include "FuzzCheck.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"
#include "engine/render/Texture.h"

namespace {
std::string g_assets;

void WritePicture(const std::filesystem::path& path)
{
    unsigned char px[4 * 4 * 4];
    for (size_t i = 0; i < sizeof px; ++i) px[i] = uint8_t(i * 17);
    FUZZ_CHECK(stbi_write_png(path.c_str(), 4, 4, 4, px, 16));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gh::Log::SetStderr(std::getenv("GRIMHOLD_FUZZ_LOG") != nullptr); // quiet unless asked
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("grimhold-fuzz-model-" + std::to_string(::getpid()));
    fs::create_directories(root / "assets" / "models");
    WritePicture(root / "assets" / "models" / "beside.png");
    WritePicture(root / "outside.png");
    g_assets = (root / "assets").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = g_assets + "/models/Fuzz.glb";
    auto r = gh::Model::FromBytes(bytes, file, "Fuzz", {g_assets});
    if (!r) {
        FUZZ_CHECK(r.error().find(file) != std::string::npos);
        return 0;
    }
    const gh::Model& m = *r.value();
    FUZZ_CHECK(m.mesh && !m.mesh->indices.empty());
    for (uint32_t i : m.mesh->indices) FUZZ_CHECK(i < m.mesh->vertices.size());
    for (int j : m.joints) FUZZ_CHECK(j >= 0 && size_t(j) < m.nodes.size());
    FUZZ_CHECK(m.inverseBind.size() == m.joints.size());
    for (const auto& s : m.mesh->skin)
        for (int k = 0; k < 4; ++k) FUZZ_CHECK(s.joints[k] < m.joints.size());
    for (const auto& mat : m.mesh->materials)
        if (mat && mat->texture.asset) {
            const gh::Texture& t = *mat->texture.asset;
            FUZZ_CHECK(t.width > 0 && t.height > 0 && t.width <= gh::kMaxPictureSide && t.height <= gh::kMaxPictureSide);
            FUZZ_CHECK(t.pixels.size() == size_t(t.width) * size_t(t.height) * 4);
        }
    std::vector<gh::Mat4> bones;
    for (const auto& a : m.animations) {
        std::vector<gh::NodePose> pose = a->rest;
        a->Sample(a->length * 0.5f, pose);
        m.BoneMatrices(pose, bones);
    }
    m.BoneMatrices({}, bones);
    return 0;
}
