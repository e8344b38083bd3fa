// Loading, saving and applying the player's options.
#include "OptionsManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Json.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputBindings.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Strings.h"

namespace game {

namespace {
// Options are a flat object with the bindings' table (action, its keys): nothing we write nests
// deeper than four; a document deeper than this is not ours and is kept aside as damaged.
constexpr int kMaxDepth = 8;
// The pad's look rate at a stick sensitivity of 1 (engine/input/Gamepad's own default).
constexpr float kPadLookSpeed = 8.0f;

// A missing key returns early, so `out` keeps the default the caller put there and nothing is
// reported. The type check is strict: 1 or "true" in the text is listed as a problem and changes
// nothing.
void ReadBool(const nlohmann::json& j, const char* name, bool& out, std::vector<std::string>& problems)
{
    auto it = j.find(name);
    if (it == j.end()) return;
    if (it->is_boolean()) out = it->get<bool>();
    else problems.push_back(std::string(name) + " is not true or false");
}

// Writes `out` only after each check has passed, so a refused value leaves the caller's default
// standing. The bounds are inclusive: 0 and 1 are both accepted for a volume.
void ReadFloat(const nlohmann::json& j, const char* name, float lo, float hi, float& out, std::vector<std::string>& problems)
{
    auto it = j.find(name);
    if (it == j.end()) return;
    if (!it->is_number()) {
        problems.push_back(std::string(name) + " is not a number");
        return;
    }
    // Checked as a double before the narrowing to float, so the range test sees the number as
    // stored and not a rounded one.
    double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) {
        problems.push_back(std::string(name) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        return;
    }
    out = float(v);
}
// Follows ReadFloat's pattern, but a number written with a fraction part is refused even when it
// is whole: 60 is read, 60.0 is a problem.
void ReadInt(const nlohmann::json& j, const char* name, int lo, int hi, int& out, std::vector<std::string>& problems)
{
    auto it = j.find(name);
    if (it == j.end()) return;
    if (!it->is_number_integer()) {
        problems.push_back(std::string(name) + " is not a whole number");
        return;
    }
    // Read wider than int so that a number such as 5000000000 fails the range test instead of
    // wrapping into a plausible int.
    long long v = it->get<long long>();
    if (v < lo || v > hi) {
        problems.push_back(std::string(name) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        return;
    }
    out = int(v);
}

// The options added with the display and look settings, read after the first ones.
void ReadDisplayAndLook(const nlohmann::json& j, PlayerOptions& d, std::vector<std::string>& problems)
{
    using O = PlayerOptions;
    ReadBool(j, "fullscreen", d.fullscreen, problems);
    // A window size is both sides or neither: half a size is no size.
    int w = d.windowWidth, h = d.windowHeight;
    // The count before the two reads shows afterwards whether either side was refused. With a
    // width of 1280 and a height of "tall" the list grows by one, so the good width is dropped too
    // and both sides keep their defaults.
    size_t before = problems.size();
    ReadInt(j, "windowWidth", 0, O::kMaxWindowSide, w, problems);
    ReadInt(j, "windowHeight", 0, O::kMaxWindowSide, h, problems);
    // 0x0 is valid and means no chosen size, so it skips the minimum test. 800x0 goes in and is
    // reported, because a height of 0 is below 360.
    if (problems.size() == before && (w != 0 || h != 0)) {
        if (w < O::kMinWindowWidth || h < O::kMinWindowHeight) {
            problems.push_back("the window size " + std::to_string(w) + "x" + std::to_string(h) + " is below " +
                               std::to_string(O::kMinWindowWidth) + "x" + std::to_string(O::kMinWindowHeight));
        } else {
            d.windowWidth = w;
            d.windowHeight = h;
        }
    }
    ReadBool(j, "vSync", d.vSync, problems);
    // Starts from the default, so a missing or refused frameCap reaches the lookup below as 60,
    // which is in the list, and adds no second problem. A stored 75 passes the 0..1000 range but
    // is not an offered cap, so 60 stays.
    int cap = d.frameCap;
    ReadInt(j, "frameCap", 0, 1000, cap, problems);
    if (std::find(std::begin(O::kFrameCaps), std::end(O::kFrameCaps), cap) != std::end(O::kFrameCaps)) d.frameCap = cap;
    else problems.push_back("frameCap " + std::to_string(cap) + " is not one of the offered caps");
    ReadFloat(j, "captionSize", O::kMinCaptionSize, O::kMaxCaptionSize, d.captionSize, problems);
    ReadFloat(j, "captionBackground", 0, 1, d.captionBackground, problems);
    ReadFloat(j, "mouseSensitivity", 0, O::kMaxMouseSensitivity, d.mouseSensitivity, problems);
    // The range read has to start at 0, since 0 is the value for the scene's own sensitivity, and
    // that lets the gap below the minimum through. A stored 0.3 has already been written to `d`
    // here, so it must be set back to 0.
    if (d.mouseSensitivity != 0 && d.mouseSensitivity < O::kMinMouseSensitivity) {
        problems.push_back("mouseSensitivity is below " + std::to_string(O::kMinMouseSensitivity));
        d.mouseSensitivity = 0;
    }
    ReadFloat(j, "stickSensitivity", O::kMinStickSensitivity, O::kMaxStickSensitivity, d.stickSensitivity, problems);
    ReadBool(j, "confirmLeave", d.confirmLeave, problems);
}
} // namespace

void OptionsManager::Awake()
{
    // OnInstanceFound may have loaded already. The flag keeps a second load from replacing the
    // options in use with the stored ones.
    if (RegisterInstance() && !m_loaded) Load();
}

const PlayerOptions& OptionsManager::Current()
{
    // Static because the function returns a reference, which must outlive the call. The engine is
    // checked before the instance is looked up, so callers without an engine never get that far.
    static const PlayerOptions defaults;
    if (!gh::Engine::Current()) return defaults;
    OptionsManager* m = Instance();
    return m ? m->options : defaults;
}

std::string OptionsManager::Serialize(const PlayerOptions& o, const nlohmann::json& bindings)
{
    nlohmann::json j = {
        {"brightness", o.brightness},   {"invertLook", o.invertLook}, {"fieldOfView", o.fieldOfView},
        {"captions", o.captions},       {"subtitles", o.subtitles},   {"colourSymbols", o.colourSymbols},
        {"masterVolume", o.masterVolume}, {"musicVolume", o.musicVolume}, {"effectsVolume", o.effectsVolume},
        {"headphones", o.headphones},
    };
    j.update({
        {"fullscreen", o.fullscreen},       {"windowWidth", o.windowWidth},           {"windowHeight", o.windowHeight},
        {"vSync", o.vSync},                 {"frameCap", o.frameCap},                 {"captionSize", o.captionSize},
        {"captionBackground", o.captionBackground}, {"mouseSensitivity", o.mouseSensitivity},
        {"stickSensitivity", o.stickSensitivity},   {"confirmLeave", o.confirmLeave},
    });
    // An empty language and null bindings are left out of the text. Deserialize turns the missing
    // keys back into the same empty language and null bindings, so both survive a round trip.
    if (!o.language.empty()) j["language"] = o.language;
    if (!bindings.is_null()) j["bindings"] = bindings;
    return j.dump();
}

bool OptionsManager::Deserialize(const std::string& text, PlayerOptions& o, nlohmann::json& bindings,
                                 std::vector<std::string>& problems)
{
    auto parsed = gh::ParseJson(text, kKey, kMaxDepth);
    if (!parsed || !parsed.value().is_object()) return false;
    const nlohmann::json& j = parsed.value();
    // Values are gathered in a fresh set of defaults and copied to `o` only at the end. When the
    // text is not an object, `o` and `bindings` are left as they were.
    PlayerOptions d;
    ReadFloat(j, "brightness", gh::RenderSettings::kMinBrightness, gh::RenderSettings::kMaxBrightness, d.brightness, problems);
    ReadBool(j, "invertLook", d.invertLook, problems);
    ReadFloat(j, "fieldOfView", 0, PlayerOptions::kMaxFieldOfView, d.fieldOfView, problems);
    // As with the mouse sensitivity, 0 is a setting of its own and the values between it and the
    // minimum are not: 30 passes the range read, is reported and becomes 0.
    if (d.fieldOfView != 0 && d.fieldOfView < PlayerOptions::kMinFieldOfView) {
        problems.push_back("fieldOfView is below " + std::to_string(PlayerOptions::kMinFieldOfView));
        d.fieldOfView = 0;
    }
    ReadBool(j, "captions", d.captions, problems);
    ReadBool(j, "subtitles", d.subtitles, problems);
    ReadBool(j, "colourSymbols", d.colourSymbols, problems);
    // The string test must come first, because the reads after it throw on another type. An empty
    // string passes, and means the system's language.
    if (auto it = j.find("language"); it != j.end()) {
        // A code as the tables name them; whether this build has its table is Apply's to say.
        bool ok = it->is_string() && it->get<std::string>().size() <= 16 &&
                  std::all_of(it->get_ref<const std::string&>().begin(), it->get_ref<const std::string&>().end(),
                              [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
        if (ok) d.language = it->get<std::string>();
        else problems.push_back("language is not a language code");
    }
    ReadFloat(j, "masterVolume", 0, 1, d.masterVolume, problems);
    ReadFloat(j, "musicVolume", 0, 1, d.musicVolume, problems);
    ReadFloat(j, "effectsVolume", 0, 1, d.effectsVolume, problems);
    ReadBool(j, "headphones", d.headphones, problems);
    ReadDisplayAndLook(j, d, problems);
    o = d;
    // The bindings are handed on unchecked. Load gives them to the input layer, which adds its own
    // problems to the same list.
    auto b = j.find("bindings");
    bindings = b == j.end() ? nlohmann::json() : *b;
    return true;
}

void OptionsManager::Load()
{
    m_loaded = true;
    gh::Preferences& prefs = gh::Engine::Get().prefs();
    gh::InputBindings& bindings = gh::Input::bindings();
    options = {};
    // The bindings live in the input layer, not in `options`, so they need their own reset.
    // Without it a reload of text that stores no bindings would leave the earlier ones in force.
    bindings.RestoreDefaults();
    if (prefs.HasKey(kKey)) {
        std::string text = prefs.GetString(kKey);
        nlohmann::json storedBindings;
        std::vector<std::string> problems;
        if (!Deserialize(text, options, storedBindings, problems)) {
            // The raw text must be copied before the Save below, which overwrites the key it came
            // from. There is one backup, so a later unreadable text replaces it.
            std::string backup = std::string(kKey) + ".damaged";
            prefs.SetString(backup, text);
            gh::Log::Warning(std::string("Stored options under \"") + kKey + "\" cannot be read; kept under \"" + backup +
                             "\"; starting with the default options");
            options = {};
            Save();
        } else {
            if (!storedBindings.is_null()) bindings.FromJson(storedBindings, problems);
            for (const std::string& p : problems) gh::Log::Warning(std::string("Stored options: ") + p + "; the default is used");
            // Writing the accepted values back replaces the refused ones in the store, so they are
            // not reported again at each start. Text without problems is not rewritten.
            if (!problems.empty()) Save();
        }
    }
    Apply();
}

void OptionsManager::Save()
{
    const gh::InputBindings& b = gh::Input::bindings();
    // Default bindings are passed as null and so not stored; Load's own reset supplies them next
    // time.
    gh::Engine::Get().prefs().SetString(kKey, Serialize(options, b.IsDefault() ? nlohmann::json() : b.ToJson()));
}

std::string OptionsManager::LanguageFor(const PlayerOptions& o)
{
    // A chosen language without a table falls through to the system's, but `o` is not changed, so
    // the choice stays stored.
    if (!o.language.empty() && gh::Strings::HasLanguage(o.language)) return o.language;
    return gh::Strings::BestLanguage(gh::Platform::PreferredLocales());
}
float PlayerOptions::VolumeToDecibels(float v) { return gh::AudioMixer::GainToDecibels(v * v); }

// The root undoes the square in VolumeToDecibels: about -12 dB is a gain of 0.25, which gives a
// travel of 0.5.
float PlayerOptions::DecibelsToVolume(float db) { return std::sqrt(gh::AudioMixer::DecibelsToGain(db)); }

void OptionsManager::Apply()
{
    gh::RenderSettings::Get().brightness = gh::RenderSettings::SafeBrightness(options.brightness);
    gh::Strings::SetLanguage(LanguageFor(options));
    const float volumes[3] = {options.masterVolume, options.musicVolume, options.effectsVolume};
    const char* params[3] = {"mixerVolume", "musicVolume", "effectsVolume"};
    for (int i = 0; i < 3; ++i) {
        // The remembered volumes start at -1, outside 0..1, so the first Apply sends all three to
        // the mixer.
        if (volumes[i] == m_applied[i]) continue;
        m_applied[i] = volumes[i];
        gh::AudioMixer::SetFloat(params[i], PlayerOptions::VolumeToDecibels(std::clamp(volumes[i], 0.0f, 1.0f)));
    }
    // Kept as an int so that -1 can mean not yet applied; the first Apply therefore sends the
    // setting even when it is off.
    if (int(options.headphones) != m_appliedHeadphones) {
        m_appliedHeadphones = int(options.headphones);
        if (gh::AudioSystem* a = gh::AudioSystem::Current()) a->SetHrtf(options.headphones);
    }
    // A sensitivity of 1.5 gives a rate of 12. The clamp holds the rate within 2..24 even if the
    // option was set without going through Deserialize.
    gh::Gamepad::lookSpeed = kPadLookSpeed * std::clamp(options.stickSensitivity, PlayerOptions::kMinStickSensitivity,
                                                        PlayerOptions::kMaxStickSensitivity);
    ApplyDisplay();
}

void OptionsManager::ApplyDisplay()
{
    gh::QualitySettings::vSyncCount = options.vSync ? 1 : 0;
    gh::Application::targetFrameRate = options.frameCap > 0 ? options.frameCap : -1;
    if (options.fullscreen != m_appliedFullscreen) {
        gh::Platform::SetFullscreen(options.fullscreen);
        m_appliedFullscreen = options.fullscreen;
    }
    // A size of 0 asks for no change, so restoring the defaults leaves the window as large as it
    // is.
    bool sized = options.windowWidth > 0 && options.windowHeight > 0;
    if (sized && (options.windowWidth != m_appliedWidth || options.windowHeight != m_appliedHeight)) {
        // Kept for when the window leaves full screen, where SDL gives it back its own size.
        gh::Platform::SetWindowSize(options.windowWidth, options.windowHeight);
        m_appliedWidth = options.windowWidth;
        m_appliedHeight = options.windowHeight;
    }
}

void OptionsManager::Changed()
{
    Apply();
    Save();
}

void OptionsManager::RestoreDefaults()
{
    options = {};
    // Must come before Changed, whose Save reads the live bindings; in the other order the
    // player's old ones would be stored again.
    gh::Input::bindings().RestoreDefaults();
    Changed();
}

} // namespace game
