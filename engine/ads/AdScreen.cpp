// Drawing the ads with Dear ImGui's foreground list, and the full-screen ad's timing.
#include "AdScreen.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/Strings.h"

namespace gh::ads {

namespace {

// Density-independent pixels to screen pixels: a phone's short side is about 360 dp; a desktop
// window keeps ads at a readable size without covering the game.
float DpScale() { return std::max(1.0f, float(std::min(Screen::width(), Screen::height())) / 480.0f); }

// Takes a size in screen pixels, with the origin at the top left and y growing downwards. On a
// 1280 x 720 screen, 480 x 75 at Bottom gives x 400, y 645. The return after the switch places an
// unlisted anchor value at the bottom too.
Rect Anchored(AdAnchor a, float w, float h)
{
    float W = float(Screen::width()), H = float(Screen::height());
    float cx = (W - w) * 0.5f, cy = (H - h) * 0.5f;
    switch (a) {
    case AdAnchor::Top: return {cx, 0, w, h};
    case AdAnchor::Bottom: return {cx, H - h, w, h};
    case AdAnchor::TopLeft: return {0, 0, w, h};
    case AdAnchor::TopRight: return {W - w, 0, w, h};
    case AdAnchor::BottomLeft: return {0, H - h, w, h};
    case AdAnchor::BottomRight: return {W - w, H - h, w, h};
    case AdAnchor::Center: return {cx, cy, w, h};
    }
    return {cx, H - h, w, h};
}

// Needs the picture itself to find its UI texture, so call it before the creative is dropped.
void ReleaseImage(const AdCreative& c)
{
    if (c.image) UiTextures::Release(*c.image);
}

ImU32 Rgba(float r, float g, float b, float a = 1) { return ui::ToImColor(Color{r, g, b, a}); }

// The corner label every ad carries.
std::string Badge(bool testAd, const std::string& network)
{
    return Strings::Format(testAd ? "ad.badge_test" : "ad.badge", {{"network", network}});
}

} // namespace

AdScreen::AdScreen()
{
    // Presses on ads open links through this member, so replacing it redirects them, and an empty
    // function opens nothing.
    openUrl = [](const std::string& url) { return Application::OpenURL(url); };
}

// Unblocks input and releases the pictures, but neither calls onEnd nor restores the time scale,
// unlike endFullScreen.
AdScreen::~AdScreen()
{
    if (m_full) {
        // The engine is going: nobody is left to hear how it ended.
        ReleaseImage(m_full->ad.creative);
        m_full.reset();
        Input::SetBlocked(false);
    }
    for (auto& [_, b] : m_banners) ReleaseImage(b.ad.creative);
    // The capture callback holds `this`, so it must not outlive this object.
    if (m_captureSet)
        if (UiSystem* ui = UiSystem::Current()) ui->SetPointerCapture(nullptr);
}

// Null when there is no engine or no ad screen has been installed in it.
AdScreen* AdScreen::Current()
{
    Engine* e = Engine::Current();
    return e ? e->GetSystem<AdScreen>() : nullptr;
}

// The banner shows at once. Ids come from a rising counter, so a removed banner's id is not handed
// to the next one.
int AdScreen::AddBanner(BannerAd banner)
{
    int id = m_nextBanner++;
    m_banners[id] = Banner{std::move(banner), true};
    return id;
}

void AdScreen::SetBannerVisible(int id, bool visible)
{
    if (auto it = m_banners.find(id); it != m_banners.end()) it->second.visible = visible;
}

void AdScreen::RemoveBanner(int id)
{
    auto it = m_banners.find(id);
    if (it == m_banners.end()) return;
    ReleaseImage(it->second.ad.creative);
    m_banners.erase(it);
}

// Tells only what the caller last set: it stays true while a full-screen ad keeps the banner from
// being drawn.
bool AdScreen::bannerVisible(int id) const
{
    auto it = m_banners.find(id);
    return it != m_banners.end() && it->second.visible;
}

std::optional<Rect> AdScreen::bannerRect(int id) const
{
    auto it = m_banners.find(id);
    if (it == m_banners.end() || !it->second.visible) return std::nullopt;
    return bannerRectOf(it->second);
}

// The height, in pixels, that the tallest visible bottom banner takes from the screen's foot. It
// is a maximum, not a sum, because these banners all stand on the same edge: one whose top is at
// 645 on a 720 high screen gives 75.
float AdScreen::BottomInset()
{
    AdScreen* s = Current();
    if (!s) return 0;
    float inset = 0;
    for (const auto& [id, b] : s->m_banners) {
        if (!b.visible) continue;
        if (b.ad.anchor != AdAnchor::Bottom && b.ad.anchor != AdAnchor::BottomLeft && b.ad.anchor != AdAnchor::BottomRight) continue;
        inset = std::max(inset, float(Screen::height()) - s->bannerRectOf(b).y);
    }
    return inset;
}

// Computed anew from the current screen size on each call, so drawing, presses and the inset
// follow a resize. At 1280 x 720 the scale is 720 / 480 = 1.5, and a 320 x 50 dp banner becomes
// 480 x 75 pixels.
Rect AdScreen::bannerRectOf(const Banner& b) const
{
    float s = DpScale();
    return Anchored(b.ad.anchor, b.ad.widthDp * s, b.ad.heightDp * s);
}

// One full-screen ad at a time. On false the refused ad is dropped and its onEnd is not called, so
// the caller must handle that itself.
bool AdScreen::ShowFullScreen(FullScreenAd ad)
{
    if (m_full) {
        Log::Warning("An ad is already on screen; " + ad.network + "'s full-screen ad is not shown");
        return false;
    }
    Full f;
    f.ad = std::move(ad);
    // Recorded here even when it is 0, as freeze() saves only non-zero scales. A game that was
    // already paused is thus still paused after the ad.
    f.savedTimeScale = Engine::Current() ? Engine::Current()->time().timeScale : 1;
    // The pointer must be free to reach the close button; play gets its capture back afterwards.
    f.savedMouseCapture = Platform::relativeMouseMode();
    if (f.savedMouseCapture) Platform::SetRelativeMouseMode(false);
    Log::Info(f.ad.network + ": full-screen " + (f.ad.rewarded ? "rewarded ad" : "ad") + " on screen" +
              (f.ad.testAd ? " (test ad)" : ""));
    m_full = std::move(f);
    freeze();
    return true;
}

// Runs when the ad opens and again each frame it is up. A non-zero scale means someone set it
// since the last call, so it becomes the value to restore: if a menu sets 0.5 during the ad, play
// resumes at 0.5. Needs m_full to be set.
void AdScreen::freeze()
{
    // Whoever set the time scale meanwhile (a menu, the focus rule) gets their value back at the end.
    if (Engine* e = Engine::Current()) {
        float& scale = e->time().timeScale;
        if (scale != 0) {
            m_full->savedTimeScale = scale;
            scale = 0;
        }
    }
    Input::SetBlocked(true);
}

// Both drawing and press handling ask this method, so the button can't be pressed before its time.
// The size scales with the screen but the 16 pixel margin doesn't: at 1280 x 720 it is 54 pixels
// wide and starts at x 1210.
std::optional<Rect> AdScreen::closeButtonRect() const
{
    if (!m_full || m_full->elapsed < m_full->ad.playSeconds) return std::nullopt;
    float s = DpScale() * 36;
    return Rect{float(Screen::width()) - s - 16, 16, s, s};
}

// A negative skipAfterSeconds means the ad can't be skipped. With 3 and a play time of 10, the
// button exists from 3 seconds up to, but not including, 10, when the close button takes over; the
// two never exist together.
std::optional<Rect> AdScreen::skipButtonRect() const
{
    if (!m_full || m_full->ad.skipAfterSeconds < 0 || m_full->elapsed < m_full->ad.skipAfterSeconds ||
        m_full->elapsed >= m_full->ad.playSeconds)
        return std::nullopt;
    float w = DpScale() * 90, h = DpScale() * 32;
    return Rect{float(Screen::width()) - w - 16, 16, w, h};
}

void AdScreen::endFullScreen(AdEnd how)
{
    if (!m_full) return;
    // The ad is moved out and m_full cleared first, so that onEnd may show the next ad:
    // ShowFullScreen would refuse it while m_full is set.
    Full f = std::move(*m_full);
    m_full.reset();
    if (Engine* e = Engine::Current()) e->time().timeScale = f.savedTimeScale;
    Input::SetBlocked(false);
    if (f.savedMouseCapture) Platform::SetRelativeMouseMode(true);
    ReleaseImage(f.ad.creative);
    Log::Info(f.ad.network + (how == AdEnd::Finished ? ": full-screen ad closed" : ": full-screen ad skipped"));
    // Comes last, after time scale, input and mouse capture are restored. An ad opened from the
    // callback then saves the game's own values and not this ad's.
    if (f.ad.onEnd) f.ad.onEnd(how);
}

// Returns true when an ad has taken the press. Buttons are tested before the picture they lie on,
// so a press on one doesn't open the link as well.
bool AdScreen::takePress(Vec2 p)
{
    if (m_full) {
        if (auto close = closeButtonRect(); close && close->Contains(p)) endFullScreen(AdEnd::Finished);
        else if (auto skip = skipButtonRect(); skip && skip->Contains(p)) endFullScreen(AdEnd::Skipped);
        else if (!m_full->ad.creative.clickUrl.empty() &&
                 creativeRect(m_full->ad.creative, {0, 0, float(Screen::width()), float(Screen::height())}).Contains(p) &&
                 openUrl)
            openUrl(m_full->ad.creative.clickUrl);
        return true; // a full-screen ad takes every press
    }
    for (auto& [_, b] : m_banners) {
        if (!b.visible || !bannerRectOf(b).Contains(p)) continue;
        // A banner without a link still takes the press.
        if (!b.ad.creative.clickUrl.empty() && openUrl) openUrl(b.ad.creative.clickUrl);
        return true;
    }
    return false;
}

void AdScreen::OnFrameBegin()
{
    // The UI system may not exist yet when this one starts, so the hook is tried each frame until
    // it succeeds once.
    if (!m_captureSet) {
        if (UiSystem* ui = UiSystem::Current()) {
            ui->SetPointerCapture([this](Vec2 p) { return takePress(p); });
            m_captureSet = true;
        }
    }
    if (!m_full) return;
    freeze();
    Engine* e = Engine::Current();
    // Uses unscaled time because freeze() has just set the time scale to 0, which would stop the
    // ad's own clock.
    m_full->elapsed += e ? e->time().unscaledDeltaTime : 0;
    // The reward depends on play time alone, not on how the ad is closed. A skip comes before
    // playSeconds and so ends the ad without one.
    if (m_full->ad.rewarded && !m_full->rewardGiven && m_full->elapsed >= m_full->ad.playSeconds) {
        // Set before the callback runs, so the reward is given once.
        m_full->rewardGiven = true;
        if (m_full->ad.onReward) m_full->ad.onReward();
    }
    // m_full is tested again because onReward has run the caller's code in between. A negative
    // autoCloseSeconds turns this off; with 2 and a play time of 5 the ad closes itself at 7
    // seconds. Coming after the reward, it can't close the ad ahead of it.
    if (m_full && autoCloseSeconds >= 0 && m_full->elapsed >= m_full->ad.playSeconds + autoCloseSeconds)
        endFullScreen(AdEnd::Finished);
}

void AdScreen::OnFocus(bool focused)
{
    // The input system forgets everything on focus loss; the block comes back with the next frame.
    (void)focused;
}

// Scales the picture to fit inside the area with its proportions kept, and centres it. A 640 x 480
// picture on 1280 x 720 gets k = min(2, 1.5) = 1.5, so 960 x 720 at x 160. takePress uses the same
// rectangle, so the empty side bars don't open the link. Without a usable picture the whole area
// counts.
Rect AdScreen::creativeRect(const AdCreative& c, const Rect& area) const
{
    if (!c.image || c.image->width <= 0 || c.image->height <= 0) return area;
    float k = std::min(area.width / float(c.image->width), area.height / float(c.image->height));
    float w = float(c.image->width) * k, h = float(c.image->height) * k;
    return {area.x + (area.width - w) * 0.5f, area.y + (area.height - h) * 0.5f, w, h};
}

void AdScreen::OnGUIEnd()
{
    UiSystem* ui = UiSystem::Current();
    // ImGui's draw list can be used only within a frame of a live context.
    if (!ui || !ui->inFrame() || !ImGui::GetCurrentContext()) return;
    for (auto& [_, b] : m_banners)
        if (b.visible && !m_full) drawBanner(b);
    if (m_full) drawFullScreen();
}

void AdScreen::drawCreative(ImDrawList* list, const AdCreative& c, const Rect& area) const
{
    if (!c.image) return;
    UiTexture t = UiTextures::Of(*c.image);
    Rect at = creativeRect(c, area);
    // While the texture can't be drawn, only the background filled by the caller shows.
    if (t.drawable()) list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t.handle)), ui::Min(at), ui::Max(at));
}

