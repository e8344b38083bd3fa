// The OpenGL 3.3 core back end. Shaders (engine/render/shaders/, built in: Shaders.h) stay
// within what OpenGL ES 3.0 accepts; only the version line put in front of them here differs,
// so the phone and web builds share them.
#include <algorithm>
#include <array>
#include <unordered_map>

#include <stb_image_resize.h>
#include <stb_image_write.h>

#include "GlResources.h"
#include "RenderFrame.h"
#include "Shaders.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Model.h"

namespace gh::detail {

// Draws a RenderFrame with OpenGL: the shadow map first, then the camera views into a scaled or
// multisampled target or straight into the window, then the target onto the window. Shader text is
// put together from a version line, defines and shared bodies, and lit programs are compiled per
// variant on first use. Meshes and textures are uploaded when a draw first needs them, kept by
// serial and version, and dropped after long disuse. The GL names live in handles that must be
// freed while the context exists, or forgotten once it is gone. Draw depends on Init having
// succeeded and does nothing after Release.
const char* const kDesktopVersion = "#version 330 core\n";
const char* const kEsVersion = "#version 300 es\n";

// The plain form: neither lightmapped nor shadowed.
std::string LitVertexSource(const char* version, bool skinned) { return LitVertexSource(version, skinned, false, false); }

// GLSL wants the #version line before anything else, so the defines come after it and ahead of the
// bodies that test them. kSkinning precedes the main body so that its declarations are known
// there.
std::string LitVertexSource(const char* version, bool skinned, bool lightmapped, bool shadowed)
{
    return Str(version, "precision highp float;\nprecision highp int;\n#define SKINNED ", skinned ? 1 : 0, "\n#define MAX_BONES ",
               kMaxBones, "\n#define LIGHTMAPPED ", lightmapped ? 1 : 0, "\n#define SHADOWED ", shadowed ? 1 : 0, "\n",
               shaders::kSkinning, shaders::kLitVertex);
}

// A negative light count means unlit: -1 gives LIGHTS 0 and LIT 0, while 0 gives LIGHTS 0 and LIT
// 1, a lit surface that no light reaches. Lightmapping is dropped for unlit surfaces, and shadows
// are dropped when there is no light to cast them.
std::string LitFragmentSource(const char* version, int lights, bool fog, bool textured, bool spots, bool lightmapped, bool shadowed,
                              bool gamma)
{
    return Str(version, "precision highp float;\nprecision highp int;\n#define LIGHTS ", std::max(lights, 0), "\n#define LIT ",
               lights >= 0 ? 1 : 0, "\n#define FOG ", fog ? 1 : 0, "\n#define TEXTURED ", textured ? 1 : 0, "\n#define SPOTS ",
               spots ? 1 : 0, "\n#define LIGHTMAPPED ", lightmapped && lights >= 0 ? 1 : 0, "\n#define SHADOWED ",
               shadowed && lights > 0 ? 1 : 0, "\n#define GAMMA ", gamma ? 1 : 0, "\n", shaders::kLitFragment);
}

// Takes the same kSkinning text and bone limit as the lit vertex shader, so a skinned caster is
// posed in the map by the same code as in the view.
std::string ShadowVertexSource(const char* version, bool skinned)
{
    return Str(version, "precision highp float;\nprecision highp int;\n#define SKINNED ", skinned ? 1 : 0, "\n#define MAX_BONES ",
               kMaxBones, "\n", shaders::kSkinning, shaders::kShadowVertex);
}

std::string ShadowFragmentSource(const char* version) { return Str(version, "precision mediump float;\n", shaders::kShadowFragment); }

// Lists the sources under a given version line without needing a GL context. The flag in each
// entry tells a vertex shader (true) from a fragment shader (false). A new shader or define has to
// be added here by hand to appear in the list.
std::vector<ShaderSource> AllShaderSources(const char* version)
{
    std::vector<ShaderSource> out;
    out.push_back({"particle", true, Str(version, shaders::kParticleVertex)});
    out.push_back({"particle", false, Str(version, shaders::kParticleFragment)});
    out.push_back({"upscale", true, Str(version, shaders::kUpscaleVertex)});
    out.push_back({"upscale", false, Str(version, shaders::kUpscaleFragment)});
    for (bool skinned : {false, true}) {
        out.push_back({Str("shadow skinned=", skinned), true, ShadowVertexSource(version, skinned)});
        // With the outer loop this makes 2 x 2 x 2 = 8 lit vertex shaders, besides the 2 shadow
        // ones.
        for (bool lightmapped : {false, true})
            for (bool shadowed : {false, true})
                out.push_back({Str("lit skinned=", skinned, " lightmapped=", lightmapped, " shadowed=", shadowed), true,
                               LitVertexSource(version, skinned, lightmapped, shadowed)});
    }
    out.push_back({"shadow", false, ShadowFragmentSource(version)});
    // Skinning changes the vertex shader alone, and LitFragmentSource takes no flag for it, so the
    // rigid keys are enough for the fragment side.
    for (int key = 0; key < kRigidVariants; ++key) {
        if (!VariantOccurs(key)) continue;
        const VariantParts p = DecodeVariant(key);
        for (bool gamma : {false, true})
            out.push_back({Str("lit variant ", key, gamma ? " with brightness" : ""), false,
                           LitFragmentSource(version, p.lights, p.fog, p.textured, p.spots, p.lightmapped, p.shadowed, gamma)});
    }
    return out;
}

namespace {

// Returns an empty handle on failure and puts the driver's message in err, cut to 2047 characters
// by the buffer. On success err is left as it was.
gl::Shader Compile(GLenum type, const char* src, std::string& err)
{
    gl::Shader s(glCreateShader(type));
    glShaderSource(s.get(), 1, &src, nullptr);
    glCompileShader(s.get());
    GLint ok = 0;
    glGetShaderiv(s.get(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s.get(), sizeof log, nullptr, log);
        err = log;
        return {};
    }
    return s;
}

// Compiles and links one pair of shaders; an empty program means failure, already logged under the
// name in `what`. Callers test the handle and need not log again.
gl::Program Link(const char* vs, const char* fs, const char* what)
{
    std::string err;
    gl::Shader v = Compile(GL_VERTEX_SHADER, vs, err);
    // The fragment shader is skipped when the vertex shader failed, so err still holds the message
    // of the one that broke.
    gl::Shader f = v ? Compile(GL_FRAGMENT_SHADER, fs, err) : gl::Shader();
    if (!v || !f) {
        Log::Error(std::string("The ") + what + " shader does not compile: " + err);
        return {};
    }
    gl::Program p(glCreateProgram());
    glAttachShader(p.get(), v.get());
    glAttachShader(p.get(), f.get());
    // Once linked, the program holds its own executable code and no longer needs the two shader
    // handles, which end with this function.
    glLinkProgram(p.get());
    GLint ok = 0;
    glGetProgramiv(p.get(), GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p.get(), sizeof log, nullptr, log);
        Log::Error(std::string("The ") + what + " shader does not link: " + log);
        return {};
    }
    return p;
}

// A mesh's copy in GL. `version` is the mesh's version at upload: when the two differ, MeshFor
// builds the buffers anew. `lastUsed` is the frame number that Purge compares. `skin` stays empty
// for a mesh without weights.
struct GpuMesh {
    gl::VertexArray vao;
    gl::Buffer vbo, ibo, skin;
    GLsizei indexCount = 0;
    uint32_t version = 0;
    uint64_t lastUsed = 0;
};

// A texture's copy in GL, with the same version and last-use bookkeeping as GpuMesh.
struct GpuTexture {
    gl::Texture tex;
    uint32_t version = 0;
    uint64_t lastUsed = 0;
};

// Where the scene is drawn before it reaches the window, when the quality level
// scales or multisamples; otherwise the window's own framebuffer.
struct SceneTarget {
    // The size, sample count and filter that were asked for, even if the driver gave fewer
    // samples. PrepareTarget compares them with the next frame's wishes to tell whether the target
    // still fits.
    int width = 0, height = 0, samples = 0;
    GLint filter = GL_LINEAR; // how the texture is sampled up to the window
    bool direct = true;
    bool unsupported = false; // the driver refused this target: the scene goes to the window
    // resolveFbo exists only for a multisampled target, and Present takes its presence as the sign
    // that a resolve is needed.
    gl::Framebuffer fbo, resolveFbo;
    gl::Renderbuffer color, depth; // color only when multisampled
    gl::Texture colorTex;          // what the window samples
};

// One compiled lit program with its uniform locations. A location stays -1 when the variant's
// source leaves that uniform out, and GL ignores writes to -1, so DrawItems can send its uniforms
// without asking which variant it has.
struct LitVariant {
    gl::Program program;
    // Remembers a failed build, so that it is neither tried nor logged again on each draw.
    bool failed = false;
    uint64_t viewStamp = 0; // the view whose uniforms it holds
    GLint viewProj = -1, model = -1, normal = -1, tiling = -1, color = -1, emission = -1, ambient = -1, viewDepth = -1;
    GLint fog = -1, fogColor = -1, lightPos = -1, lightColor = -1, lightSpot = -1, gamma = -1, bones = -1;
    GLint lightmapST = -1, lightmapScale = -1, lightmapFlicker = -1, shadowMatrix = -1;
};

// A depth-only program for the shadow pass: entry 0 of m_shadowProgram is for rigid meshes, entry
// 1 for skinned ones.
struct ShadowProgram {
    gl::Program program;
    GLint viewProj = -1, model = -1, bones = -1;
};

// Needs a current GL context from Init on. Init makes the fixed resources, Draw makes the rest as
// frames ask for them, and Release or Forget ends their life, depending on whether the context
// still exists.
class GlBackend : public RenderBackend {
public:
    // Returns false when the particle program, the upscale program or the first lit variant cannot
    // be built. A missing shadow map is not fatal: it gives a warning and the scene is drawn
    // without it.
    bool Init()
    {
        m_particle = Link(Str(kGlslVersionLine, shaders::kParticleVertex).c_str(), Str(kGlslVersionLine, shaders::kParticleFragment).c_str(),
                          "particle");
        m_upscale = Link(Str(kGlslVersionLine, shaders::kUpscaleVertex).c_str(), Str(kGlslVersionLine, shaders::kUpscaleFragment).c_str(),
                         "upscale");
        // Each bone matrix takes 4 vectors and 24 are set aside for the other uniforms, so
        // kMaxBones can be at most (256 - 24) / 4 = 58. Adding uniforms to the skinned shader eats
        // into that reserve.
        static_assert(kMaxBones * 4 + 24 <= 256, "the skinned vertex shader must fit OpenGL ES 3.0's uniform vectors");
        // The most common variant, compiled now so that a broken shader shows at start-up.
        if (!m_particle || !m_upscale || !Variant(VariantKey(0, true, true, true), false)) return false;
        // glUniform writes to the program in use, so the program is made current before its
        // sampler is pointed at texture unit 0. The value stays with the program and is not sent
        // again.
        glUseProgram(m_upscale.get());
        glUniform1i(glGetUniformLocation(m_upscale.get(), "uScene"), 0);
        // The core profile refuses to draw without a vertex array bound, even when the shader
        // reads no attributes, as in Present.
        m_emptyVao = gl::MakeVertexArray();
        auto loc = [](const gl::Program& p, const char* n) { return glGetUniformLocation(p.get(), n); };
        pu.viewProj = loc(m_particle, "uViewProjection");
        pu.cameraPos = loc(m_particle, "uCameraPos");
        pu.fog = loc(m_particle, "uFog");
        pu.fogColor = loc(m_particle, "uFogColor");
        pu.gamma = loc(m_particle, "uGamma");
        glUseProgram(m_particle.get());
        glUniform1i(loc(m_particle, "uTexture"), 0);
        glUseProgram(0);

        // Stands in for a material texture or lightmap that is missing or cannot be uploaded.
        m_white = MakeTexture(*Texture::Solid(Color::white(), 1));
        MakeShadowMap();
        // The fallback for particle batches without a usable texture.
        m_dot = MakeTexture(*Dot());
        m_particleVao = gl::MakeVertexArray();
        m_particleVbo = gl::MakeBuffer();
        // The attribute pointers below store the bound buffer's name in this vertex array.
        // DrawParticles can therefore refill the buffer and draw without describing the layout
        // again, as long as the buffer keeps its name.
        glBindVertexArray(m_particleVao.get());
        glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo.get());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), (void*)offsetof(ParticleVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), (void*)offsetof(ParticleVertex, uv));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), (void*)offsetof(ParticleVertex, color));
        glBindVertexArray(0);
        // The hook captures `this`, so the destructor has to take it out before the object goes.
        m_hook = Platform::AddContextLossHook([this] { Release(); });
        // A multisampled window would make every pixel cost several in software;
        // the quality levels multisample only through their own target.
        GLint samples = 0;
        // GL_SAMPLES answers for the framebuffer bound at the time, and here the window's is the
        // one in question.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetIntegerv(GL_SAMPLES, &samples);
        if (samples > 0) Log::Warning(Str("The window's framebuffer has ", samples, " samples per pixel; drawing will be slow"));
