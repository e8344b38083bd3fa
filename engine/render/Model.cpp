// Reading glTF models through tinygltf (Debian's shared build: no implementation here).
#include "Model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include <stb_image.h>
#include <tiny_gltf.h>

#include "Material.h"
#include "Texture.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"

namespace gh {

namespace {

using Fail = Result<std::shared_ptr<Model>>;

// Right-handed glTF to the engine's left-handed space: X mirrored.
Vec3 MirrorX(Vec3 v) { return {-v.x, v.y, v.z}; }
// Mirroring X keeps the sense of turns about X and reverses those about Y and Z, hence the two
// sign changes. A quarter turn about Y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707), the
// opposite quarter turn.
Quat MirrorX(Quat q) { return {q.x, -q.y, -q.z, q.w}; }
// Mirrors the space on both sides of the matrix, so a mirrored matrix times a mirrored point
// equals the mirrored result. Entries in row 0 or column 0 change sign; the one in both changes
// twice and so stays. The X translation at (0, 3) is among those that flip.
Mat4 MirrorX(const Mat4& m)
{
    Mat4 r = m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if ((row == 0) != (col == 0)) r.at(row, col) = -m.at(row, col);
    return r;
}

// Expects a pure rotation in the upper 3x3; RestOf divides the scale out first. Each branch takes
// a component that is well away from zero and divides by s, four times that component, so the
// division stays stable. The identity has trace 3, giving s = 4 and w = 1; a half turn about X has
// diagonal (1, -1, -1) and trace -1, so the second branch gives s = 4 and x = 1.
Quat QuatFromMatrix(const Mat4& m)
{
    float tr = m.at(0, 0) + m.at(1, 1) + m.at(2, 2);
    Quat q;
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m.at(2, 1) - m.at(1, 2)) / s, (m.at(0, 2) - m.at(2, 0)) / s, (m.at(1, 0) - m.at(0, 1)) / s, 0.25f * s};
    } else if (m.at(0, 0) > m.at(1, 1) && m.at(0, 0) > m.at(2, 2)) {
        float s = std::sqrt(1.0f + m.at(0, 0) - m.at(1, 1) - m.at(2, 2)) * 2;
        q = {0.25f * s, (m.at(0, 1) + m.at(1, 0)) / s, (m.at(0, 2) + m.at(2, 0)) / s, (m.at(2, 1) - m.at(1, 2)) / s};
    } else if (m.at(1, 1) > m.at(2, 2)) {
        float s = std::sqrt(1.0f + m.at(1, 1) - m.at(0, 0) - m.at(2, 2)) * 2;
        q = {(m.at(0, 1) + m.at(1, 0)) / s, 0.25f * s, (m.at(1, 2) + m.at(2, 1)) / s, (m.at(0, 2) - m.at(2, 0)) / s};
    } else {
        float s = std::sqrt(1.0f + m.at(2, 2) - m.at(0, 0) - m.at(1, 1)) * 2;
        q = {(m.at(0, 2) + m.at(2, 0)) / s, (m.at(1, 2) + m.at(2, 1)) / s, 0.25f * s, (m.at(1, 0) - m.at(0, 1)) / s};
    }
    return q.normalized();
}

// A node's rest pose, from its matrix if it has one, else from separate translation, rotation and
// scale. Parts the node leaves out keep NodePose's defaults. The result is already in the mirrored
// space, so callers must not mirror it again.
NodePose RestOf(const tinygltf::Node& n)
{
    NodePose p;
    if (n.matrix.size() == 16) {
        Mat4 m;
        // glTF lists a matrix column by column; this straight copy relies on Mat4 storing its
        // elements in the same order.
        for (int i = 0; i < 16; ++i) m.m[i] = float(n.matrix[size_t(i)]);
        p.translation = {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
        Vec3 cols[3];
        for (int c = 0; c < 3; ++c) {
            cols[c] = {m.at(0, c), m.at(1, c), m.at(2, c)};
            // The scale along an axis is the length of its column, which is then divided out to
            // leave a rotation: a column (0, 2, 0) gives scale 2 and becomes (0, 1, 0). A column
            // of nearly zero length is left as it is, to avoid dividing by zero.
            p.scale[c] = cols[c].length();
            if (p.scale[c] > 1e-12f)
                for (int r = 0; r < 3; ++r) m.at(r, c) /= p.scale[c];
        }
        p.rotation = QuatFromMatrix(m);
    } else {
        if (n.translation.size() == 3) p.translation = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
        if (n.rotation.size() == 4)
            p.rotation = Quat{float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]), float(n.rotation[3])}.normalized();
        if (n.scale.size() == 3) p.scale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
    }
    // Only translation and rotation are mirrored. Scale acts along the axes, and flipping X on
    // both sides of a diagonal matrix changes nothing.
    p.translation = MirrorX(p.translation);
    p.rotation = MirrorX(p.rotation);
    return p;
}

// Reads the elements of one accessor as floats (`width` per element), with every offset checked.
class AccessorReader {
public:
    // Keeps references, so both the model and the error string must outlive the reader. The string
    // is written only when a read fails; FromBytes puts the mesh or animation in front of it.
    AccessorReader(const tinygltf::Model& g, std::string& error) : m_g(g), m_error(error) {}

    // The element type must have exactly `width` components: 3 for a VEC3, 16 for a MAT4. On
    // failure `out` is left empty and the reason is in the error string.
    bool Read(int index, const char* what, int width, std::vector<float>& out)
    {
        out.clear();
        const tinygltf::Accessor* a = accessor(index, what);
        if (!a) return false;
        int comps = tinygltf::GetNumComponentsInType(uint32_t(a->type));
        int size = tinygltf::GetComponentSizeInBytes(uint32_t(a->componentType));
        if (comps != width || size <= 0) return bad(what, "has an unexpected element type");
        const uint8_t* base = nullptr;
        size_t stride = 0;
        // Must come before the resize: it ties the element count to the bytes really there, so a
        // file with a huge count is refused before memory is asked for it.
        if (!locate(*a, what, size_t(comps * size), base, stride)) return false;
        out.resize(a->count * size_t(width));
        for (size_t i = 0; i < a->count; ++i)
            for (int c = 0; c < width; ++c) out[i * size_t(width) + size_t(c)] = component(base + i * stride + size_t(c * size), *a);
        return true;
    }

