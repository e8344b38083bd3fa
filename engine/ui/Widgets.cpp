// Images, text labels, buttons, toggles, drop-down lists, button sprites and the touch controls.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/Touch.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Strings.h"
#include "engine/ui/SpriteAnimator.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiDraw.h"

namespace gh {

// ---- Image ---------------------------------------------------------------------

void Image::DrawUi(const UiDrawContext& ctx)
{
    if (!ctx.list) return;
    Rect r = ctx.rect;
    // The drawn rectangle and the texture coordinates shrink by the same factor, so a partly
    // filled picture is cropped and not squeezed. A horizontal fill of 0.25 on a 200 pixel wide
    // image draws the left 50 pixels with u from 0 to 0.25.
    float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    ImVec2 uv0(0, 0), uv1(1, 1);
    if (fill == ImageFill::Horizontal) {
        r.width *= amount;
        uv1.x = amount;
    } else if (fill == ImageFill::Vertical) {
        // A vertical fill rises from the bottom edge, so the top moves down by the unfilled part.
        // With a height of 100 and an amount of 0.3, y grows by 70, the height becomes 30 and v
        // starts at 0.7.
        r.y += r.height * (1 - amount);
        r.height *= amount;
        uv0.y = 1 - amount;
    }
    if (r.width <= 0 || r.height <= 0) return;
    if (sprite.empty()) {
        ctx.list->AddRectFilled(ui::Min(r), ui::Max(r), ui::ToImColor(color, ctx.alpha));
        return;
    }
    UiTexture t = UiTextures::Get(sprite);
    // A named sprite without a texture draws nothing; the plain colour is only for an image with
    // no sprite name.
    if (!t.drawable()) return;
    // The flip comes after the crop, so it turns the cropped range over: v from 0.7 to 1 becomes
    // 0.3 to 0, which is the same lower part of the picture in a texture stored bottom row first.
    if (t.bottomUp) {
        uv0.y = 1 - uv0.y;
        uv1.y = 1 - uv1.y;
    }
    ctx.list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t.handle)), ui::Min(r), ui::Max(r), uv0, uv1,
                       ui::ToImColor(color, ctx.alpha));
}

// ---- Text ----------------------------------------------------------------------

void Text::SetKey(const std::string& k)
{
    key = k;
    // Forgetting the language version gets the new key past the early return in Localize, although
    // the language itself has not changed. This relies on Strings::version() not being 0.
    m_language = 0;
    Localize();
}

void Text::Localize()
{
    // A label without a key keeps whatever text it was given. Text written directly into a keyed
    // label lasts only until the version changes.
    if (key.empty() || m_language == Strings::version()) return;
    m_language = Strings::version();
    text = Strings::Get(key);
}

float Text::FittedSize(const Rect& rect, float scale) const
{
    float size = fontSize * scale;
    if (!fit) return size;
    Fitted& f = m_fitted;
    // The fit is cached with everything it was computed from. Any new input to FitTextSize has to
    // join this comparison and the stored record, or a stale size would be returned. Here size is
    // the size asked for and fontSize the fitted result.
    if (f.width != rect.width || f.height != rect.height || f.size != size || f.wrap != wordWrap || f.text != text || f.font != font) {
        f = {text, font, rect.width, rect.height, size, 0, wordWrap};
        f.fontSize = ui::FitTextSize(ui::FontFor(font), size, text, {rect.width, rect.height}, wordWrap);
    }
    return f.fontSize;
}

void Text::DrawUi(const UiDrawContext& ctx)
{
    Localize(); // a change of language shows at the next frame
    if (!ctx.list || text.empty()) return;
    ui::DrawText(ctx.list, ui::FontFor(font), FittedSize(ctx.rect, ctx.scale), ctx.rect, alignment, wordWrap,
                 ui::ToImColor(color, ctx.alpha), text);
}

void WorldText::Localize()
{
    if (key.empty() || m_language == Strings::version()) return;
    m_language = Strings::version();
    text = Strings::Get(key);
}