#ifdef GL_MULTISAMPLE // OpenGL ES has no switch: a single-sampled window is never multisampled
        glDisable(GL_MULTISAMPLE);
#endif
        glDisable(GL_DITHER);
        glDisable(GL_STENCIL_TEST);
        return true;
    }

    ~GlBackend() override
    {
        // Removed first, so that a later context loss cannot call into a destroyed object.
        Platform::RemoveContextLossHook(m_hook);
        // Deleting GL names needs a live context. Without one the handles are emptied instead, so
        // that their destructors, which run after this body, have nothing left to delete.
        if (Platform::glContext()) Release();
        else Forget();
    }

    bool drawsPixels() const override { return true; }

    void Draw(const RenderFrame& f, RenderStats& stats) override
    {
        // The particle program is gone after Release, and with it the rest of the GL resources.
        if (!m_particle) return;
        // Advanced before any upload or lookup, because those stamp their entries with this
        // number.
        ++m_frame;
        // Goes before the scene's framebuffer is bound, since the shadow pass binds its own
        // framebuffer and viewport. The matrix it leaves in m_shadowMatrix is read later by
        // DrawItems.
        m_shadowReady = f.shadow.active && DrawShadowMap(f, stats);
        PrepareTarget(f);
        // A refused target leaves the scene at the window's full size, without scaling or
        // multisampling.
        const bool direct = m_target.direct || m_target.unsupported;
        glBindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : m_target.fbo.get());
        glViewport(0, 0, direct ? f.width : m_target.width, direct ? f.height : m_target.height);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        // With no camera nothing else would clear the target, and whatever its buffers held before
        // would be shown.
        if (f.viewCount == 0) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        for (size_t i = 0; i < f.viewCount; ++i) DrawView(f, f.views[i], stats);
        Present(f, stats);
        // At frames 600, 1200, 1800 and so on, so the maps are not walked each frame.
        if (m_frame % 600 == 0) Purge();
    }

    // Reads the window's back buffer, so it has to come after Draw and before the buffers are
    // swapped: a swap leaves the back buffer's contents undefined. Returns false, with a log line,
    // when the file cannot be written.
    bool WriteScreenshot(const std::string& path) override
    {
        int w = Platform::drawableWidth(), h = Platform::drawableHeight();
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        // Rows are read tightly packed, as the array size and the w * 4 stride given to the writer
        // assume.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255; // the window has no meaningful alpha
        // glReadPixels gives the bottom row first and PNG wants the top row first. The flag is
        // global to the stb writer, so it is put back after the write for its other users.
        stbi_flip_vertically_on_write(1);
        int ok = stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
        stbi_flip_vertically_on_write(0);
        if (!ok) Log::Error("Screenshot " + path + " could not be written");
        return ok != 0;
    }