    // Kept apart from Read() because floats hold whole numbers exactly only up to 2^24 = 16777216,
    // and larger indices would be rounded. Values of one, two or four bytes are widened to 32
    // bits; memcpy is used because the data need not be aligned.
    bool ReadIndices(int index, std::vector<uint32_t>& out)
    {
        out.clear();
        const tinygltf::Accessor* a = accessor(index, "indices");
        if (!a) return false;
        int size = tinygltf::GetComponentSizeInBytes(uint32_t(a->componentType));
        if (a->type != TINYGLTF_TYPE_SCALAR || (size != 1 && size != 2 && size != 4)) return bad("indices", "are not integers");
        const uint8_t* base = nullptr;
        size_t stride = 0;
        if (!locate(*a, "indices", size_t(size), base, stride)) return false;
        out.resize(a->count);
        for (size_t i = 0; i < a->count; ++i) {
            const uint8_t* p = base + i * stride;
            uint32_t v = 0;
            if (size == 1) v = *p;
            else if (size == 2) { uint16_t s; std::memcpy(&s, p, 2); v = s; }
            else std::memcpy(&v, p, 4);
            out[i] = v;
        }
        return true;
    }

    size_t Count(int index) const
    {
        return index >= 0 && size_t(index) < m_g.accessors.size() ? m_g.accessors[size_t(index)].count : 0;
    }

private:
    // Turns an index into an accessor, or sets the error and returns null. An absent attribute has
    // index -1 and would fail here too, so callers test for optional attributes before reading
    // them. Sparse accessors are refused because the readers go through the buffer view alone.
    const tinygltf::Accessor* accessor(int index, const char* what)
    {
        if (index < 0 || size_t(index) >= m_g.accessors.size()) {
            bad(what, "names no accessor");
            return nullptr;
        }
        const tinygltf::Accessor& a = m_g.accessors[size_t(index)];
        if (a.sparse.isSparse) {
            bad(what, "is sparse, which is not supported");
            return nullptr;
        }
        return &a;
    }

    // Follows accessor, buffer view and buffer to the first element, and proves that every element
    // lies inside the view and the view inside the buffer. The readers then use `base` and
    // `stride` without further checks. `base` points into the model's own buffer, so it holds only
    // while that buffer is unchanged.
    bool locate(const tinygltf::Accessor& a, const char* what, size_t elementSize, const uint8_t*& base, size_t& stride)
    {
        if (a.bufferView < 0 || size_t(a.bufferView) >= m_g.bufferViews.size()) return bad(what, "has no buffer view");
        const tinygltf::BufferView& v = m_g.bufferViews[size_t(a.bufferView)];
        if (v.buffer < 0 || size_t(v.buffer) >= m_g.buffers.size()) return bad(what, "has no buffer");
        const std::vector<unsigned char>& data = m_g.buffers[size_t(v.buffer)].data;
        // A stride of 0 means the elements are packed with no gap.
        stride = v.byteStride ? v.byteStride : elementSize;
        if (stride < elementSize) return bad(what, "has elements overlapping their stride");
        // The order matters: byteOffset is compared with the size first, so the subtraction after
        // it cannot wrap below zero. The last test does the same for the subtraction that gives
        // `room`.
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset || a.byteOffset > v.byteLength)
            return bad(what, "reaches past the end of its buffer (is the file truncated?)");
        // count x stride is checked by division: a product could wrap round to a small number.
        const size_t room = v.byteLength - a.byteOffset;
        // The last element needs only its own size, not a full stride. With 12-byte elements,
        // stride 32 and 100 bytes of room, (100 - 12) / 32 = 2, so three elements fit (the last
        // ends at 76) and a fourth, ending at 108, is refused. A count of 0 passes.
        if (a.count > 0 && (elementSize > room || a.count - 1 > (room - elementSize) / stride))
            return bad(what, "reaches past the end of its buffer (is the file truncated?)");
        size_t start = v.byteOffset + a.byteOffset;
        base = data.data() + start;
        return true;
    }

    // Normalized integers become fractions: an unsigned byte of 255 gives 1. Signed types have one
    // more negative step than positive, so -128 / 127 would fall just below -1 and is clamped.
    // Integers that are not normalized keep their value, as bone indices need. The memcpy calls
    // allow unaligned data.
    static float component(const uint8_t* p, const tinygltf::Accessor& a)
    {
        switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: { float f; std::memcpy(&f, p, 4); return f; }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return a.normalized ? float(*p) / 255.0f : float(*p);
        case TINYGLTF_COMPONENT_TYPE_BYTE: { int8_t s; std::memcpy(&s, p, 1); return a.normalized ? std::max(float(s) / 127.0f, -1.0f) : float(s); }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t s; std::memcpy(&s, p, 2); return a.normalized ? float(s) / 65535.0f : float(s); }
        case TINYGLTF_COMPONENT_TYPE_SHORT: { int16_t s; std::memcpy(&s, p, 2); return a.normalized ? std::max(float(s) / 32767.0f, -1.0f) : float(s); }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t s; std::memcpy(&s, p, 4); return float(s); }
        default: return 0;
        }
    }

    // Returns false so that a check can record its problem and leave in one statement.
    bool bad(const char* what, const char* problem)
    {
        m_error = std::string(what) + " " + problem;
        return false;
    }

    const tinygltf::Model& m_g;
    std::string& m_error;
};