// ---- Button --------------------------------------------------------------------

void Button::Click()
{
    if (!interactable) return;
    for (auto& call : onClick) call.Invoke();
}

void Button::DrawUi(const UiDrawContext& ctx)
{
    if (!ctx.list) return;
    bool live = interactable && ctx.interactable;
    // An Image on the same object serves as the background, so the button paints its own only when
    // there is none.
    if (!gameObject().GetComponent<Image>()) ctx.list->AddRectFilled(ui::Min(ctx.rect), ui::Max(ctx.rect), ui::ToImColor(color, ctx.alpha * (live ? 1.0f : 0.5f)), 6);
    if (pressed() && live) {
        // Only the darkness of the tint counts, not its hue: a pressedTint of 0.7, 0.8, 0.9
        // averages 0.8 and lays black at 0.2 opacity over the button.
        Color shade{0, 0, 0, 1 - (pressedTint.r + pressedTint.g + pressedTint.b) / 3};
        ctx.list->AddRectFilled(ui::Min(ctx.rect), ui::Max(ctx.rect), ui::ToImColor(shade, ctx.alpha), 6);
    } else if (!live) {
        ctx.list->AddRectFilled(ui::Min(ctx.rect), ui::Max(ctx.rect), ui::ToImColor({0, 0, 0, 0.35f}, ctx.alpha), 6);
    }
}

// ---- Toggle --------------------------------------------------------------------

void Toggle::SetIsOn(bool on)
{
    // Listeners hear real changes only, and the new state is stored before they run. A listener
    // that sets the same value again therefore ends here and does not recurse.
    if (on == isOn) return;
    isOn = on;
    for (auto& call : onValueChanged) call.Invoke(isOn);
}

void Toggle::DrawUi(const UiDrawContext& ctx)
{
    if (!ctx.list) return;
    // The box is a square of the shorter side, at the left and centred vertically: a 200 by 40
    // rectangle gets a 40 pixel box.
    float s = std::min(ctx.rect.width, ctx.rect.height);
    Rect box{ctx.rect.x, ctx.rect.y + (ctx.rect.height - s) * 0.5f, s, s};
    float a = ctx.alpha * (interactable && ctx.interactable ? 1.0f : 0.5f);
    ctx.list->AddRectFilled(ui::Min(box), ui::Max(box), ui::ToImColor(boxColor, a), s * 0.15f);
    if (isOn) {
        float in = s * 0.22f;
        ctx.list->AddRectFilled(ImVec2(box.x + in, box.y + in), ImVec2(box.xMax() - in, box.yMax() - in), ui::ToImColor(checkColor, a), s * 0.1f);
    }
}

// ---- Dropdown ------------------------------------------------------------------

int Dropdown::clampIndex(int i) const
{
    // An empty list needs its own answer, because std::clamp must not be given an upper bound of
    // -1 below the lower bound 0.
    if (options.empty()) return 0;
    return std::clamp(i, 0, int(options.size()) - 1);
}

void Dropdown::SetValue(int index)
{
    Localize(); // a list whose entries come from keys has them before its first drawing
    // Clamping before the comparison means that, with three options, SetValue(7) selects index 2
    // and stays silent if 2 was already chosen.
    index = clampIndex(index);
    if (index == value) return;
    value = index;
    RefreshShownValue();
    for (auto& call : onValueChanged) call.Invoke(value);
}