// Later calls paint over earlier ones, so the order matters: background, picture, badge, caption,
// then the border.
void AdScreen::drawBanner(const Banner& b)
{
    ImDrawList* list = ImGui::GetForegroundDrawList();
    Rect r = bannerRectOf(b);
    list->AddRectFilled(ui::Min(r), ui::Max(r), Rgba(0.05f, 0.05f, 0.06f, 0.95f));
    drawCreative(list, b.ad.creative, r);
    ImFont* font = ui::FontFor("");
    float s = DpScale();
    ui::DrawText(list, font, 11 * s, {r.x + 4 * s, r.y + 2 * s, r.width, 12 * s}, TextAnchor::UpperLeft, false,
                 Rgba(1, 1, 1, 0.85f), Badge(b.ad.testAd, b.ad.network));
    if (!b.ad.creative.caption.empty()) {
        // Across a banner; along the foot of a medium rectangle.
        bool tall = r.height > r.width * 0.5f;
        // 320 x 50 isn't tall (50 < 160), so its caption is centred over the whole banner. 300 x
        // 250 is (250 > 150) and gets a strip 24 units high, ending 4 above the foot.
        Rect at = tall ? Rect{r.x, r.yMax() - 28 * s, r.width, 24 * s} : r;
        if (tall) list->AddRectFilled(ui::Min(at), ui::Max(at), Rgba(0, 0, 0, 0.55f));
        ui::DrawText(list, font, 14 * s, at, TextAnchor::MiddleCenter, false, Rgba(1, 1, 1), b.ad.creative.caption);
    }
    list->AddRect(ui::Min(r), ui::Max(r), Rgba(1, 1, 1, 0.25f));
}