// A GLB's chunks laid out within the file, checked before tinygltf reads them (it checks
// the binary chunk's length against the file without its 8-byte chunk header).
std::string CheckGlbLayout(std::string_view b)
{
    // Widens to 64 bits, so that adding chunk lengths below cannot wrap round. It checks no bounds
    // itself; each call follows a test that its four bytes exist.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return uint64_t(v);
    };
    // 20 bytes are the 12-byte file header plus the length and type of the JSON chunk, whose text
    // starts right after them.
    if (b.size() < 20) return "the GLB header is cut off";
    uint64_t length = u32(8), json = u32(12);
    if (length > b.size()) return "the GLB header claims more bytes than the file has";
    uint64_t at = 20 + json;
    if (json == 0 || at > length) return "the GLB's JSON chunk reaches past the end of the file";
    // A GLB may end after its JSON, with no binary chunk. An empty string means the layout is
    // sound.
    if (at == length) return {};
    if (at + 8 > length) return "the GLB's binary chunk header is cut off";
    uint64_t bin = u32(size_t(at));
    // With 100 bytes of JSON and a binary chunk of 40, `at` is 120, the data starts at 128, and
    // the header's length must be at least 168.
    if (at + 8 + bin > length) return "the GLB's binary chunk reaches past the end of the file";
    return {};
}

// How deep a JSON text's arrays and objects nest (strings skipped), so that nothing deeper
// than the game's one limit reaches tinygltf's parser.
int JsonDepth(std::string_view text)
{
    // Counts brackets without parsing: {"a":[1,[2]]} gives 3, while {"a":"[["} gives 1 because
    // brackets inside strings do not count.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// What tinygltf may open beside a model: regular files inside the asset folders (and the
// model's own), through these callbacks only. A URI that leads out of them, by "..", an
// absolute path or a link, is refused, and the model with it.
struct FileAccess {
    std::vector<std::string> roots; // canonical
    std::string refused;            // the first refusal, for the model's error

    // Resolves links and ".." before comparing, so the test is on where the path really leads. A
    // path that cannot be resolved counts as outside. The roots must be canonical too, which
    // FromBytes sees to.
    bool inside(const std::string& path) const
    {
        std::error_code ec;
        std::filesystem::path c = std::filesystem::weakly_canonical(path, ec);
        if (!ec)
            for (const std::string& r : roots) {
                auto [end, _] = std::mismatch(r.begin(), r.end(), c.native().begin(), c.native().end());
                // A shared prefix is not enough: /data/models2 begins with /data/models but is
                // another folder, so the next character must be a slash. The sizes are compared
                // first, which keeps that index in range. A root that ends in a slash, such as /
                // itself, has matched its separator already.
                if (end == r.end() && (c.native().size() == r.size() || c.native()[r.size()] == '/' || r.back() == '/')) return true;
            }
        return false;
    }
    // Keeps only the first refusal. FromBytes looks at it even when tinygltf reports success, so a
    // refused file fails the model in any case.
    bool allows(const std::string& path)
    {
        if (inside(path)) return true;
        if (refused.empty()) refused = "it names a file outside the asset folders (" + path + ")";
        return false;
    }
    // tinygltf also looks in the working folder: a file missing there is no fault, one that is
    // there but outside is refused.
    static bool Exists(const std::string& path, void* self)
    {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return false;
        return static_cast<FileAccess*>(self)->allows(path) && std::filesystem::is_regular_file(path, ec);
    }
    static std::string Expand(const std::string& path, void*) { return path; } // no ~ or $ expansion
    // Tests the path again instead of relying on Exists having been called first. Messages are
    // appended, since tinygltf gathers several in one string.
    static bool Read(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* self)
    {
        if (!static_cast<FileAccess*>(self)->allows(path)) {
            if (err) *err += "outside the asset folders: " + path + "\n";
            return false;
        }
        auto bytes = ReadTextFile(path, kMaxModelFileBytes);
        if (!bytes) {
            if (err) *err += bytes.error() + "\n";
            return false;
        }
        out->assign(bytes.value().begin(), bytes.value().end());
        return true;
    }
    static bool Write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*)
    {
        if (err) *err += "models are never written\n";
        return false;
    }
};

// Decodes a model's pictures for tinygltf, after checking that the bytes it hands over lie
// inside their buffer and that the picture's header gives a size within the limits.
struct ImageAccess {
    // The model being loaded: Decode looks up its buffer views while tinygltf is still filling it,
    // so it must be the same object that is passed to the loader.
    const tinygltf::Model* g;
    std::string file;

    // Leaves every picture as 8-bit RGBA, whatever the file held. A refusal adds its reason to the
    // error text and returns false. The unnamed parameters are not used.
    static bool Decode(tinygltf::Image* image, int index, std::string* err, std::string*, int, int, const unsigned char* bytes,
                       int size, void* self)
    {
        auto* a = static_cast<ImageAccess*>(self);
        auto refuse = [&](const std::string& why) {
            if (err) *err += "image " + std::to_string(index) + " " + why + "\n";
            return false;
        };
        if (image->bufferView >= 0) {
            // tinygltf found the view and its buffer, but not whether one lies inside the other.
            if (size_t(image->bufferView) >= a->g->bufferViews.size()) return refuse("names no buffer view");
            const tinygltf::BufferView& v = a->g->bufferViews[size_t(image->bufferView)];
            if (v.buffer < 0 || size_t(v.buffer) >= a->g->buffers.size()) return refuse("names no buffer");
            const size_t have = a->g->buffers[size_t(v.buffer)].data.size();
            // Comparing by subtraction avoids a sum that could wrap. The upper limit is there
            // because the size arrives as an int.
            if (v.byteOffset > have || v.byteLength > have - v.byteOffset || v.byteLength > size_t(INT32_MAX))
                return refuse("reaches past the end of its buffer");
        }
        if (!bytes || size <= 0) return refuse("is empty");
        int w = 0, h = 0, n = 0;
        // Reads only the header, so a picture that claims enormous sides is refused before its
        // pixels are decoded and memory is taken for them.
        if (!stbi_info_from_memory(bytes, size, &w, &h, &n)) return refuse("is not a readable picture");
        if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
            return refuse(Str("is ", w, "x", h, ", larger than ", kMaxPictureSide, "x", kMaxPictureSide));
        int dw = 0, dh = 0;
        stbi_uc* px = stbi_load_from_memory(bytes, size, &dw, &dh, &n, 4);
        if (!px) return refuse("cannot be decoded");
        // The copy below takes w x h x 4 bytes, with w and h from the header; if the decoder
        // produced another size, it would read the wrong amount. The pixels belong to stb_image
        // and are freed on this path as well.
        if (dw != w || dh != h) {
            stbi_image_free(px);
            return refuse("has a header and pixels of different sizes");
        }
        image->width = w;
        image->height = h;
        image->component = 4;
        image->bits = 8;
        image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
        image->image.assign(px, px + size_t(w) * size_t(h) * 4);
        stbi_image_free(px);
        return true;
    }
};

