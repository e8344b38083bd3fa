// The caption box.
#include "CaptionDisplay.h"

#include <algorithm>
#include <cmath>

#include "engine/ads/AdScreen.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Strings.h"
#include "game/core/OptionsManager.h"

namespace game {

// The direction is scaled to length 1 and the vertical tests come first, since the bearing below
// ignores height. A unit y above 0.75 means steeper than about 49 degrees, so (0.1, 1, 0) reads as
// above, not right.
std::string CaptionDisplay::DirectionWords(gh::Vec3 d)
{
    float len = d.length();
    // A zero or non-finite direction has no bearing and would spoil the division; the empty answer
    // makes Update use the wording without a place.
    if (!std::isfinite(len) || len < 1e-4f) return "";
    d = d * (1.0f / len);
    if (d.y > 0.75f) return gh::Strings::Get("caption.where.above");
    if (d.y < -0.75f) return gh::Strings::Get("caption.where.below");
    // x comes first so that the angle is measured from straight ahead: (1, 0, 0) gives 90 and
    // reads as right. Exactly 45 counts as ahead, exactly 135 as behind.
    float angle = std::atan2(d.x, d.z) * gh::kRad2Deg; // 0 ahead, +90 right
    if (std::fabs(angle) <= 45) return gh::Strings::Get("caption.where.ahead");
    if (std::fabs(angle) >= 135) return gh::Strings::Get("caption.where.behind");
    return gh::Strings::Get(angle > 0 ? "caption.where.right" : "caption.where.left");
}

// A replaced line is erased and pushed again, so it becomes the newest, and trimming drops from
// the oldest end. One line is kept even when maxLines is 0 or less.
void CaptionDisplay::add(const std::string& text, float seconds, const std::string& key)
{
    double until = gh::Time::realtimeSinceStartup() + seconds;
    // A sound that repeats (each footstep, a hum) keeps its one line alive, saying where it is
    // heard from now, instead of filling the box.
    auto same = std::find_if(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.key == key; });
    if (same != m_lines.end()) m_lines.erase(same);
    m_lines.push_back({text, until, key});
    while (int(m_lines.size()) > std::max(maxLines, 1)) m_lines.erase(m_lines.begin());
}

void CaptionDisplay::ShowSubtitle(const std::string& text, float seconds)
{
    if (text.empty() || !OptionsManager::Current().subtitles) return;
    // Zero, negative and non-finite times fall back to holdSeconds; with NaN or infinity the
    // expiry test in Update would not come true. The words are their own key, so repeating a
    // subtitle restarts its time.
    add(text, std::isfinite(seconds) && seconds > 0 ? seconds : holdSeconds, text);
    refresh();
}

void CaptionDisplay::Update()
{
    if (OptionsManager::Current().captions)
        if (gh::AudioSystem* audio = gh::AudioSystem::Current())
            for (const gh::HeardCaption& c : audio->heardCaptions()) {
                std::string where = c.spatial ? DirectionWords(c.direction) : "";
                std::string sound = gh::Strings::Get(c.text);
                std::string line = where.empty() ? gh::Strings::Format("caption.format", {{"sound", sound}})
                                                 : gh::Strings::Format("caption.format_where", {{"sound", sound}, {"where", where}});
                // The key leaves the direction out, so a sound that moves from left to right
                // changes its line instead of adding one. The bracket keeps it apart from a
                // subtitle with the same words.
                add(line, holdSeconds, "[" + c.text);
            }
    double now = gh::Time::realtimeSinceStartup();
    std::erase_if(m_lines, [now](const Line& l) { return l.until <= now; });
    refresh();
    followLookOption();
    keepClearOfBanners();
}

void CaptionDisplay::followLookOption()
{
    const PlayerOptions& o = OptionsManager::Current();
    if (o.captionSize == m_appliedSize && o.captionBackground == m_appliedBackground) return;
    gh::Text* text = captionText.get();
    gh::GameObject* box = captionBox.get();
    auto* rt = box ? box->GetComponent<gh::RectTransform>() : nullptr;
    // Taken once, before the first scaling. Scaling the current size instead would compound: 1.5
    // applied twice would give 2.25.
    if (!m_base) m_base = Base{text ? text->fontSize : 0, rt ? rt->sizeDelta : gh::Vec2{}};
    float scale = std::clamp(o.captionSize, PlayerOptions::kMinCaptionSize, PlayerOptions::kMaxCaptionSize);
    // The text grows with the box, so as many lines fit at every size; the box grows up from its bottom edge.
    if (text) text->fontSize = m_base->fontSize * scale;
    if (rt) rt->sizeDelta = {m_base->box.x * std::min(scale, 1.6f), m_base->box.y * scale};
    if (gh::Image* back = box ? box->GetComponent<gh::Image>() : nullptr) back->color.a = std::clamp(o.captionBackground, 0.0f, 1.0f);
    m_appliedSize = o.captionSize;
    m_appliedBackground = o.captionBackground;
}

void CaptionDisplay::keepClearOfBanners()
{
    gh::GameObject* box = captionBox.get();
    auto* rt = box ? box->GetComponent<gh::RectTransform>() : nullptr;
    if (!rt || rt->sizeDelta.y <= 0) return;
    if (!m_boxY) m_boxY = rt->anchoredPosition.y;
    gh::Rect r = rt->screenRect(); // as the last layout placed it
    float perUnit = r.height / rt->sizeDelta.y;
    if (perUnit <= 0) return;
    // The box's bottom at its own place, and how far a banner at the bottom reaches up.
    float ownBottom = r.yMax() - (rt->anchoredPosition.y - *m_boxY) * perUnit;
    float clear = float(gh::Screen::height()) - gh::ads::AdScreen::BottomInset() - 8;
    // Measured from the box's own place, not the lifted one, so it settles and comes back down.
    // With 2 pixels per unit, an own bottom at 1000 and a clear line at 972, the box is lifted 28
    // / 2 = 14 units.
    rt->anchoredPosition.y = *m_boxY - std::max(0.0f, ownBottom - clear) / perUnit;
}

std::vector<std::string> CaptionDisplay::lines() const
{
    std::vector<std::string> out;
    for (const Line& l : m_lines) out.push_back(l.text);
    return out;
}

void CaptionDisplay::refresh()
{
    std::string text;
    for (const Line& l : m_lines) text += (text.empty() ? "" : "\n") + l.text;
    if (text != m_shown || !captionText) {
        m_shown = text;
        if (gh::Text* t = captionText.get()) t->text = text;
    }
    bool show = !text.empty();
    // m_boxShown starts true, so the first refresh without lines switches the box off.
    if (show != m_boxShown) {
        m_boxShown = show;
        if (gh::GameObject* box = captionBox.get()) box->SetActive(show);
    }
}

} // namespace game
