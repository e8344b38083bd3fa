// The UI's ties to the window and the renderer: SDL's finger and gamepad events,
// the drawable size, the GL context's end, textures uploaded for the UI, and world
// labels projected through the main camera.
#include <map>
#include <memory>

#include <imgui.h>

#include "engine/core/Log.h"
#include "engine/input/InputSdl.h"
#include "engine/input/Touch.h"
#include "engine/platform/Gl.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlResources.h"
#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Ui.h"

namespace gh::ui {

namespace {
// A texture asset uploaded for the UI; deleted with the cache.
gl::Texture Upload(const Texture& t)
{
    gl::Texture tex = gl::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, tex.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels.data());
    return tex;
}

struct UploadedTextures {
    std::map<std::string, gl::Texture> textures;
};
std::map<std::string, gl::Texture>& Uploaded() { return EngineState<UploadedTextures>().textures; }
// Run-time textures by serial, with the version they were uploaded at.
struct RuntimeUpload {
    uint32_t version = 0;
    gl::Texture gl;
};
struct RuntimeTextures {
    std::map<uint64_t, RuntimeUpload> textures;
};
std::map<uint64_t, RuntimeUpload>& RuntimeUploads() { return EngineState<RuntimeTextures>().textures; }

UiTexture ResolveWithRenderer(const std::string& name)
{
    if (!Assets::HasLoader<Texture>()) return {};
    auto r = Assets::Load<Texture>(name);
    if (!r) {
        Log::Warning("UI texture \"" + name + "\": " + r.error() + "; drawn as nothing");
        return {};
    }
    const Texture& t = *r.value();
    UiTexture out{0, t.width, t.height, false};
    UiSystem* ui = UiSystem::Current();
    bool pixelsOk = t.width > 0 && t.height > 0 && t.pixels.size() >= size_t(t.width) * size_t(t.height) * 4;
    if (ui && ui->rendering() && pixelsOk) {
        auto& slot = Uploaded()[name];
        if (!slot) slot = Upload(t);
        out.handle = slot.get();
    }
    return out;
}
} // namespace

// Called once per UI system at its start.
void ConnectUiSystem(UiSystem& ui, int& contextHook)
{
    static bool listening = false;
    if (!listening) {
        listening = true;
        Platform::AddEventListener([](const SDL_Event& e) { return HandleSdlInputEvent(e); });
    }
    UiSystem* self = &ui;
    contextHook = Platform::AddContextLossHook([self] {
        Uploaded().clear();
        RuntimeUploads().clear();
        UiTextures::ClearCache();
        self->ReleaseGraphics();
    });
    if (Assets::HasLoader<Texture>()) UiTextures::SetResolver(ResolveWithRenderer);
    ui.SetWorldToScreen([](Vec3 world) -> std::optional<Vec2> {
        Camera* cam = Camera::main();
        if (!cam) return std::nullopt;
        Vec3 p = cam->WorldToScreenPoint(world);
        if (p.z <= 0) return std::nullopt;
        return Vec2{p.x, float(Screen::height()) - p.y}; // the camera counts from the bottom
    });
}

void DisconnectUiSystem(int contextHook)
{
    if (contextHook) Platform::RemoveContextLossHook(contextHook);
    Uploaded().clear();
    RuntimeUploads().clear();
    UiTextures::ClearCache();
}

// The GL back end uploads the font atlas as RGBA, white with the glyphs in alpha. The same
// texture object takes the atlas's one channel instead, read back as white and alpha by a
// swizzle, so every draw samples the same values from a quarter of the memory.
bool FontTextureCanKeepOneChannel() { return kGlTextureSwizzle; }

void KeepFontTextureOneChannel(ImFontAtlas& atlas)
{
    if (!kGlTextureSwizzle || !atlas.TexPixelsAlpha8 || atlas.TexPixelsUseColors || !atlas.TexID) return;
    auto texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(atlas.TexID));
    GLint bound = 0, unpack = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.TexWidth, atlas.TexHeight, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.TexPixelsAlpha8);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

// The drawable size, when there is a window.
void SyncScreenSize()
{
    if (Platform::initialised()) Screen::SetSize(Platform::drawableWidth(), Platform::drawableHeight());
}

} // namespace gh::ui

void gh::GUI::DrawTexture(const Rect& rect, const Texture& texture) { DrawTexture(rect, texture.name); }

gh::UiTexture gh::UiTextures::Of(const Texture& t)
{
    UiTexture out{0, t.width, t.height, false};
    UiSystem* ui = UiSystem::Current();
    bool pixelsOk = t.width > 0 && t.height > 0 && t.pixels.size() >= size_t(t.width) * size_t(t.height) * 4;
    if (!ui || !ui->rendering() || !pixelsOk) return out;
    ui::RuntimeUpload& slot = ui::RuntimeUploads()[t.serial()];
    if (!slot.gl || slot.version != t.version()) {
        slot.gl = ui::Upload(t);
        slot.version = t.version();
    }
    out.handle = slot.gl.get();
    return out;
}

void gh::UiTextures::Release(const Texture& t) { ui::RuntimeUploads().erase(t.serial()); }