// Converts one glTF texture to the engine's RGBA pixels. Returns null with `error` set when the
// texture, its image or the pixels are missing.
std::shared_ptr<Texture> TextureOf(const tinygltf::Model& g, int textureIndex, const std::string& modelName, std::string& error)
{
    if (textureIndex < 0 || size_t(textureIndex) >= g.textures.size()) {
        error = "a material names a missing texture";
        return nullptr;
    }
    const tinygltf::Texture& t = g.textures[size_t(textureIndex)];
    if (t.source < 0 || size_t(t.source) >= g.images.size()) {
        error = "texture " + std::to_string(textureIndex) + " has no image";
        return nullptr;
    }
    const tinygltf::Image& img = g.images[size_t(t.source)];
    const int comps = img.component;
    // The pixel loop indexes without checks, so the byte count is proved here. A 4 x 4 picture
    // with three 16-bit components needs 4 x 4 x 3 x 2 = 96 bytes.
    if (img.width <= 0 || img.height <= 0 || comps < 1 || comps > 4 || (img.bits != 8 && img.bits != 16) ||
        img.image.size() < size_t(img.width) * size_t(img.height) * size_t(comps) * size_t(img.bits / 8)) {
        error = "the image of texture " + std::to_string(textureIndex) + " (\"" + img.name + "\") is missing or unreadable";
        return nullptr;
    }
    auto tex = std::make_shared<Texture>();
    tex->name = modelName + "/" + (img.name.empty() ? "image" + std::to_string(t.source) : img.name);
    tex->width = img.width;
    tex->height = img.height;
    tex->pixels.resize(size_t(img.width) * size_t(img.height) * 4);
    const size_t bytes = size_t(img.bits / 8);
    for (size_t i = 0; i < size_t(img.width) * size_t(img.height); ++i)
        for (int c = 0; c < 4; ++c) {
            // 255 stands when there is no alpha, making the pixel opaque. A one-component grey of
            // 90 becomes (90, 90, 90, 255): green and blue repeat the first component.
            uint8_t v = 255;
            if (c < comps) v = img.image[(i * size_t(comps) + size_t(c)) * bytes + (bytes - 1)]; // 16-bit: the high byte
            else if (c < 3) v = img.image[i * size_t(comps) * bytes + (bytes - 1)];             // grey images
            tex->pixels[i * 4 + size_t(c)] = v;
        }
    // Only the horizontal wrap mode is read, and it decides for both directions. Mirrored repeat
    // counts as repeat; a texture without a sampler keeps the Texture default.
    if (t.sampler >= 0 && size_t(t.sampler) < g.samplers.size())
        tex->repeat = g.samplers[size_t(t.sampler)].wrapS != TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    // Only a warning; the texture is used at its full size.
    if (img.width > 1024 || img.height > 1024)
        Log::Warning(Str("Model ", modelName, ": texture ", tex->name, " is ", img.width, "x", img.height, ", above the 1024x1024 budget"));
    return tex;
}

// Null means that the material's texture failed, with the reason in `error`, and the caller fails
// the whole model. A primitive without a material has index -1 and gets a plain default instead,
// which is no error.
std::shared_ptr<Material> MaterialOf(const tinygltf::Model& g, int index, const std::string& modelName, std::string& error)
{
    auto m = std::make_shared<Material>();
    if (index < 0 || size_t(index) >= g.materials.size()) {
        m->name = modelName + "/Default";
        return m;
    }
    const tinygltf::Material& gm = g.materials[size_t(index)];
    m->name = modelName + "/" + (gm.name.empty() ? "material" + std::to_string(index) : gm.name);
    const auto& f = gm.pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4) m->color = {float(f[0]), float(f[1]), float(f[2]), float(f[3])};
    if (gm.emissiveFactor.size() == 3)
        m->emission = {float(gm.emissiveFactor[0]), float(gm.emissiveFactor[1]), float(gm.emissiveFactor[2]), 1};
    m->doubleSided = gm.doubleSided;
    // Any other mode, including glTF's MASK, stays Opaque.
    if (gm.alphaMode == "BLEND") m->renderMode = RenderMode::Transparent;
    if (int t = gm.pbrMetallicRoughness.baseColorTexture.index; t >= 0) {
        auto tex = TextureOf(g, t, modelName, error);
        if (!tex) return nullptr;
        m->texture.name = tex->name;
        m->texture.asset = std::move(tex);
    }
    return m;
}

// Gives the vertices from `firstVertex` on the averaged normals of the triangles that share them.
// The indices must already count from the start of the whole vertex array and have their final
// winding. The cross product is as long as twice the triangle's area, so large triangles weigh
// more. For (0,0,0), (0,1,0), (1,0,0) it is (0, 0, -1), towards a camera looking along +Z, which
// sees them clockwise.
void SmoothNormals(std::vector<Vertex>& v, const std::vector<uint32_t>& idx, size_t firstVertex)
{
    for (size_t i = firstVertex; i < v.size(); ++i) v[i].normal = {};
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        Vec3 n = Cross(b.position - a.position, c.position - a.position); // clockwise front, left-handed
        a.normal = a.normal + n, b.normal = b.normal + n, c.normal = c.normal + n;
    }
    for (size_t i = firstVertex; i < v.size(); ++i) v[i].normal = v[i].normal.normalized();
}

} // namespace

// Returns the first match, as node names need not be unique, or -1 when there is none.
int Model::FindNode(const std::string& nodeName) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == nodeName) return int(i);
    return -1;
}

// Takes the name without the model's prefix: on a model named "enemy", "walk" finds the clip
// stored as "enemy/walk". The model keeps ownership of the result; null means there is no such
// clip.
const SkeletalAnimation* Model::FindAnimation(const std::string& animationName) const
{
    for (auto& a : animations)
        if (a->name == name + "/" + animationName) return a.get();
    return nullptr;
}