// Needs m_full to be set, as OnGUIEnd checks. The elapsed time chooses what is drawn: countdown
// and bar while playing, the reward line of a rewarded ad afterwards.
void AdScreen::drawFullScreen()
{
    const Full& f = *m_full;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    Rect screen{0, 0, float(Screen::width()), float(Screen::height())};
    float s = DpScale();
    list->AddRectFilled(ui::Min(screen), ui::Max(screen), Rgba(0, 0, 0, 0.96f));
    drawCreative(list, f.ad.creative, screen);
    ImFont* font = ui::FontFor("");
    ui::DrawText(list, font, 16 * s, {16, 12, screen.width, 20 * s}, TextAnchor::UpperLeft, false, Rgba(1, 1, 1, 0.9f),
                 Badge(f.ad.testAd, f.ad.network));
    if (!f.ad.creative.caption.empty())
        ui::DrawText(list, font, 28 * s, {0, screen.height * 0.78f, screen.width, 40 * s}, TextAnchor::MiddleCenter, true,
                     Rgba(1, 1, 1), f.ad.creative.caption);

    float left = std::max(0.0f, f.ad.playSeconds - f.elapsed);
    if (left > 0) {
        // The countdown, and the play bar along the bottom edge.
        std::string text = f.ad.rewarded ? Strings::Format("ad.reward_in", {{"n", std::to_string(int(std::ceil(left)))}})
                                         : std::to_string(int(std::ceil(left)));
        float d = 36 * s;
        // A rewarded ad shows a phrase instead of a bare number, so its box is 3.5 times as wide.
        // The width is taken off x too, which keeps the right edge 16 pixels from the screen's.
        Rect box{screen.width - d * (f.ad.rewarded ? 3.5f : 1.0f) - 16, 16, d * (f.ad.rewarded ? 3.5f : 1.0f), d};
        list->AddRectFilled(ui::Min(box), ui::Max(box), Rgba(0, 0, 0, 0.6f), d * 0.5f);
        ui::DrawText(list, font, ui::FitTextSize(font, 18 * s, text, {box.width - d * 0.5f, box.height}, false), box,
                     TextAnchor::MiddleCenter, false, Rgba(1, 1, 1), text);
        // After 2 of 5 seconds this is 0.4, a bar 512 pixels long on a 1280 wide screen.
        float played = f.ad.playSeconds > 0 ? std::clamp(f.elapsed / f.ad.playSeconds, 0.0f, 1.0f) : 1.0f;
        list->AddRectFilled(ImVec2(0, screen.height - 4 * s), ImVec2(screen.width * played, screen.height), Rgba(1, 0.8f, 0.3f));
    } else if (f.ad.rewarded) {
        // Reached once elapsed has caught up with playSeconds, the same point at which
        // OnFrameBegin gives the reward.
        ui::DrawText(list, font, 20 * s, {0, 16, screen.width, 30 * s}, TextAnchor::MiddleCenter, false,
                     Rgba(1, 0.85f, 0.4f), Strings::Get("ad.reward_earned"));
    }
    if (auto skip = skipButtonRect()) {
        list->AddRectFilled(ui::Min(*skip), ui::Max(*skip), Rgba(0, 0, 0, 0.7f), 6 * s);
        list->AddRect(ui::Min(*skip), ui::Max(*skip), Rgba(1, 1, 1, 0.8f), 6 * s);
        std::string skipText = Strings::Get("ad.skip");
        ui::DrawText(list, font, ui::FitTextSize(font, 16 * s, skipText, {skip->width * 0.9f, skip->height}, false), *skip,
                     TextAnchor::MiddleCenter, false, Rgba(1, 1, 1), skipText);
    }
    if (auto close = closeButtonRect()) {
        ImVec2 c(close->x + close->width * 0.5f, close->y + close->height * 0.5f);
        float r = close->width * 0.5f;
        list->AddCircleFilled(c, r, Rgba(0, 0, 0, 0.75f), 24);
        list->AddCircle(c, r, Rgba(1, 1, 1, 0.9f), 24, 2 * s);
        // The cross's tips lie about 0.59 r from the centre (0.42 times the square root of 2),
        // well inside the circle.
        float k = r * 0.42f;
        list->AddLine(ImVec2(c.x - k, c.y - k), ImVec2(c.x + k, c.y + k), Rgba(1, 1, 1), 2.5f * s);
        list->AddLine(ImVec2(c.x - k, c.y + k), ImVec2(c.x + k, c.y - k), Rgba(1, 1, 1), 2.5f * s);
    }
}

// May be called repeatedly: an ad screen already in the engine is returned, not added twice. The
// engine owns it, so callers must not delete the pointer.
AdScreen* InstallAdScreen(Engine& engine)
{
    if (AdScreen* s = engine.GetSystem<AdScreen>()) return s;
    return engine.AddSystem(std::make_unique<AdScreen>(), AdScreen::kOrder);
}

} // namespace gh::ads