void Dropdown::SetValueWithoutNotify(int index)
{
    Localize();
    value = clampIndex(index);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue()
{
    if (Text* t = captionText.get()) t->text = value >= 0 && size_t(value) < options.size() ? options[size_t(value)] : std::string();
}

void Dropdown::ClearOptions()
{
    options.clear();
    value = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& more)
{
    // The selected index stays, but the caption may change, since an index that had no entry can
    // now have one. If optionKeys is set, the next language change rebuilds the list from the keys
    // alone and drops entries added here.
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::Localize()
{
    if (optionKeys.empty() || m_language == Strings::version()) return;
    m_language = Strings::version();
    options.clear();
    for (const std::string& k : optionKeys) options.push_back(Strings::Get(k));
    RefreshShownValue();
}

void Dropdown::Show()
{
    if (!interactable || options.empty()) return;
    m_expanded = true;
    m_highlight = clampIndex(value);
}

bool Dropdown::OnNavigateSideways(int direction)
{
    // An open list swallows sideways steps without changing the value; a closed one with no
    // options reports the step as not handled.
    if (options.empty() || m_expanded) return m_expanded;
    int n = int(options.size());
    // Adding n before the second remainder wraps the step below zero, as C++ keeps the sign: with
    // three options, going left from 0 gives -1 % 3 = -1, then 2. A direction of 0 counts as a
    // step back.
    SetValue(((value + (direction > 0 ? 1 : -1)) % n + n) % n);
    return true;
}

bool Dropdown::OnNavigateVertically(int direction)
{
    if (!m_expanded) return false;
    // Unlike the sideways step, the highlight stops at both ends. The value itself changes only in
    // OnSubmit.
    m_highlight = clampIndex(m_highlight + (direction > 0 ? 1 : -1));
    return true;
}

void Dropdown::OnSubmit()
{
    if (!m_expanded) {
        Show();
        return;
    }
    // Hiding comes before the listeners that SetValue calls, so one of them that shows the list
    // again is not undone.
    Hide();
    SetValue(m_highlight);
}

void Dropdown::OnPointerClick(const PointerEventData&)
{
    if (m_expanded) Hide();
    else Show();
}

Rect Dropdown::ListRect() const
{
    // Position and scale are those stored by the latest DrawUi. A row is as high as the closed
    // box, or 1.4 times the text size if that is more: a height of 30 with fontSize 20 at scale 2
    // gives rows of 56, and three options make 168.
    float row = std::max(m_rect.height, fontSize * m_scale * 1.4f);
    return {m_rect.x, m_rect.yMax(), m_rect.width, row * float(options.size())};
}

int Dropdown::OptionAt(Vec2 p) const
{
    Rect l = ListRect();
    if (options.empty() || !l.Contains(p)) return -1;
    int i = int((p.y - l.y) / (l.height / float(options.size())));
    // Contains has already bounded the point, so the clamp only catches rounding in the division
    // at the lower edge.
    return std::clamp(i, 0, int(options.size()) - 1);
}

void Dropdown::DrawUi(const UiDrawContext& ctx)
{
    Localize();
    // Geometry is stored before the test for a draw list, because ListRect, OptionAt and DrawList
    // work from it later, outside this call.
    m_rect = ctx.rect;
    m_scale = ctx.scale;
    m_alpha = ctx.alpha;
    if (!ctx.list) return;
    const Rect& r = ctx.rect;
    float a = ctx.alpha * (interactable && ctx.interactable ? 1.0f : 0.5f);
    ctx.list->AddRectFilled(ui::Min(r), ui::Max(r), ui::ToImColor(color, a), 4);
    float size = fontSize * ctx.scale;
    if (!captionText && value >= 0 && size_t(value) < options.size()) {
        // The text starts 0.4 of its size from the left and ends 1.2 from the right, clear of the
        // arrow, which spans 0.35 to 1.05 from the right edge.
        Rect box{r.x + size * 0.4f, r.y, r.width - size * 1.6f, r.height};
        const std::string& shown = options[size_t(value)];
        ui::DrawText(ctx.list, ui::FontFor(""), ui::FitTextSize(ui::FontFor(""), size, shown, {box.width, box.height}, false), box,
                     TextAnchor::MiddleLeft, false, ui::ToImColor(textColor, a), shown);
    }
    float h = size * 0.35f;
    ImVec2 c(r.xMax() - size * 0.7f, r.y + r.height * 0.5f);
    ctx.list->AddTriangleFilled(ImVec2(c.x - h, c.y - h * 0.5f), ImVec2(c.x + h, c.y - h * 0.5f), ImVec2(c.x, c.y + h * 0.6f),
                                ui::ToImColor(textColor, a));
}

void Dropdown::DrawList(ImDrawList* list) const
{
    if (!list || options.empty()) return;
    // Rows come from the same rectangle that OptionAt divides, so the row drawn under a point is
    // the row it reports. Whether the list is expanded is left to the caller.
    Rect l = ListRect();
    float row = l.height / float(options.size());
    float size = fontSize * m_scale;
    list->AddRectFilled(ui::Min(l), ui::Max(l), ui::ToImColor(ListColor(), m_alpha));
    for (size_t i = 0; i < options.size(); ++i) {
        Rect rr{l.x, l.y + row * float(i), l.width, row};
        if (int(i) == m_highlight) list->AddRectFilled(ui::Min(rr), ui::Max(rr), ui::ToImColor(highlightColor, m_alpha));
        Rect box{rr.x + size * 0.4f, rr.y, rr.width - size * 0.8f, rr.height};
        ui::DrawText(list, ui::FontFor(""), ui::FitTextSize(ui::FontFor(""), size, options[i], {box.width, box.height}, false), box,
                     TextAnchor::MiddleLeft, false, ui::ToImColor(textColor, m_alpha), options[i]);
    }
}

// ---- SpriteAnimator ------------------------------------------------------------

bool SpriteAnimator::pressedNow() const
{
    // A TouchButton settles the answer alone; a Button on the same object is then not asked.
    if (auto* b = gameObject().GetComponent<TouchButton>()) return b->pressed();
    if (auto* b = gameObject().GetComponent<Button>()) return b->pressed();
    return false;
}

void SpriteAnimator::Apply()
{
    Image* img = image ? image.get() : gameObject().GetComponent<Image>();
    // The state is recorded even without an image, otherwise Update would call Apply again every
    // frame while the button is held.
    m_wasPressed = pressedNow();
    if (!img) return;
    img->sprite = m_wasPressed && !pressedSprite.empty() ? pressedSprite : neutralSprite;
}

void SpriteAnimator::Update()
{
    if (pressedNow() != m_wasPressed) Apply();
}

// ---- TouchControls -------------------------------------------------------------

bool TouchControls::TakePointer(int id, Vec2 p)
{
    float w = float(Screen::width());
    // The landing point decides a finger's role, and MovePointer then goes by its id, so it may
    // slide across the border. Each side takes one finger; a second one is refused with false.
    if (p.x < w * stickAreaWidth) {
        if (m_stickActive) return false;
        m_stickActive = true;
        m_stickId = id;
        m_stickOrigin = m_stickPos = p;
        m_stick = {};
        return true;
    }
    if (m_lookActive) return false;
    m_lookActive = true;
    m_lookId = id;
    m_lookLast = p;
    return true;
}

void TouchControls::MovePointer(int id, Vec2 p)
{
    if (m_stickActive && id == m_stickId) {
        m_stickPos = p;
        // The minimum of one pixel keeps the division below from dividing by zero.
        float radius = std::max(1.0f, stickRadius * float(Screen::height()));
        Vec2 d = (p - m_stickOrigin) / radius;
        d = {d.x, -d.y}; // screen y runs down, the stick's up is forward
        float len = d.length();
        // A drag beyond the radius is cut to length 1 with its direction kept. Past the dead zone
        // the value is not rescaled: with a dead zone of 0.2, a length of 0.19 gives 0 and 0.21
        // stays 0.21.
        if (len > 1) d = d / len;
        if (len < stickDeadZone) d = {};
        m_stick = d;
        Input::SetAxis("Horizontal", d.x, InputSource::Touch);
        Input::SetAxis("Vertical", d.y, InputSource::Touch);
    } else if (m_lookActive && id == m_lookId) {
        // Several moves can arrive within one frame, so the travel is summed until FrameTick hands
        // it over.
        m_lookTravel = m_lookTravel + (p - m_lookLast);
        m_lookLast = p;
    }
}

void TouchControls::ReleasePointer(int id)
{
    if (m_stickActive && id == m_stickId) {
        m_stickActive = false;
        m_stick = {};
        // MovePointer writes the axes only when the finger moves, so letting go has to write the
        // zeros itself.
        Input::SetAxis("Horizontal", 0, InputSource::Touch);
        Input::SetAxis("Vertical", 0, InputSource::Touch);
    } else if (m_lookActive && id == m_lookId) {
        m_lookActive = false;
    }
}

void TouchControls::FrameTick()
{
    // Dividing by the screen height makes a swipe over the same share of the screen count the same
    // at any resolution. With a sensitivity of 300 and a height of 1000, 50 pixels give 15.
    // Clearing the travel afterwards makes a resting finger report 0 next time.
    float perPixel = lookSensitivity / std::max(1.0f, float(Screen::height()));
    Input::SetAxis("Mouse X", m_lookTravel.x * perPixel, InputSource::Touch);
    Input::SetAxis("Mouse Y", -m_lookTravel.y * perPixel, InputSource::Touch);
    m_lookTravel = {};
}

void TouchControls::DrawOverlay(ImDrawList* list) const
{
    if (!list || !showStick || !m_stickActive) return;
    float radius = stickRadius * float(Screen::height());
    list->AddCircle(ImVec2(m_stickOrigin.x, m_stickOrigin.y), radius, ui::ToImColor(stickColor), 48, 3);
    // The knob follows the limited stick value and not the finger, so its centre never leaves the
    // ring; y is turned back to screen direction.
    Vec2 knob = m_stickOrigin + Vec2{m_stick.x, -m_stick.y} * radius;
    list->AddCircleFilled(ImVec2(knob.x, knob.y), radius * 0.4f, ui::ToImColor(stickColor));
}

void TouchControls::OnDisable()
{
    // Dropping both pointers makes later moves or releases of fingers still down count for
    // nothing.
    m_stickActive = m_lookActive = false;
    m_stick = m_lookTravel = {};
    Input::ReleaseSource(InputSource::Touch);
}

void TouchButton::hold(bool held)
{
    if (key != KeyCode::None) Input::SetKey(key, held, InputSource::Touch);
    if (!button.empty()) Input::SetButton(button, held, InputSource::Touch);
}

void TouchButton::OnPointerDown(const PointerEventData& e)
{
    // Only the first finger presses and only the last one to leave releases, so two fingers on one
    // button make a single press.
    if (m_fingers.empty()) hold(true);
    m_fingers[e.pointerId] = true;
}

void TouchButton::OnPointerUp(const PointerEventData& e)
{
    // Erasing an unknown id returns 0, so a finger that never went down here cannot release the
    // button.
    if (m_fingers.erase(e.pointerId) && m_fingers.empty()) hold(false);
}

void TouchButton::OnDisable()
{
    // A button disabled while held must let go itself, since clearing the fingers makes their
    // later release do nothing.
    if (!m_fingers.empty()) hold(false);
    m_fingers.clear();
}

// ---- registration --------------------------------------------------------------

void RegisterUiComponents()
{
    // The name is passed apart from the type, so renaming a C++ class leaves its registered name
    // as it was.
    RegisterComponent<Canvas>("Canvas");
    RegisterComponent<RectTransform>("RectTransform");
    RegisterComponent<CanvasGroup>("CanvasGroup");
    RegisterComponent<Image>("Image");
    RegisterComponent<Text>("Text");
    RegisterComponent<WorldText>("WorldText");
    RegisterComponent<Button>("Button");
    RegisterComponent<Slider>("Slider");
    RegisterComponent<Toggle>("Toggle");
    RegisterComponent<Dropdown>("Dropdown");
    RegisterComponent<SpriteAnimator>("SpriteAnimator");
    RegisterComponent<TouchControls>("TouchControls");
    RegisterComponent<TouchButton>("TouchButton");
}

} // namespace gh