// Matrices from each node's space to the model's. One pass is enough because `order` lists parents
// before children, so the parent's matrix is finished when a child needs it. A pose whose size
// differs from the node count, such as the empty one FromBytes passes, is ignored and the rest
// pose used.
void Model::NodeMatrices(const std::vector<NodePose>& pose, std::vector<Mat4>& out) const
{
    out.assign(nodes.size(), Mat4::identity());
    const bool usePose = pose.size() == nodes.size();
    for (int i : order) {
        const NodePose& p = usePose ? pose[size_t(i)] : nodes[size_t(i)].rest;
        Mat4 local = Mat4::TRS(p.translation, p.rotation, p.scale);
        int parent = nodes[size_t(i)].parent;
        out[size_t(i)] = parent >= 0 ? out[size_t(parent)] * local : local;
    }
}

// For each bone, the inverse bind matrix takes a vertex from the model's space into the bone's,
// and the posed matrix brings it back. Where the pose equals the bind pose the two cancel and the
// vertex stays put. Results follow the order of `joints`, the order that the indices in
// SkinWeights refer to, not the order of nodes.
void Model::BoneMatrices(const std::vector<NodePose>& pose, std::vector<Mat4>& out) const
{
    std::vector<Mat4> global;
    NodeMatrices(pose, global);
    out.resize(joints.size());
    for (size_t b = 0; b < joints.size(); ++b) out[b] = global[size_t(joints[b])] * inverseBind[b];
}

Result<std::shared_ptr<Model>> Model::Load(const std::string& file, const std::string& modelName)
{
    // Read here (without blocking, a plain file of bounded size), so tinygltf only ever sees bytes.
    auto bytes = ReadTextFile(file, kMaxModelFileBytes);
    if (!bytes) return Fail::Fail("model " + bytes.error());
    // A model may name files in any asset folder or in its own, so its own folder joins the list.
    std::vector<std::string> roots = Assets::searchPaths();
    roots.push_back(std::filesystem::path(file).parent_path().string());
    return FromBytes(bytes.value(), file, modelName, roots);
}