private:
    // The spot light's shadow map: a depth texture that the lit shader samples with
    // comparison and bilinear filtering (2 x 2 taps in one), and its depth-only programs.
    // It starts at the far depth everywhere, so a map that cannot be drawn shadows nothing.
    void MakeShadowMap()
    {
        // The new texture holds only the far depth. A key kept from an older map could match the
        // next frame and spare a pass that has to be drawn.
        m_shadowKey.clear();
        m_shadowTex = gl::MakeTexture();
        glBindTexture(GL_TEXTURE_2D, m_shadowTex.get());
        // The largest 32-bit value is read as depth 1.0, the far plane.
        std::vector<uint32_t> far(size_t(kShadowMapSize) * kShadowMapSize, 0xffffffffu);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     far.data());
        // Linear filtering together with the compare mode set below makes one lookup blend four
        // comparison results instead of four depths.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a lookup return the outcome of "reference depth <= stored depth" rather than the
        // depth itself, which is what a shadow sampler in the shader needs.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        m_shadowFbo = gl::MakeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowTex.get(), 0);
        GLenum none = GL_NONE;
        // The framebuffer has no colour attachment. Desktop GL counts it as incomplete if a draw
        // or read buffer still names one, so both are set to none before the status check.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        m_shadowSupported = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!m_shadowSupported) Log::Warning("The torch's shadow map is not supported by this driver; its light casts no shadow");
        for (bool skinned : {false, true}) {
            ShadowProgram& s = m_shadowProgram[skinned ? 1 : 0];
            std::string vs = ShadowVertexSource(kGlslVersionLine, skinned), fs = ShadowFragmentSource(kGlslVersionLine);
            s.program = Link(vs.c_str(), fs.c_str(), "shadow");
            if (!s.program) {
                // One failed program turns the whole map off, because a caster may need either of
                // the two.
                m_shadowSupported = false;
                continue;
            }
            s.viewProj = glGetUniformLocation(s.program.get(), "uViewProjection");
            s.model = glGetUniformLocation(s.program.get(), "uModel");
            s.bones = glGetUniformLocation(s.program.get(), "uBones");
        }
    }

    // Draws what stands in the spot light's cone into the shadow map; false when it cannot.
    bool DrawShadowMap(const RenderFrame& f, RenderStats& stats)
    {
        // A map that is not drawn maps every point to depth 0, in front of everything: no shadow.
        m_shadowMatrix = Mat4::identity();
        for (float& x : m_shadowMatrix.m) x = 0;
        // Translation sits in elements 12 to 14 of these column-major matrices. With the other
        // terms zero, each point lands on (0.5, 0.5, 0) with w = 1, the middle of the map.
        m_shadowMatrix.m[12] = m_shadowMatrix.m[13] = 0.5f;
        m_shadowMatrix.m[15] = 1;
        if (!m_shadowSupported) return false;
        // Clip space to texture space and depth 0..1.
        Mat4 bias = Mat4::identity();
        // Halves and shifts each axis: clip -1 becomes -1 * 0.5 + 0.5 = 0, and clip 1 becomes 1.
        bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
        bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
        // Nothing moved in the light's cone since the map was drawn (the same light view, the
        // same casters in the same places and poses): the map still holds, and its pass is spared.
        m_shadowKeyNext.clear();
        // The key is a flat list of floats: the light's matrix, then for each caster its mesh,
        // version, model matrix and bones. One caster with 2 bones gives 16 + 2 + 16 + 32 = 66
        // floats. Whatever else comes to affect the map's depths must be added here, or a stale
        // map will be kept.
        m_shadowKeyNext.insert(m_shadowKeyNext.end(), f.shadow.viewProjection.m, f.shadow.viewProjection.m + 16);
        for (const DrawItem& it : f.shadow.casters) {
            // A float holds whole numbers exactly up to 24 bits, so the serial is cut to its low
            // 24 before the conversion.
            m_shadowKeyNext.push_back(float(it.mesh->serial() & 0xffffff));
            m_shadowKeyNext.push_back(float(it.mesh->version()));
            m_shadowKeyNext.insert(m_shadowKeyNext.end(), it.model.m, it.model.m + 16);
            for (int b = 0; it.bones && b < std::min(it.boneCount, kMaxBones); ++b)
                m_shadowKeyNext.insert(m_shadowKeyNext.end(), it.bones[b].m, it.bones[b].m + 16);
        }
        // An empty m_shadowKey cannot match, as the new key has at least the light's 16 floats.
        // That is how clearing it forces a redraw. On a match the matrix still has to be set,
        // since it was overwritten above.
        if (m_shadowKeyNext == m_shadowKey) {
            m_shadowMatrix = bias * f.shadow.viewProjection;
            return true;
        }
        // Swapping keeps the storage of both vectors, so a steady scene does not allocate for its
        // keys each frame.
        m_shadowKey.swap(m_shadowKeyNext);
        glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo.get());
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // glClear obeys the depth mask: with writes off, the old depths would stay.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Slope-scaled offset keeps lit faces from shadowing themselves; back faces are
        // drawn (closed meshes), which moves the rest of the error behind the lit side.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 4.0f);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        const ShadowProgram* bound = nullptr;
        const Mesh* boundMesh = nullptr;
        GLsizei indexCount = 0;
        for (const DrawItem& it : f.shadow.casters) {
            const ShadowProgram* p = &m_shadowProgram[it.bones ? 1 : 0];
            // Uniforms belong to a program, so the light's matrix is sent again at each switch
            // between rigid and skinned casters.
            if (p != bound) {
                glUseProgram(p->program.get());
                glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, f.shadow.viewProjection.m);
                bound = p;
            }
            BindMesh(it.mesh, boundMesh, indexCount);
            // The matrices lie one after another and go up in one call. The count is capped to the
            // shader's array, so bones past kMaxBones are left out, as they are in the key.
            if (it.bones) glUniformMatrix4fv(p->bones, std::min(it.boneCount, kMaxBones), GL_FALSE, it.bones[0].m);
            glUniformMatrix4fv(p->model, 1, GL_FALSE, it.model.m);
            DrawRange(it, indexCount);
            ++stats.drawCalls;
        }
        // DrawView switches culling on but does not choose the face, so the back face has to be
        // restored here for the lit pass.
        glCullFace(GL_BACK);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindVertexArray(0);
        m_shadowMatrix = bias * f.shadow.viewProjection;
        return true;
    }

    // A soft round spot, white with alpha falling towards the edge.
    static std::shared_ptr<Texture> Dot()
    {
        auto t = std::make_shared<Texture>();
        t->width = t->height = 32;
        t->pixels.resize(32 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Texel centres map to -1..1 across the 32 texels: x = 0 gives 0.5 / 16 - 1 =
                // -0.96875.
                float dx = (float(x) + 0.5f) / 16 - 1, dy = (float(y) + 0.5f) / 16 - 1;
                // Zero from the unit circle outwards, so the square's corners are transparent. At
                // texel (16, 16) the distance is about 0.044, a is about 0.956, and its square
                // gives alpha 232.
                float a = Clamp01(1 - std::sqrt(dx * dx + dy * dy));
                uint8_t* p = &t->pixels[size_t(y * 32 + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(a * a * 255);
            }
        t->repeat = false;
        return t;
    }

    // Uploads one RGBA image with 4 bytes per texel. It does not check the pixel count: TextureFor
    // does that before calling, and the two textures made in Init fill theirs.
    static gl::Texture MakeTexture(const Texture& t)
    {
        gl::Texture tex = gl::MakeTexture();
        glBindTexture(GL_TEXTURE_2D, tex.get());
        // Images are stored top row first; texture coordinates start at the bottom.
        size_t row = size_t(t.width) * 4;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        std::vector<uint8_t> flipped;
        // The flipped copy is kept here because the loop below also averages the smaller levels
        // from it.
        if (t.mipmaps) {
            flipped.resize(t.pixels.size());
            for (int y = 0; y < t.height; ++y)
                std::copy_n(&t.pixels[size_t(y) * row], row, &flipped[size_t(t.height - 1 - y) * row]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        } else {
            // Without smaller levels to average from a flipped copy, the rows go up in reverse
            // order: a lightmap's 16 MB are not copied once more on the way.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            for (int y = 0; y < t.height; ++y)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, t.height - 1 - y, t.width, 1, GL_RGBA, GL_UNSIGNED_BYTE, &t.pixels[size_t(y) * row]);
        }
        GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (t.mipmaps) {
            // The smaller levels are averaged here rather than by glGenerateMipmap: a software
            // driver builds and compiles a blit shader for that, a sixth of a second at start-up.
            std::vector<uint8_t> next;
            int w = t.width, h = t.height;
            // Halves each side, rounding down but not below 1, until both are 1: 8 x 2 goes to 4 x
            // 1, 2 x 1 and 1 x 1. GL expects exactly these sizes, and a chain with gaps makes the
            // texture incomplete for a mipmapped filter.
            for (int level = 1; w > 1 || h > 1; ++level) {
                int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
                next.resize(size_t(nw) * size_t(nh) * 4);
                // Channels are averaged separately, without weighting by alpha. The edge mode
                // follows the texture's own wrapping, so a repeating image stays seamless in its
                // smaller levels.
                stbir_resize_uint8_generic(flipped.data(), w, h, 0, next.data(), nw, nh, 0, 4, STBIR_ALPHA_CHANNEL_NONE, 0,
                                           t.repeat ? STBIR_EDGE_WRAP : STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR,
                                           nullptr);
                glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
                // The level just made becomes the source of the next one, and the old buffer is
                // reused for its output.
                flipped.swap(next);
                w = nw;
                h = nh;
            }
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        } else {
            // A new texture's default minifying filter expects mipmaps, and without them the
            // texture would be incomplete, so the filter has to be set here too.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        return tex;
    }

    // Returns the GL name for a texture, uploading it when it is new or its version has changed.
    // Zero means null or unusable, and the caller then binds a fallback of its own.
    GLuint TextureFor(const Texture* t)
    {
        if (!t) return 0;
        // Looked up before the pixels are checked, because a lightmap that is already uploaded has
        // given its pixels away and would fail that check.
        if (auto it = m_textures.find(t->serial()); it != m_textures.end() && it->second.tex && it->second.version == t->version()) {
            it->second.lastUsed = m_frame;
            return it->second.tex.get();
        }
        // Guards MakeTexture from reading past the end. The product is taken in size_t, so large
        // sizes do not overflow an int.
        if (t->pixels.empty() || t->width <= 0 || t->height <= 0 || t->pixels.size() < size_t(t->width) * size_t(t->height) * 4)
            return 0;
        GpuTexture& g = m_textures[t->serial()];
        g.tex = MakeTexture(*t);
        g.version = t->version();
        g.lastUsed = m_frame;
        return g.tex.get();
    }

    // A lightmap goes up once and its pixels go (16 MB held twice otherwise); they are read
    // back from its file when it must go up again (a lost context, or purged while unused).
    GLuint LightmapFor(Texture* t)
    {
        if (!t) return 0;
        auto it = m_textures.find(t->serial());
        // The same test as in TextureFor, made early so that the file is read back only when an
        // upload is really due.
        const bool up = it != m_textures.end() && it->second.tex && it->second.version == t->version();
        if (!up && !t->RestorePixels()) return 0;
        GLuint tex = TextureFor(t);
        // Released only after a successful upload, since TextureFor reads them.
        if (tex) t->ReleasePixels();
        return tex;
    }

    // Finds a mesh's buffers, or builds them when the mesh is new or its version has changed. Code
    // that edits a mesh must therefore change its version, or the old shape goes on being drawn.
    GpuMesh& MeshFor(const Mesh* m)
    {
        GpuMesh& g = m_meshes[m->serial()];
        if (!g.vao || g.version != m->version()) {
            g.vao = gl::MakeVertexArray();
            g.vbo = gl::MakeBuffer();
            g.ibo = gl::MakeBuffer();
            glBindVertexArray(g.vao.get());
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo.get());
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices.size() * sizeof(Vertex)), m->vertices.data(), GL_STATIC_DRAW);
            // The vertex array records this index buffer binding, so the buffer must be bound
            // while the array is, and the array unbound before another index buffer is.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo.get());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * sizeof(uint32_t)), m->indices.data(), GL_STATIC_DRAW);
            // Slots 0, 1, 2 and 5 hold position, normal and the two texture coordinates; 3 and 4
            // are kept for skinning. The numbers must agree with the attribute locations in the
            // shaders.
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv2));
            // Weights go up only when there is one entry per vertex; a shorter list would have the
            // GPU read past its end.
            if (!m->skin.empty() && m->skin.size() == m->vertices.size()) {
                g.skin = gl::MakeBuffer();
                glBindBuffer(GL_ARRAY_BUFFER, g.skin.get());
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->skin.size() * sizeof(SkinWeights)), m->skin.data(), GL_STATIC_DRAW);
                glEnableVertexAttribArray(3);
                // Not normalised, so joint 7 reaches the shader as 7.0 and can serve as an index,
                // not as 7 / 255.
                glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(SkinWeights), (void*)offsetof(SkinWeights, joints));
                glEnableVertexAttribArray(4);
                glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(SkinWeights), (void*)offsetof(SkinWeights, weights));
            }
            glBindVertexArray(0);
            g.indexCount = GLsizei(m->indices.size());
            g.version = m->version();
        }
        g.lastUsed = m_frame;
        return g;
    }

    // Binds a mesh's vertex array unless it is bound already.
    void BindMesh(const Mesh* mesh, const Mesh*& bound, GLsizei& indexCount)
    {
        // `bound` and `indexCount` belong to the caller and have to start empty in each pass,
        // because other code binds its own vertex arrays in between.
        if (mesh == bound) return;
        GpuMesh& g = MeshFor(mesh);
        glBindVertexArray(g.vao.get());
        indexCount = g.indexCount;
        bound = mesh;
    }

    // Draws a draw's submesh, clamped to the bound mesh's indices.
    static void DrawRange(const DrawItem& it, GLsizei indexCount)
    {
        // With 100 indices, a range of 30 from 90 draws 10, and a start of 120 becomes 100 and
        // draws none. Clamping the start first keeps the unsigned subtraction below from wrapping
        // round.
        const uint32_t first = std::min(it.firstIndex, uint32_t(indexCount));
        const GLsizei count = GLsizei(std::min(it.indexCount, uint32_t(indexCount) - first));
        // With an index buffer bound, the last argument is an offset in bytes: index 90 lies at
        // 360.
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, (void*)(uintptr_t(first) * sizeof(uint32_t)));
    }

    // The scene's own target when the level scales or multisamples: a colour
    // texture with depth at the scaled size, or multisampled buffers that
    // resolve into such a texture. Otherwise the scene goes straight to the window.
    void PrepareTarget(const RenderFrame& f)
    {
        float scale = f.quality.renderScale;
        int samples = f.quality.msaa;
        // Rounded to the nearest pixel and at least 1: 1280 x 720 at scale 0.75 gives 960 x 540.
        // The lower limit also keeps UpscaleFilterFor from dividing by zero.
        int w = std::max(1, int(float(f.width) * scale + 0.5f)), h = std::max(1, int(float(f.height) * scale + 0.5f));
        // Judged against the window's size, so a resized window can change the answer while the
        // target's own size stays the same.
        bool direct = samples == 0 && w == f.width && h == f.height;
        GLint filter = UpscaleFilterFor(f.quality.upscaleFilter, w, h, f.width, f.height);
        SceneTarget& t = m_target;
        bool same = t.width == w && t.height == h && t.samples == samples && t.filter == filter;
        // Keeps the target when nothing asked for has changed. A refused one counts as kept too,
        // which stops the driver being asked again each frame. A target that should exist but has
        // no framebuffer, as after Release, is rebuilt.
        if (same && (t.unsupported || (t.direct == direct && (direct || t.fbo)))) return;
        // Lets go of the old buffers before the new ones are made, so both sets need not fit in
        // memory together.
        t = SceneTarget{};
        t.width = w;
        t.height = h;
        t.samples = samples;
        t.filter = filter;
        t.direct = direct;
        if (direct) return;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Asking GL for more than its maximum is an error, so the count is capped. If the maximum
        // is 0 the target is built single-sampled. t.samples keeps the number asked for, or the
        // comparison above would fail each frame and rebuild.
        int usedSamples = std::min(samples, int(maxSamples));
        t.colorTex = gl::MakeTexture();
        glBindTexture(GL_TEXTURE_2D, t.colorTex.get());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        t.depth = gl::MakeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth.get());
        // Depth needs the same sample count as colour, or the framebuffer is incomplete. With 0
        // samples the call makes ordinary storage.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, usedSamples, GL_DEPTH24_STENCIL8, w, h);
        t.fbo = gl::MakeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo.get());
        // The colour texture is single-sampled and cannot take multisampled drawing itself, so the
        // scene goes to a renderbuffer and reaches the texture through resolveFbo.
        if (usedSamples > 0) {
            t.color = gl::MakeRenderbuffer();
            glBindRenderbuffer(GL_RENDERBUFFER, t.color.get());
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, usedSamples, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color.get());
        } else {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colorTex.get(), 0);
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth.get());
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete && usedSamples > 0) {
            // Multisampled pixels resolve into the texture at their own size.
            t.resolveFbo = gl::MakeFramebuffer();
            glBindFramebuffer(GL_FRAMEBUFFER, t.resolveFbo.get());
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colorTex.get(), 0);
            complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Log::Warning(Str("The quality level's render target (", w, "x", h, ", ", samples,
                             " samples) is not supported; drawing straight to the window"));
            // Frees the half-built target and goes back to the defaults, where `direct` is true.
            t = SceneTarget{};
            t.width = w; // remembered, so the warning comes once
            t.height = h;
            t.samples = samples;
            t.filter = filter;
            t.unsupported = true;
        }
    }

    // Unless a filter is asked for, picks point sampling when both axes grow by the same whole
    // factor. 640 x 360 to 1920 x 1080 is 3 on both and stays crisp; 1280 x 720 leaves a remainder
    // and takes linear, so pixels do not come out uneven.
    static GLint UpscaleFilterFor(UpscaleFilter choice, int w, int h, int windowW, int windowH)
    {
        if (choice == UpscaleFilter::Point) return GL_NEAREST;
        if (choice == UpscaleFilter::Linear) return GL_LINEAR;
        bool whole = windowW % w == 0 && windowH % h == 0 && windowW / w == windowH / h;
        return whole ? GL_NEAREST : GL_LINEAR;
    }

    // Brings the scene target to the window: the resolve of multisampled pixels,
    // then one screen-covering triangle that samples the texture. A software
    // rasteriser draws that plain textured triangle faster than it blits, and
    // a point-sampled one faster still.
    void Present(const RenderFrame& f, RenderStats& stats)
    {
        const SceneTarget& t = m_target;
        if (!t.direct && !t.unsupported) {
            // A multisampled renderbuffer cannot be sampled as a texture, so its samples are
            // merged into colorTex before the triangle is drawn. Both rectangles have the same
            // size, as a resolve requires.
            if (t.resolveFbo) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo.get());
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.resolveFbo.get());
                glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, f.width, f.height);
            // The triangle must cover the window whatever its depth buffer holds, and with culling
            // off its winding does not matter.
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glUseProgram(m_upscale.get());
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, t.colorTex.get());
            glBindVertexArray(m_emptyVao.get()); // the triangle's corners come from gl_VertexID
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glEnable(GL_DEPTH_TEST);
            ++stats.drawCalls;
        }
        // Runs for direct drawing too, so Draw ends the same way on either path: window bound at
        // full size, blending off, depth writes on, no program or vertex array left bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, f.width, f.height);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
        glUseProgram(0);
    }

    // For the particle program: the first uniform holds start, end, 1 when fog is on and 1 when
    // blending is additive. The lit programs get their fog in another layout in DrawItems.
    void SetFog(GLint fogLoc, GLint colorLoc, const RenderFrame& f, bool additive)
    {
        glUniform4f(fogLoc, f.fogStart, f.fogEnd, f.fog ? 1.0f : 0.0f, additive ? 1.0f : 0.0f);
        glUniform3f(colorLoc, f.fogColor.r, f.fogColor.g, f.fogColor.b);
    }

    // The lit program for a draw, compiled on first use; null if it does not compile.
    // At the player's brightness of 1 the programs leave out its power per pixel: on a
    // software rasteriser that is a fifth of a lightmapped frame's cost.
    LitVariant* Variant(int key, bool gamma)
    {
        // Two slots per key: key 5 uses 10 without brightness and 11 with it. The array has a
        // fixed size, so the returned pointer stays valid while other variants are compiled.
        LitVariant& v = m_variants[size_t(key) * 2 + (gamma ? 1 : 0)];
        if (v.program || v.failed) return v.failed ? nullptr : &v;
        const VariantParts p = DecodeVariant(key);
        std::string fs = LitFragmentSource(kGlslVersionLine, p.lights, p.fog, p.textured, p.spots, p.lightmapped, p.shadowed, gamma);
        std::string vs = LitVertexSource(kGlslVersionLine, p.skinned, p.lightmapped, p.shadowed);
        v.program = Link(vs.c_str(), fs.c_str(), "lit");
        if (!v.program) {
            // The failure is stored, so later draws get null at once and the error is logged a
            // single time.
            v.failed = true;
            return nullptr;
        }
        auto loc = [&](const char* n) { return glGetUniformLocation(v.program.get(), n); };
        v.viewProj = loc("uViewProjection");
        v.model = loc("uModel");
        v.normal = loc("uNormalMatrix");
        v.tiling = loc("uTilingOffset");
        v.color = loc("uColor");
        v.emission = loc("uEmission");
        v.ambient = loc("uAmbient");
        v.viewDepth = loc("uViewDepth");
        v.fog = loc("uFogLinear");
        v.fogColor = loc("uFogColor");
        v.gamma = loc("uGamma");
        v.lightPos = loc("uLightPos");
        v.lightColor = loc("uLightColor");
        v.lightSpot = loc("uLightSpot");
        v.bones = loc("uBones");
        v.lightmapST = loc("uLightmapST");
        v.lightmapScale = loc("uLightmapScale");
        v.lightmapFlicker = loc("uLightmapFlicker");
        v.shadowMatrix = loc("uShadowMatrix");
        // Leaves this program in use, so a caller has to select the program it wants after
        // calling. The samplers are set once: unit 0 for the texture, 1 for the lightmap, 2 for
        // the shadow map.
        glUseProgram(v.program.get());
        glUniform1i(loc("uTexture"), 0);
        glUniform1i(loc("uLightmap"), 1);
        glUniform1i(loc("uShadowMap"), 2);
        return &v;
    }

    // Draws one camera: opaque items, then transparent ones, then particles, so that blended
    // pixels find the solid scene already in place. Views share one target and are drawn in list
    // order, each over the last.
    void DrawView(const RenderFrame& f, const CameraView& v, RenderStats& stats)
    {
        // Stays 0 for the Nothing flag, so that view draws over the colours and depths already
        // there.
        GLbitfield clear = 0;
        if (v.clearFlags == CameraClearFlags::SolidColor || v.clearFlags == CameraClearFlags::Skybox) {
            glClearColor(v.background.r, v.background.g, v.background.b, 1);
            clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        } else if (v.clearFlags == CameraClearFlags::Depth) {
            clear = GL_DEPTH_BUFFER_BIT;
        }
        // glClear skips the depth buffer while depth writes are off, so the mask is set before it.
        glDepthMask(GL_TRUE);
        if (clear) glClear(clear);
        // A new number makes each program's stored stamp out of date, so DrawItems sends the
        // view's uniforms again on first use. It is raised before use, and a fresh program's 0
        // therefore never counts as current.
        ++m_viewStamp;
        PackLights(f);

        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        DrawItems(f, v, v.opaque, stats);
        if (!v.transparent.empty()) {
            // Blended surfaces still test depth against the solid scene but do not write it, so
            // one does not cut out another drawn after it.
            glDepthMask(GL_FALSE);
            glEnable(GL_BLEND);
            DrawItems(f, v, v.transparent, stats);
        }
        if (!v.particleBatches.empty()) DrawParticles(f, v, stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // The frame's lights in the shader's layout, indexed by frame light.
    void PackLights(const RenderFrame& f)
    {
        // Lights past kMaxFrameLights are dropped, as the arrays hold no more.
        int nl = std::min(int(f.lights.size()), kMaxFrameLights);
        for (int i = 0; i < nl; ++i) {
            const FrameLight& l = f.lights[size_t(i)];
            bool positional = l.type != LightType::Directional;
            // Directional lights store the direction towards the light with w = 0; the others
            // store a position with w = 1. One vector thus serves both kinds.
            Vec3 p = positional ? l.position : -l.direction;
            float* pp = &m_lightPos[i * 4];
            pp[0] = p.x, pp[1] = p.y, pp[2] = p.z, pp[3] = positional ? 1.0f : 0.0f;
            float* cc = &m_lightColor[i * 4];
            // The inverse square of the range spares a division per pixel: range 10 gives 0.01. A
            // directional light gets 0, so distance has no effect on it.
            cc[0] = l.color.r, cc[1] = l.color.g, cc[2] = l.color.b, cc[3] = positional ? 1.0f / (l.range * l.range) : 0.0f;
            float* dd = &m_lightSpot[i * 4];
            if (l.type == LightType::Spot) {
                // Full light from a fifth of the way into the cone's edge.
                float scale = 4.0f / std::max(1.0f - l.cosOuter, 1e-4f);
                // For cosOuter 0.8 the scale is 4 / 0.2 = 20, so the direction is stored 20 times
                // as long and the threshold as 16. The floor of 1e-4 keeps the scale finite when
                // cosOuter reaches 1.
                dd[0] = l.direction.x * scale, dd[1] = l.direction.y * scale, dd[2] = l.direction.z * scale;
                dd[3] = l.cosOuter * scale;
            } else {
                dd[0] = dd[1] = dd[2] = 0, dd[3] = -1;
            }
        }
    }

    // Draws a list in its given order and sends only state that differs from the draw before. The
    // locals remember what is bound; they start empty on each call, because other passes change GL
    // state in between. Sorting items by variant, material and mesh saves the most work.
    void DrawItems(const RenderFrame& f, const CameraView& view, const std::vector<DrawItem>& items, RenderStats& stats)
    {
        LitVariant* prog = nullptr;
        int boundKey = -1;
        const Material* bound = nullptr;
        const Mesh* boundMesh = nullptr;
        // Slot 0 is the number of lights last sent, or -1 for none, and the indices follow it.
        int boundLights[kMaxDrawLights + 1] = {-1};
        // Not reset when the program changes: a texture binding belongs to the context, unlike the
        // uniforms.
        int boundLightmap = -1;
        GLsizei indexCount = 0;
        if (m_shadowTex) {
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, m_shadowTex.get());
            glActiveTexture(GL_TEXTURE0);
        }
        for (const DrawItem& it : items) {
            if (it.variant != boundKey) {
                prog = Variant(it.variant, f.gamma != 1.0f);
                boundKey = it.variant;
                // A variant that does not compile skips its items, here for the first and below
                // for the others with the same key, while the rest of the list is still drawn.
                if (!prog) continue;
                glUseProgram(prog->program.get());
                // A program that comes back later in the same view still holds these values, so
                // they are sent once per program and view. Anything that can change between two
                // draws of a view must not go in this block.
                if (prog->viewStamp != m_viewStamp) {
                    prog->viewStamp = m_viewStamp;
                    glUniformMatrix4fv(prog->viewProj, 1, GL_FALSE, view.viewProjection.m);
                    // These four are the third row of the column-major view matrix. Their dot
                    // product with a world position and 1 is that point's z in view space.
                    const float* vm = view.view.m;
                    glUniform4f(prog->viewDepth, vm[2], vm[6], vm[10], vm[14]);
                    glUniform3f(prog->ambient, f.ambient.r, f.ambient.g, f.ambient.b);
                    // Sends the end and the inverse length of the fog: 10 to 60 gives 60 and 1 /
                    // 50 = 0.02. The floor keeps it finite when start and end meet.
                    glUniform2f(prog->fog, f.fogEnd, 1.0f / std::max(f.fogEnd - f.fogStart, 1e-4f));
                    glUniform1f(prog->gamma, f.gamma);
                    glUniform1f(prog->lightmapScale, f.lightmapScale);
                    glUniformMatrix4fv(prog->shadowMatrix, 1, GL_FALSE, m_shadowMatrix.m);
                }
                // Uniforms belong to the program: send material and lights again.
                bound = nullptr;
                boundLights[0] = -1;
            }
            if (!prog) continue;
            // Compared by address, so items have to share a Material object to gain from this.
            if (it.material != bound) {
                const Material& m = *it.material;
                glUniform4f(prog->color, m.color.r, m.color.g, m.color.b, m.color.a);
                glUniform3f(prog->emission, m.emission.r, m.emission.g, m.emission.b);
                glUniform4f(prog->tiling, m.tiling.x, m.tiling.y, m.offset.x, m.offset.y);
                bool additive = m.renderMode == RenderMode::Additive;
                // Additive surfaces fade to nothing in the fog rather than to its colour.
                Color fc = additive ? Color::black() : f.fogColor;
                glUniform3f(prog->fogColor, fc.r, fc.g, fc.b);
                // An opaque material sets no blend function, since DrawView has blending off for
                // that list.
                if (m.renderMode == RenderMode::Transparent) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                else if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                // Set both ways each time, as the previous material may have left culling in
                // either state.
                if (m.doubleSided) glDisable(GL_CULL_FACE);
                else glEnable(GL_CULL_FACE);
                GLuint tex = TextureFor(m.texture.get());
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, tex ? tex : m_white.get());
                bound = it.material;
            }
            BindMesh(it.mesh, boundMesh, indexCount);
            // Sent for each skinned draw, because two items can share a mesh and a material and
            // still stand in different poses.
            if (it.bones) glUniformMatrix4fv(prog->bones, std::min(it.boneCount, kMaxBones), GL_FALSE, it.bones[0].m);
            if (it.lightmap >= 0) {
                if (it.lightmap != boundLightmap) {
                    // An index past the frame's list gives null, and the draw then falls back to
                    // white.
                    Texture* lm = size_t(it.lightmap) < f.lightmaps.size() ? f.lightmaps[size_t(it.lightmap)] : nullptr;
                    GLuint tex = LightmapFor(lm);
                    glActiveTexture(GL_TEXTURE1);
                    glBindTexture(GL_TEXTURE_2D, tex ? tex : m_white.get());
                    glActiveTexture(GL_TEXTURE0);
                    boundLightmap = it.lightmap;
                }
                // Position in the lightmap and flicker differ from object to object, so they are
                // sent even when the lightmap itself stays bound.
                const Vec4& st = it.lightmapScaleOffset;
                glUniform4f(prog->lightmapST, st.x, st.y, st.z, st.w);
                const Color& fl = it.lightmapFlicker;
                glUniform3f(prog->lightmapFlicker, fl.r, fl.g, fl.b);
            }
            glUniformMatrix4fv(prog->model, 1, GL_FALSE, it.model.m);
            glUniformMatrix3fv(prog->normal, 1, GL_FALSE, it.normalMatrix);
            // Neighbours in the sorted list often share their lights: upload only on change.
            if (it.lightCount > 0 &&
                (boundLights[0] != it.lightCount || !std::equal(it.lights, it.lights + it.lightCount, boundLights + 1))) {
                // Copies this draw's few lights out of the frame's packed arrays into one run,
                // which the uniform arrays need. lightCount must not exceed kMaxDrawLights, and
                // each index must be one that PackLights filled.
                float pos[kMaxDrawLights * 4], col[kMaxDrawLights * 4], spot[kMaxDrawLights * 4];
                for (int k = 0; k < it.lightCount; ++k) {
                    int li = it.lights[k];
                    std::copy_n(&m_lightPos[li * 4], 4, &pos[k * 4]);
                    std::copy_n(&m_lightColor[li * 4], 4, &col[k * 4]);
                    std::copy_n(&m_lightSpot[li * 4], 4, &spot[k * 4]);
                }
                glUniform4fv(prog->lightPos, it.lightCount, pos);
                glUniform4fv(prog->lightColor, it.lightCount, col);
                glUniform4fv(prog->lightSpot, it.lightCount, spot);
                // Stored with the count, so a list that is merely the start of the previous one
                // still counts as changed.
                boundLights[0] = it.lightCount;
                std::copy_n(it.lights, it.lightCount, boundLights + 1);
            }
            DrawRange(it, indexCount);
            ++stats.drawCalls;
        }
    }

    // The view's batches share one vertex buffer, uploaded once and drawn by range. Batches are
    // drawn in list order, which decides how the blended ones overlap.
    void DrawParticles(const RenderFrame& f, const CameraView& v, RenderStats& stats)
    {
        glUseProgram(m_particle.get());
        glUniformMatrix4fv(pu.viewProj, 1, GL_FALSE, v.viewProjection.m);
        glUniform3f(pu.cameraPos, v.position.x, v.position.y, v.position.z);
        glUniform1f(pu.gamma, f.gamma);
        glBindVertexArray(m_particleVao.get());
        glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo.get());
        // Orphan and refill: the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.particleVertices.size() * sizeof(ParticleVertex)), v.particleVertices.data(), GL_STREAM_DRAW);
        // Particles show from both sides. DrawView switches culling on again at the start of the
        // next view.
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        for (const ParticleBatch& b : v.particleBatches) {
            bool additive = b.blend == ParticleBlend::Additive;
            // Additive particles add their colour as it stands, without scaling by alpha, unlike
            // the additive materials in DrawItems.
            if (additive) glBlendFunc(GL_ONE, GL_ONE);
            else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Sent per batch, since the additive flag may change from one to the next.
            SetFog(pu.fog, pu.fogColor, f, additive);
            GLuint tex = TextureFor(b.texture);
            glBindTexture(GL_TEXTURE_2D, tex ? tex : m_dot.get());
            glDrawArrays(GL_TRIANGLES, GLint(b.firstVertex), GLsizei(b.vertexCount));
            ++stats.drawCalls;
        }
        glBindVertexArray(0);
    }

    // Meshes and textures unused for a while (their assets are likely gone) are freed.
    void Purge()
    {
        // Purge runs each 600 frames and wants more than 600 unused, so an entry goes 601 to 1200
        // frames after its last use: last used at 599 it goes at 1200, at 600 it stays until 1800.
        // If it is needed again, MeshFor or TextureFor uploads it anew.
        std::erase_if(m_meshes, [&](auto& p) { return m_frame - p.second.lastUsed > 600; });
        std::erase_if(m_textures, [&](auto& p) { return m_frame - p.second.lastUsed > 600; });
    }

    // Frees every GL object while the context still exists.
    void Release()
    {
        // Runs from the context loss hook or the destructor. The handles are left empty rather
        // than destroyed, so destroying the object afterwards does not delete the names twice.
        m_meshes.clear();
        m_textures.clear();
        // Back to the defaults with size 0, which no wanted size matches, so PrepareTarget would
        // start afresh.
        m_target = SceneTarget{};
        for (auto& v : m_variants) v = LitVariant{};
        for (auto& s : m_shadowProgram) s = ShadowProgram{};
        m_shadowTex.reset();
        m_shadowFbo.reset();
        // The map's contents go with its texture, so the key that vouched for them has to go too.
        m_shadowKey.clear();
        m_shadowSupported = false;
        m_particle.reset();
        m_upscale.reset();
        m_emptyVao.reset();
        m_white.reset();
        m_dot.reset();
        m_particleVao.reset();
        m_particleVbo.reset();
    }

    // The context is already gone: drop the names without calling GL.
    void Forget()
    {
        auto drop = [](auto& h) { h.release(); };
        // Each handle a struct owns must be named here. A new GL member has to be added both to
        // this function and to Release.
        for (auto& [_, g] : m_meshes) { drop(g.vao); drop(g.vbo); drop(g.ibo); drop(g.skin); }
        for (auto& [_, g] : m_textures) drop(g.tex);
        drop(m_target.fbo); drop(m_target.resolveFbo); drop(m_target.color); drop(m_target.depth); drop(m_target.colorTex);
        for (auto& v : m_variants) drop(v.program);
        for (auto& s : m_shadowProgram) drop(s.program);
        drop(m_shadowTex); drop(m_shadowFbo);
        drop(m_particle); drop(m_upscale); drop(m_emptyVao); drop(m_white); drop(m_dot); drop(m_particleVao); drop(m_particleVbo);
    }

    // Uniform locations of the particle program, filled in Init.
    struct {
        GLint viewProj, cameraPos, fog, fogColor, gamma;
    } pu{};
    // The slots start empty and are filled by Variant on demand, so unused variants cost no
    // compile time.
    std::array<LitVariant, kLitVariants * 2> m_variants; // [key * 2 + whether the brightness applies]
    std::array<ShadowProgram, 2> m_shadowProgram;
    gl::Texture m_shadowTex;
    gl::Framebuffer m_shadowFbo;
    // False when the driver refuses the depth framebuffer or a shadow program fails to build;
    // DrawShadowMap then returns without drawing.
    bool m_shadowSupported = false, m_shadowReady = false;
    std::vector<float> m_shadowKey, m_shadowKeyNext; // what the shadow map was drawn from, and this frame's
    // Takes a world position to the shadow map's coordinates and depth; set by DrawShadowMap and
    // sent to the lit programs by DrawItems.
    Mat4 m_shadowMatrix;
    uint64_t m_viewStamp = 0;
    gl::Program m_particle, m_upscale;
    gl::Texture m_white, m_dot;
    gl::VertexArray m_particleVao, m_emptyVao;
    gl::Buffer m_particleVbo;
    // Both maps are keyed by the asset's serial rather than its address, as an address can be
    // reused once an asset is freed.
    std::unordered_map<uint64_t, GpuMesh> m_meshes;
    std::unordered_map<uint64_t, GpuTexture> m_textures;
    SceneTarget m_target;
    // Frames drawn so far, the clock against which last use is measured.
    uint64_t m_frame = 0;
    int m_hook = 0;
    // Four floats per light, filled by PackLights and indexed by the light's place in the frame,
    // which is what an item's light list refers to.
    float m_lightPos[kMaxFrameLights * 4] = {}, m_lightColor[kMaxFrameLights * 4] = {}, m_lightSpot[kMaxFrameLights * 4] = {};
};

} // namespace

// Gives null when Init fails, after the cause has been logged, so the caller has to test the
// result. A GL context must be current when this is called.
std::unique_ptr<RenderBackend> MakeGlBackend()
{
    auto b = std::make_unique<GlBackend>();
    if (!b->Init()) return nullptr;
    return b;
}

} // namespace gh::detail