// Builds a model from bytes in memory; `file` serves for messages, the stored path and the folder
// that relative URIs start from. The stages depend on each other: nodes give the rest matrices,
// these place the meshes and can supply bind matrices, and the bone count limits the vertex
// weights. The first failure returns an error and drops the half-built model.
Result<std::shared_ptr<Model>> Model::FromBytes(std::string_view bytes, const std::string& file, const std::string& modelName,
                                                const std::vector<std::string>& folders)
{
    auto fail = [&](const std::string& why) { return Fail::Fail("model " + file + ": " + why); };
    const bool binary = bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
    std::string_view json = bytes;
    if (binary) {
        std::string why = CheckGlbLayout(bytes);
        if (!why.empty()) return fail(why);
        // The JSON chunk's length is at byte 12 and its text at byte 20; CheckGlbLayout has just
        // shown that both lie within the file.
        uint32_t n;
        std::memcpy(&n, bytes.data() + 12, 4);
        json = bytes.substr(20, n);
    }
    if (JsonDepth(json) > kMaxJsonDepth) return fail(Str("its JSON nests deeper than ", kMaxJsonDepth, " levels"));
    // Load() bounds the size as it reads, but bytes can also come from another caller, so the
    // limit is applied here too.
    if (bytes.size() > kMaxModelFileBytes) return fail("the file is too large");
    FileAccess access;
    std::error_code ec;
    // FileAccess compares canonical paths, so the folders are resolved the same way. One that
    // cannot be resolved is dropped, which only narrows what may be opened.
    for (const std::string& f : folders) {
        std::filesystem::path c = std::filesystem::weakly_canonical(std::filesystem::absolute(f, ec), ec);
        if (!ec && !c.empty()) access.roots.push_back(c.string());
    }
    tinygltf::TinyGLTF loader;
    // The loader keeps plain pointers to `access`, `images` and, through that, `g`, so all three
    // have to live until loading is done.
    tinygltf::FsCallbacks fs{&FileAccess::Exists, &FileAccess::Expand, &FileAccess::Read, &FileAccess::Write, &access};
    loader.SetFsCallbacks(fs);
    tinygltf::Model g;
    ImageAccess images{&g, file};
    loader.SetImageLoader(&ImageAccess::Decode, &images);
    std::string err, warn;
    std::string baseDir = std::filesystem::path(file).parent_path().string();
    if (baseDir.empty()) baseDir = ".";
    bool ok = false;
    // An exception from the parser becomes an ordinary load error here, like any other fault in
    // the file.
    try {
        ok = binary ? loader.LoadBinaryFromMemory(&g, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  unsigned(bytes.size()), baseDir)
                    : loader.LoadASCIIFromString(&g, &err, &warn, bytes.data(), unsigned(bytes.size()), baseDir);
    } catch (const std::exception& e) {
        ok = false;
        err = e.what();
    }
    // Comes before the test of `ok`, since tinygltf may finish without a file it was refused, and
    // because this message names the real cause.
    if (!access.refused.empty()) return fail(access.refused);
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        return fail(err.empty() ? "not a readable glTF file" : err);
    }

    auto model = std::make_shared<Model>();
    model->name = modelName;
    model->path = file;
    model->nodes.resize(g.nodes.size());
    // Nodes keep their glTF positions, so node numbers in skins and animation channels index
    // model->nodes directly.
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        model->nodes[i].name = g.nodes[i].name;
        model->nodes[i].rest = RestOf(g.nodes[i]);
    }
    for (size_t i = 0; i < g.nodes.size(); ++i)
        for (int c : g.nodes[i].children) {
            // A node may have one parent. One that already has a parent, or is listed twice, is
            // refused, as is a node that is its own child.
            if (c < 0 || size_t(c) >= g.nodes.size() || model->nodes[size_t(c)].parent >= 0 || size_t(c) == i)
                return fail("node " + std::to_string(i) + " has a bad child " + std::to_string(c));
            model->nodes[size_t(c)].parent = int(i);
        }
    // Parents before children; a cycle leaves nodes out and is an error.
    std::vector<std::vector<int>> kids(g.nodes.size());
    for (size_t i = 0; i < g.nodes.size(); ++i)
        if (model->nodes[i].parent >= 0) kids[size_t(model->nodes[i].parent)].push_back(int(i));
    for (size_t i = 0; i < g.nodes.size(); ++i)
        if (model->nodes[i].parent < 0) model->order.push_back(int(i));
    // The list grows while it is walked: each node appends its children, which are visited later
    // in the same loop. It goes by index because push_back may move the storage.
    for (size_t k = 0; k < model->order.size(); ++k)
        for (int c : kids[size_t(model->order[k])]) model->order.push_back(c);
    // Nodes in a cycle all have parents, so none is a starting point and none is reached. If nodes
    // 1 and 2 are each other's parent beside a root 0, `order` holds one entry instead of three.
    if (model->order.size() != g.nodes.size()) return fail("the node hierarchy has a cycle");

    std::vector<Mat4> rest;
    // The rest matrices are needed twice below: to place meshes without a skin, and as bind pose
    // when the skin stores no matrices.
    model->NodeMatrices({}, rest);

    // The skin: one per model (the first that a mesh uses).
    int skinIndex = -1;
    for (const auto& n : g.nodes)
        if (n.mesh >= 0 && n.skin >= 0) { skinIndex = n.skin; break; }
    std::string error;
    AccessorReader reader(g, error);
    if (skinIndex >= 0) {
        if (size_t(skinIndex) >= g.skins.size()) return fail("a node names a missing skin");
        const tinygltf::Skin& s = g.skins[size_t(skinIndex)];
        if (s.joints.empty()) return fail("the skin has no bones");
        // The bone number is stored in a uint8_t per vertex, so this limit may not be raised above
        // 256 without widening SkinWeights::joints.
        if (int(s.joints.size()) > kMaxBones)
            return fail(Str("too many bones (", s.joints.size(), "; the skinning shader takes at most ", kMaxBones, ")"));
        for (int j : s.joints) {
            if (j < 0 || size_t(j) >= g.nodes.size()) return fail("the skin names a missing bone node");
            model->joints.push_back(j);
        }
        std::vector<float> ibm;
        if (s.inverseBindMatrices >= 0) {
            if (!reader.Read(s.inverseBindMatrices, "the inverse bind matrices", 16, ibm)) return fail(error);
            // More matrices than bones are accepted and the extra ones ignored.
            if (ibm.size() < s.joints.size() * 16) return fail("the skin has fewer inverse bind matrices than bones");
        }
        for (size_t b = 0; b < s.joints.size(); ++b) {
            Mat4 m;
            if (!ibm.empty()) {
                for (int k = 0; k < 16; ++k) m.m[k] = ibm[b * 16 + size_t(k)];
                // Vertices and nodes are mirrored, so the bind matrices have to be as well.
                // Without stored ones, the inverse of the bone's rest matrix is used, which is in
                // the mirrored space already.
                m = MirrorX(m);
            } else {
                m = rest[size_t(s.joints[b])].inverse();
            }
            model->inverseBind.push_back(m);
        }
    }

    // Primitives, binned by material so each material is one submesh.
    struct Bin {
        std::vector<uint32_t> indices;
    };
    // A std::map keeps the materials in ascending order, with -1 (no material) first. Primitives
    // with materials 2, 0, 2 give two submeshes: material 0, then material 2 with the triangles of
    // both.
    std::map<int, Bin> bins;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = modelName;
    const bool skinned = skinIndex >= 0;
    std::vector<float> pos, nrm, uv, uv2, jnt, wgt;
    std::vector<uint32_t> idx;
    // Goes over nodes rather than meshes, so a mesh that two nodes use is added twice, once at
    // each place.
    for (size_t ni = 0; ni < g.nodes.size(); ++ni) {
        const tinygltf::Node& n = g.nodes[ni];
        if (n.mesh < 0) continue;
        if (size_t(n.mesh) >= g.meshes.size()) return fail("node " + n.name + " names a missing mesh");
        const bool nodeSkinned = skinned && n.skin == skinIndex;
        // The result is one mesh with either no skin weights or one set per vertex, so skinned and
        // unskinned parts, or two skins, cannot be mixed.
        if (skinned && !nodeSkinned) return fail("node " + n.name + " is not skinned in a skinned model (join it to the body)");
        const Mat4& place = rest[ni];
        // Normals need the inverse transpose to stay at right angles to a surface that is scaled
        // unevenly. Under scale (2, 1, 1) a normal along (1, 1, 0) turns to (0.5, 1, 0), and is
        // made unit length again when applied.
        const Mat4 placeNormal = place.inverse().transposed();
        for (const tinygltf::Primitive& p : g.meshes[size_t(n.mesh)].primitives) {
            std::string where = "mesh " + g.meshes[size_t(n.mesh)].name + ": ";
            // A mode of -1 means the file gave none, and glTF's default is triangles.
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) return fail(where + "only triangles are supported");
            auto attr = [&](const char* a) { auto it = p.attributes.find(a); return it == p.attributes.end() ? -1 : it->second; };
            if (attr("POSITION") < 0) return fail(where + "a primitive has no positions");
            if (!reader.Read(attr("POSITION"), "POSITION", 3, pos)) return fail(where + error);
            const size_t count = pos.size() / 3;
            if (attr("NORMAL") >= 0 && !reader.Read(attr("NORMAL"), "NORMAL", 3, nrm)) return fail(where + error);
            // The arrays are reused from one primitive to the next, so an absent attribute must be
            // emptied or the previous primitive's data would be taken for this one's. The texture
            // coordinates below need the same.
            if (attr("NORMAL") < 0) nrm.clear();
            if (attr("TEXCOORD_0") >= 0 && !reader.Read(attr("TEXCOORD_0"), "TEXCOORD_0", 2, uv)) return fail(where + error);
            if (attr("TEXCOORD_0") < 0) uv.clear();
            if (attr("TEXCOORD_1") >= 0 && !reader.Read(attr("TEXCOORD_1"), "TEXCOORD_1", 2, uv2)) return fail(where + error);
            if (attr("TEXCOORD_1") < 0) uv2.clear();
            if (nodeSkinned) {
                if (attr("JOINTS_0") < 0 || attr("WEIGHTS_0") < 0) return fail(where + "a skinned primitive has no bone weights");
                if (!reader.Read(attr("JOINTS_0"), "JOINTS_0", 4, jnt) || !reader.Read(attr("WEIGHTS_0"), "WEIGHTS_0", 4, wgt))
                    return fail(where + error);
            }
            // The vertex loop reads all attributes with one index, so every one present must have
            // as many elements as there are positions.
            if ((!nrm.empty() && nrm.size() != count * 3) || (!uv.empty() && uv.size() != count * 2) ||
                (!uv2.empty() && uv2.size() != count * 2) ||
                (nodeSkinned && (jnt.size() != count * 4 || wgt.size() != count * 4)))
                return fail(where + "a primitive's attributes differ in length");
            if (p.indices >= 0) {
                if (!reader.ReadIndices(p.indices, idx)) return fail(where + error);
            } else {
                // Without indices the vertices form triangles in the order they are stored.
                idx.resize(count);
                for (size_t i = 0; i < count; ++i) idx[i] = uint32_t(i);
            }
            if (idx.size() % 3) return fail(where + "the index count is not a multiple of three");
            // Keeps every index in the combined mesh within 32 bits, so `base + i` below cannot
            // wrap.
            if (mesh->vertices.size() + count > size_t(UINT32_MAX)) return fail(where + "too many vertices");
            const uint32_t base = uint32_t(mesh->vertices.size());
            for (size_t i = 0; i < count; ++i) {
                Vertex v;
                // One NaN or infinite position would spoil the bounds that MarkChanged() computes
                // from the vertices.
                if (!std::isfinite(pos[i * 3]) || !std::isfinite(pos[i * 3 + 1]) || !std::isfinite(pos[i * 3 + 2]))
                    return fail(where + "a vertex position is not a number");
                v.position = MirrorX(Vec3{pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]});
                if (!nrm.empty()) v.normal = MirrorX(Vec3{nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]});
                // glTF puts (0, 0) at the image's top left; the renderer samples from the bottom.
                if (!uv.empty()) v.uv = {uv[i * 2], 1.0f - uv[i * 2 + 1]};
                if (!uv2.empty()) v.uv2 = {uv2[i * 2], 1.0f - uv2[i * 2 + 1]}; // the lightmap's, likewise
                // Skinned vertices stay in bind space and are moved by their bones alone; applying
                // the node's transform too would move them twice. The rest are placed here once,
                // and the mesh then needs no node transform.
                if (!nodeSkinned) {
                    v.position = place.MultiplyPoint(v.position);
                    v.normal = placeNormal.MultiplyVector(v.normal).normalized();
                }
                mesh->vertices.push_back(v);
                if (nodeSkinned) {
                    SkinWeights s;
                    float sum = 0;
                    for (int k = 0; k < 4; ++k) {
                        float j = jnt[i * 4 + size_t(k)];
                        // Written so that NaN fails too: it compares false with everything.
                        if (!(j >= 0 && j < float(model->joints.size()))) return fail(where + "a vertex names a missing bone");
                        s.joints[k] = uint8_t(j);
                        const float w = wgt[i * 4 + size_t(k)];
                        // Negative and non-finite weights count as 0, so they cannot spoil the
                        // sum.
                        s.weights[k] = std::isfinite(w) ? std::max(w, 0.0f) : 0.0f;
                        sum += s.weights[k];
                    }
                    // A vertex with no usable weight hangs wholly on its first listed bone, which
                    // also avoids dividing by zero. Otherwise the weights are scaled to sum to 1:
                    // 0.5 and 0.25 become 0.667 and 0.333.
                    if (sum <= 1e-6f) s.weights[0] = 1, sum = 1;
                    for (float& w : s.weights) w /= sum;
                    mesh->skin.push_back(s);
                }
            }
            // Mirrored into the left-handed space, glTF's counter-clockwise fronts would read as
            // backs: every triangle's winding turns round (0, 2, 1), clockwise as the renderer draws.
            for (size_t t = 0; t + 2 < idx.size(); t += 3) std::swap(idx[t + 1], idx[t + 2]);
            Bin& bin = bins[p.material];
            for (uint32_t i : idx) {
                // Must precede SmoothNormals, which uses these indices without checking them. They
                // still count from this primitive's first vertex here; `base` moves them into the
                // combined mesh.
                if (i >= count) return fail(where + "an index points past the vertices");
                bin.indices.push_back(base + i);
            }
            // Runs after the winding is turned and the vertices are placed, so the normals face
            // outwards in the mesh's final space. Shifting `idx` in place does no harm, as it is
            // refilled for the next primitive.
            if (nrm.empty()) {
                for (uint32_t& i : idx) i += base;
                SmoothNormals(mesh->vertices, idx, base);
            }
        }
    }
    // Each bin becomes one run of indices and materials[i] belongs to submeshes[i]. Bins of 36 and
    // 12 indices give the runs {0, 36} and {36, 12}.
    for (auto& [material, bin] : bins) {
        auto m = MaterialOf(g, material, modelName, error);
        if (!m) return fail(error);
        mesh->submeshes.push_back({uint32_t(mesh->indices.size()), uint32_t(bin.indices.size())});
        mesh->indices.insert(mesh->indices.end(), bin.indices.begin(), bin.indices.end());
        mesh->materials.push_back(std::move(m));
    }
    if (mesh->indices.empty()) return fail("no triangles");
    mesh->MarkChanged();
    model->mesh = mesh;

    // Animations: one skeletal clip each, channels on nodes.
    std::vector<NodePose> restPose;
    for (auto& n : model->nodes) restPose.push_back(n.rest);
    for (size_t ai = 0; ai < g.animations.size(); ++ai) {
        const tinygltf::Animation& ga = g.animations[ai];
        auto a = std::make_shared<SkeletalAnimation>();
        a->name = modelName + "/" + (ga.name.empty() ? "animation" + std::to_string(ai) : ga.name);
        // Each clip carries the rest pose of all nodes, since its channels may cover just some of
        // them.
        a->rest = restPose;
        std::string where = "animation " + a->name + ": ";
        for (const tinygltf::AnimationChannel& ch : ga.channels) {
            SkeletalAnimation::Channel c;
            if (ch.target_path == "translation") c.path = SkeletalAnimation::Path::Translation;
            else if (ch.target_path == "rotation") c.path = SkeletalAnimation::Path::Rotation;
            else if (ch.target_path == "scale") c.path = SkeletalAnimation::Path::Scale;
            else continue; // morph weights: not used by the game
            if (ch.target_node < 0 || size_t(ch.target_node) >= g.nodes.size()) return fail(where + "a channel names a missing node");
            if (ch.sampler < 0 || size_t(ch.sampler) >= ga.samplers.size()) return fail(where + "a channel names a missing sampler");
            const tinygltf::AnimationSampler& s = ga.samplers[size_t(ch.sampler)];
            c.node = ch.target_node;
            c.step = s.interpolation == "STEP";
            const int width = c.path == SkeletalAnimation::Path::Rotation ? 4 : 3;
            std::vector<float> times, values;
            if (!reader.Read(s.input, "animation times", 1, times) || !reader.Read(s.output, "animation values", width, values))
                return fail(where + error);
            const bool cubic = s.interpolation == "CUBICSPLINE";
            const size_t per = cubic ? 3 : 1;
            // A cubic key holds an in-tangent, a value and an out-tangent. Five cubic rotation
            // keys therefore need 5 x 4 x 3 = 60 floats, against 20 for the other modes.
            if (values.size() != times.size() * size_t(width) * per) return fail(where + "keys and values differ in count");
            for (size_t k = 0; k < times.size(); ++k) {
                if (!std::isfinite(times[k])) return fail(where + "a key time is not a number");
                // Equal neighbouring times are allowed. The order is also what makes the last key
                // the latest, which the clip's length relies on.
                if (k > 0 && times[k] < times[k - 1]) return fail(where + "key times go backwards");
                // For cubic rotations, key 2 starts at (2 x 3 + 1) x 4 = 28. The tangents are
                // dropped and only the values kept.
                const float* v = &values[(k * per + (cubic ? 1 : 0)) * size_t(width)]; // cubic: the value between the tangents
                if (width == 4) {
                    Quat q = MirrorX(Quat{v[0], v[1], v[2], v[3]}.normalized());
                    c.values.insert(c.values.end(), {q.x, q.y, q.z, q.w});
                } else {
                    Vec3 t{v[0], v[1], v[2]};
                    // Scale keys are left alone, just as RestOf leaves the rest scale.
                    if (c.path == SkeletalAnimation::Path::Translation) t = MirrorX(t);
                    c.values.insert(c.values.end(), {t.x, t.y, t.z});
                }
            }
            c.times = std::move(times);
            // The clip lasts as long as its longest channel; a channel without keys adds nothing.
            if (!c.times.empty()) a->length = std::max(a->length, c.times.back());
            a->channels.push_back(std::move(c));
        }
        model->animations.push_back(std::move(a));
    }
    return model;
}

std::shared_ptr<Model> Model::Placeholder(const std::string& modelName)
{
    auto model = std::make_shared<Model>();
    model->name = modelName;
    model->placeholder = true;
    auto cube = Mesh::Cube();
    // Works on a copy, so the new name and material do not reach the built-in cube.
    auto mesh = std::make_shared<Mesh>(*cube);
    mesh->name = modelName + " (missing)";
    auto m = std::make_shared<Material>();
    m->name = "Missing model";
    m->color = {1, 0, 1, 1};
    m->emission = {0.5f, 0, 0.5f, 1}; // shows even in the dark
    mesh->materials.push_back(m);
    mesh->MarkChanged();
    model->mesh = mesh;
    return model;
}

// The clip loader gets its model through Assets::Load<Model>, so it depends on the model loader
// registered beside it.
void RegisterModelLoader()
{
    Assets::RegisterLoader<Model>([](const std::string& name) -> Result<std::shared_ptr<Model>> {
        // A name without a file is a fault of the scene (it fails to load, naming it); a file
        // that is there but broken is logged and drawn as a placeholder, so the game still runs.
        std::string path = Assets::FindFile("models", name, {".glb", ".gltf"});
        if (path.empty())
            return Fail::Fail("no mesh or model named \"" + name + "\" (built-in meshes: Cube, Plane, Quad, Sphere, Cylinder, "
                              "Capsule; models: models/" + name + ".glb)");
        auto r = Model::Load(path, name);
        if (r) return r;
        Log::Error(r.error() + "; a placeholder box stands in for it");
        return Model::Placeholder(name);
    });
    Assets::RegisterLoader<SkeletalAnimation>([](const std::string& name) -> Result<std::shared_ptr<SkeletalAnimation>> {
        using R = Result<std::shared_ptr<SkeletalAnimation>>;
        // Splits at the last slash, so a model's name may contain slashes itself:
        // "props/door/open" is clip "open" of model "props/door". Both parts must be non-empty.
        size_t slash = name.rfind('/');
        if (slash == std::string::npos || slash == 0 || slash + 1 == name.size())
            return R::Fail("skeletal animation \"" + name + "\" must be named <model>/<animation>");
        auto model = Assets::Load<Model>(name.substr(0, slash));
        if (!model) return R::Fail(model.error());
        if (model.value()->placeholder) {
            // The model's own fault is logged already; its clips stand still, so an animated
            // object (the enemy) with a broken model still goes about the scene.
            auto still = std::make_shared<SkeletalAnimation>();
            still->name = name;
            return still;
        }
        // Clips are stored under their full name, with the model's name in front, so the whole
        // requested name is compared. The clip returned is the model's own, not a copy.
        for (auto& a : model.value()->animations)
            if (a->name == name) return a;
        return R::Fail("model " + name.substr(0, slash) + " has no animation \"" + name.substr(slash + 1) + "\"");
    });
}

} // namespace gh
