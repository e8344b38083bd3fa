// The game in every language: each text of the menus, the options, the pause screen, the
// touch controls, the messages, the hints and the captions fits its control at 1280x720 and
// on a phone's screen; a change of language in the options redraws the menus at once and is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "app/Runtime.h"
#include "engine/core/Json.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Strings.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "game/core/OptionsManager.h"
#include "game/props/SimpleDoorTrigger.h"
#include "game/ui/ControlHints.h"
#include "game/ui/OptionsMenu.h"
#include "support/HouseWorld.h"
#include "support/TestWorld.h"

using game::OptionsManager;
using game::OptionsMenu;
using grimhold::test::TestWorld;

namespace {
// A text may shrink to fit a longer translation, but not below this part of its size.
constexpr float kLeastSize = 0.75f;

// Sizes are plain numbers handed to the layout, so a phone can be checked without resizing the
// window.
struct ScreenSize {
    int width, height;
};
// The desktop window, and a phone held sideways (19.5:9, in density-independent pixels).
constexpr ScreenSize kScreens[] = {{1280, 720}, {780, 360}};

// The rect an object of a canvas lays out in, shown or not, as the UI's layout computes it.
gh::Rect LaidOut(gh::GameObject& go, float w, float h, float& scale)
{
    // Collected from the object up to its root, then walked backwards, because each rect is
    // computed from its parent's.
    std::vector<gh::GameObject*> chain;
    for (gh::Transform* t = &go.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
    gh::Rect r{0, 0, w, h};
    gh::Vec2 s{1, 1};
    // Objects above the canvas have no part in the layout and are skipped. The outermost canvas
    // sets the scale; one nested inside it does not set it again.
    bool inCanvas = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (auto* c = (*it)->GetComponent<gh::Canvas>(); c && !inCanvas) {
            inCanvas = true;
            float f = c->ScaleFor(w, h);
            s = {f, f};
        }
        if (!inCanvas) continue;
        if (auto* rt = (*it)->GetComponent<gh::RectTransform>()) {
            // From here on r is this object's rect, and the next object down the chain is laid out
            // in it.
            r = rt->Compute(r, s);
            gh::Vec3 ls = (*it)->transform().localScale();
            if (ls.x != 1 || ls.y != 1) {
                // A local scale shrinks or grows the rect about its pivot. With x = 100, width
                // 200, pivot 0.5 and scale 0.5 the pivot lies at 200, so the rect becomes x = 150,
                // width 100. The scale is also passed on to the children.
                float px = r.x + rt->pivot.x * r.width, py = r.y + rt->pivot.y * r.height;
                r = {px - (px - r.x) * ls.x, py - (py - r.y) * ls.y, r.width * ls.x, r.height * ls.y};
                s = {s.x * ls.x, s.y * ls.y};
            }
        }
    }
    // A text has a single size, so the smaller of the two scales is used when they differ.
    scale = std::min(s.x, s.y);
    return r;
}

// The names from the root down, joined by slashes, so a failure tells apart labels that share a
// name.
std::string Path(gh::GameObject& go)
{
    std::string p = go.name;
    for (gh::Transform* t = go.transform().parent(); t; t = t->parent()) p = t->gameObject().name + "/" + p;
    return p;
}

// Texts that do not fit are collected and not failed on the spot, so one run lists them for all
// languages and screens. TearDown turns the list into a single failure.
struct Fits : ::testing::Test {
    TestWorld w;
    std::vector<std::string> failures;
    // Counts the measurements, so a test can tell that nothing was too long from nothing having
    // been looked at.
    int checked = 0;

    // Goes through the options, the way a player's choice does, and then checks that the string
    // tables really switched.
    void SetLanguage(const std::string& code)
    {
        OptionsManager* m = OptionsManager::Instance();
        ASSERT_NE(m, nullptr);
        m->options.language = code;
        m->Changed();
        ASSERT_EQ(gh::Strings::Language(), code);
    }
    // `text` in the label, at the size it would be drawn at.
    void Check(gh::Text& t, const std::string& text, const ScreenSize& screen, const std::string& what)
    {
        // The label is only borrowed: its own text goes back at the end, so later checks and the
        // scene find it unchanged.
        std::string kept = t.text;
        t.text = text;
        float scale = 1;
        gh::Rect r = LaidOut(t.gameObject(), float(screen.width), float(screen.height), scale);
        // Both sizes are in screen pixels. A font of 20 at scale 0.5 should be drawn at 10; if it
        // has to shrink to 8 the ratio is 0.8 and passes, at 7 it is 0.7 and is reported.
        float ratio = t.FittedSize(r, scale) / (t.fontSize * scale);
        ++checked;
        if (ratio < kLeastSize)
            failures.push_back(gh::Str(gh::Strings::Language(), " ", screen.width, "x", screen.height, " ", what, ": \"", text,
                                       "\" at ", int(ratio * 100), "% of its size"));
        t.text = kept;
    }
    // A list's entries in its own box (its width less the arrow), as the list draws them.
    void CheckList(gh::Dropdown& d, const ScreenSize& screen)
    {
        float scale = 1;
        gh::Rect r = LaidOut(d.gameObject(), float(screen.width), float(screen.height), scale);
        float size = d.fontSize * scale;
        gh::GUIStyle style;
        style.fontSize = int(size);
        for (const std::string& o : d.options) {
            ++checked;
            // The arrow takes 1.6 times the font size. In a box 200 wide with size 20, 168 is left
            // for the entry: a text of 210 gives 0.8 and passes, one of 240 gives 0.7 and fails.
            // The ratio is capped at 1, as a short entry is not enlarged.
            float ratio = std::min(1.0f, (r.width - size * 1.6f) / gh::GUI::CalcSize(o, style).x);
            if (ratio < kLeastSize)
                failures.push_back(gh::Str(gh::Strings::Language(), " ", screen.width, "x", screen.height, " ", d.gameObject().name,
                                           ": \"", o, "\" at ", int(ratio * 100), "% of its size"));
        }
    }
    // Every label of the live scene with its own text in the current language.
    void CheckScene(const ScreenSize& screen)
    {
        for (gh::GameObject* go : w.engine().objects())
            for (gh::Text* t : go->GetComponents<gh::Text>()) {
                // Writes the label's text anew in the current language; without it the text
                // measured could still be that of the language before.
                t->Localize();
                if (!t->text.empty()) Check(*t, t->text, screen, Path(*go));
            }
    }
    // A missing label fails the test by name and gives null; EXPECT is used because the function
    // returns a value.
    gh::Text* Label(const char* name)
    {
        gh::GameObject* go = w.Find(name);
        EXPECT_NE(go, nullptr) << name;
        return go ? go->GetComponent<gh::Text>() : nullptr;
    }
    // Runs even when an ASSERT ended the test early, so the screen size and the language are
    // restored for whatever test comes next.
    void TearDown() override
    {
        gh::Screen::SetSize(1280, 720);
        gh::Strings::SetLanguage("en");
        // The list is put together only on failure, as a passing EXPECT does not evaluate what is
        // streamed into it.
        EXPECT_TRUE(failures.empty()) << failures.size() << " texts do not fit:\n" << [&] {
            std::string all;
            for (const std::string& f : failures) all += f + "\n";
            return all;
        }();
    }
};

// The longest of a language's texts for some keys.
std::string Longest(std::initializer_list<const char*> keys)
{
    // Length is counted in bytes, not drawn width, and a Cyrillic letter takes two in UTF-8. The
    // comparison stays within one language's table, so it picks a long text to measure with. On a
    // tie the earlier key stays.
    std::string best;
    for (const char* k : keys) {
        std::string t = gh::Strings::Get(k);
        if (t.size() > best.size()) best = t;
    }
    return best;
}
} // namespace

// Covers both the texts that stand in the scene and those the options write only after some action
// of the player, which a look at the freshly opened menu would miss.
TEST_F(Fits, EveryTextOfTheMenusAndTheOptionsFitsInEveryLanguageOnADesktopAndAPhone)
{
    ASSERT_TRUE(w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/Menu.json").ok());
    w.Step();
    auto* options = w.engine().FindObjectOfType<OptionsMenu>(true);
    ASSERT_NE(options, nullptr);
    for (const gh::LanguageInfo& l : gh::Strings::Languages()) {
        SetLanguage(l.code);
        options->Open(); // writes the options' own texts in the language
        // One step with the options open lets the components take up the new language before
        // anything is measured.
        w.Step();
        for (const ScreenSize& screen : kScreens) {
            CheckScene(screen);
            // The lists' entries, and the texts the options write as the player changes things.
            for (const char* list : {"Difficulty List", "Quality List"}) CheckList(*w.Find(list)->GetComponent<gh::Dropdown>(), screen);
            // The messages below are filled with the longest names, so if these fit, the shorter
            // ones should as well, and not every combination has to be tried.
            std::string action = Longest({"action.MoveForward", "action.Run", "action.Interact", "action.Eye", "action.Menu", "action.FrameTimes"});
            std::string control = Longest({"control.mouse_middle", "control.right_shift", "control.dpad_right", "control.space"});
            for (const char* k : {"control.mouse_left", "control.mouse_middle", "control.right_shift", "control.dpad_right", "control.space"})
                Check(*Label("Interact Key Label"), gh::Strings::Get(k), screen, "a control's name");
            // One label shows all the status messages, so each is tried in it in turn, with the
            // same limit on shrinking.
            gh::Text* status = Label("Options Status");
            for (const char* k : {"options.controls_restored", "options.general_restored", "options.unchanged"})
                Check(*status, gh::Strings::Get(k), screen, k);
            for (const char* k : {"options.cleared", "options.needs_key", "options.only_key", "options.bound"})
                Check(*status, gh::Strings::Format(k, {{"action", action}, {"control", control}, {"other", action}}), screen, k);
            // When a key changes hands the two sentences appear together, so they are measured as
            // one text.
            Check(*status,
                  gh::Strings::Format("options.moved", {{"action", action}, {"control", control}, {"other", action}}) +
                      gh::Strings::Format("options.moved_swapped", {{"other", action}}),
                  screen, "options.moved");
            // The prompt and the way to cancel share this label on separate lines, so the height
            // counts here as well as the width.
            Check(*Label("Waiting Text"),
                  gh::Strings::Format("options.press_key", {{"action", action}}) + "\n" + gh::Strings::Get("options.press_cancel"),
                  screen, "options.press_key");
            // Three digits, and the plural form the language uses for 100.
            Check(*Label("Field of View Value"), gh::Strings::Plural("options.degrees", 100), screen, "options.degrees");
            // The button shows a language by its own name, so every name has to fit, not just that
            // of the current language.
            for (const gh::LanguageInfo& other : gh::Strings::Languages())
                Check(*Label("Language Choice Label"), other.name, screen, "a language's name");
        }
        // Closed before the next language, so that Open writes the texts again at the top of the
        // loop.
        options->Close();
    }
    // More than 1080 measurements are expected. Without this floor the test would pass if the
    // scene had no labels or the language list were empty.
    EXPECT_GT(checked, 9 * 2 * 60);
}

// The message label and the caption box are filled with the texts they show during play, since the
// scene at rest does not contain them.
TEST_F(Fits, EveryTextOfTheGameScreenMessagesHintsAndCaptionsFitsInEveryLanguage)
{
    ASSERT_TRUE(w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/tests/HouseTestMode.json").ok());
    w.Step();
    // The door's hint is not a Text label that CheckScene would find, so a door is added and its
    // hint is measured by its own style further down.
    auto* hint = grimhold::test::AddTriggerDoor(w, grimhold::test::kHouseOrigin + gh::Vec3(11.5f, 1.0f, 3.0f));
    w.Step();
    for (const gh::LanguageInfo& l : gh::Strings::Languages()) {
        SetLanguage(l.code);
        w.Step();
        for (const ScreenSize& screen : kScreens) {
            CheckScene(screen);
            // Each item's message is tried with all three devices, because the control's name
            // changes its length: the same sentence may hold a single letter, a mouse button or a
            // touch label.
            gh::Text* message = Label("Message");
            for (const char* k : {"item.box", "item.hall_key", "item.key_red", "item.key_green", "item.key_blue", "item.key_white",
                                  "item.handle", "item.rod", "item.soda", "item.coin", "item.hammer", "item.pistol", "item.bullet",
                                  "item.eye", "msg.enemy_wakes", "msg.escaped"})
                // With the control each device names in it (a key's name, a pad's button, a touch label).
                for (gh::InputDevice device : {gh::InputDevice::KeyboardMouse, gh::InputDevice::Gamepad, gh::InputDevice::Touch})
                    Check(*message, game::ControlHints::Text(k, device), screen, k);
            // Four eights stand for a code, as the digit is among the widest.
            Check(*message, gh::Strings::Format("msg.password", {{"code", "8888"}}), screen, "msg.password");
            gh::Text* captions = Label("Caption Text");
            // The longest direction is put behind every sound, the worst case for a caption's
            // width.
            std::string where = Longest({"caption.where.right", "caption.where.left", "caption.where.behind", "caption.where.above"});
            for (const char* k : {"caption.chase_music", "caption.camera_alarm", "caption.fan_jams", "caption.dispenser", "caption.fan_whirs"})
                Check(*captions, gh::Strings::Format("caption.format_where", {{"sound", gh::Strings::Get(k)}, {"where", where}}), screen, k);
            // The door's hint is drawn as wide as its words, centred at the bottom: it stays on the screen.
            gh::Screen::SetSize(screen.width, screen.height);
            // The style sets the size the hint is measured at; the words alone would not give a
            // width.
            gh::GUIStyle style = hint->InteractTextStyle;
            for (gh::InputDevice device : {gh::InputDevice::KeyboardMouse, gh::InputDevice::Gamepad, gh::InputDevice::Touch}) {
                gh::Vec2 size = gh::GUI::CalcSize(game::ControlHints::Text("hint.interact", device), style);
                ++checked;
                // This text does not shrink to fit a box, so the test is simply its full width
                // against the screen's.
                if (size.x > float(screen.width))
                    failures.push_back(l.code + " the door's hint is wider than the screen");
            }
        }
    }
    // At least 721 measurements, again so that an empty loop cannot pass.
    EXPECT_GT(checked, 9 * 2 * 40);
}

// A credits label could fit its box by wrapping, which the ratio in Check would accept, so here
// every line is measured by itself.
TEST_F(Fits, NoLineOfTheCreditsWrapsInAnyLanguage)
{
    ASSERT_TRUE(w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/Menu.json").ok());
    w.Step();
    gh::Text* credits = Label("Credits Text");
    ASSERT_NE(credits, nullptr);
    for (const gh::LanguageInfo& l : gh::Strings::Languages()) {
        SetLanguage(l.code);
        // The text is rewritten first, as the loop below cuts up whatever the label holds.
        credits->Localize();
        for (const ScreenSize& screen : kScreens) {
            float scale = 1;
            gh::Rect r = LaidOut(credits->gameObject(), float(screen.width), float(screen.height), scale);
            gh::GUIStyle style;
            // Measured at the size left after shrinking, so a line is reported only if it is still
            // too wide at that size.
            style.fontSize = int(credits->FittedSize(r, scale));
            // Each line of the table is one line on the screen: a name list never breaks in the middle.
            std::string text = credits->text;
            // The bound includes the end of the text, so a last line without a line break is
            // measured too. For "A\nB" at is 0, then 2, then 4, which ends the loop.
            for (size_t at = 0; at <= text.size();) {
                // With no further line break find gives npos, and min turns that into the end of
                // the text.
                size_t end = std::min(text.find('\n', at), text.size());
                std::string line = text.substr(at, end - at);
                at = end + 1;
                ++checked;
                // Blank lines count as checked but have no width to compare.
                if (!line.empty() && gh::GUI::CalcSize(line, style).x > r.width)
                    failures.push_back(gh::Str(l.code, " ", screen.width, "x", screen.height, " credits line \"", line, "\" wraps"));
            }
        }
    }
    // More than 144 lines, so credits that failed to load do not pass.
    EXPECT_GT(checked, 9 * 2 * 8);
}

// Follows one switch from the button to the labels, the log, the stored options and a second
// reading of them.
TEST(Languages, ASwitchAtRunTimeRedrawsTheMenusAndIsKeptAcrossRestarts)
{
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/Menu.json").ok());
    // Starts from English whatever the system's language is, since the texts below are compared
    // word for word.
    OptionsManager::Instance()->options.language = "en";
    OptionsManager::Instance()->Changed();
    w.Find("Play Window")->SetActive(true); // its list shows beside the menu
    w.Step();
    // The label and the list are looked up once and read again after the switch, so their texts
    // have to change in place.
    gh::Text* play = w.Find("Play Label")->GetComponent<gh::Text>();
    auto* difficulty = w.Find("Difficulty List")->GetComponent<gh::Dropdown>();
    // Asserted because back() is called on the list afterwards, which needs an entry.
    ASSERT_EQ(difficulty->options.size(), 5u);
    EXPECT_EQ(play->text, "Play");
    EXPECT_EQ(difficulty->options.back(), "Nightmare");
    auto* options = w.engine().FindObjectOfType<OptionsMenu>(true);
    options->Open();
    w.Step();
    gh::Text* choice = w.Find("Language Choice Label")->GetComponent<gh::Text>();
    EXPECT_EQ(choice->text, "English");
    EXPECT_EQ(w.Find("Options Title")->GetComponent<gh::Text>()->text, "OPTIONS");

    // The language button steps through the list: Español, then on to Русский.
    options->NextLanguage();
    // A step comes between the change and the reading, so the components can redraw.
    w.Step();
    EXPECT_EQ(choice->text, "Español");
    EXPECT_EQ(w.Find("Options Title")->GetComponent<gh::Text>()->text, "OPCIONES");
    while (gh::Strings::Language() != "ru") options->NextLanguage();
    w.Step();
    EXPECT_EQ(choice->text, "Русский");
    EXPECT_EQ(w.Find("Options Title")->GetComponent<gh::Text>()->text, "НАСТРОЙКИ");
    EXPECT_EQ(w.Find("Brightness Label")->GetComponent<gh::Text>()->text, "Яркость");
    EXPECT_EQ(w.Find("Interact Action")->GetComponent<gh::Text>()->text, "Использовать / взять");
    // The options are closed to show that the menu behind them has followed the change too, its
    // list entries included.
    options->Close();
    w.Step();
    EXPECT_EQ(play->text, "Играть");
    EXPECT_EQ(difficulty->options.back(), "Кошмар");
    // Exactly one entry: redrawing the labels must not set the language again.
    EXPECT_EQ(w.log().countContaining("Language set to ru"), 1);

    // Kept with the other options: the next start reads it back and shows the game in it.
    std::string stored = w.engine().prefs().GetString(OptionsManager::kKey);
    // The error output shows the stored text itself, which tells a missing field from a wrong
    // value.
    EXPECT_NE(stored.find("\"language\":\"ru\""), std::string::npos) << stored;
    // Read into fresh options, so the "ru" found there can only come from the stored text.
    game::PlayerOptions read;
    nlohmann::json bindings;
    std::vector<std::string> problems;
    ASSERT_TRUE(OptionsManager::Deserialize(stored, read, bindings, problems));
    EXPECT_EQ(read.language, "ru");
    EXPECT_TRUE(problems.empty());
    OptionsManager::Instance()->Load();
    EXPECT_EQ(gh::Strings::Language(), "ru");
    // The tables outlive this test's world, so the language is put back.
    gh::Strings::SetLanguage("en");
}

// Two stages are checked apart: what reading keeps of a stored value, and which language is then
// chosen from it.
TEST(Languages, AStoredLanguageThatCannotBeUsedFallsBackToTheSystemsOne)
{
    struct Row {
        const char* stored;
        const char* language; // kept in the options
        bool problem;
    };
    // A code of the right form is kept even if no table has it. A number or a text that is not a
    // language code is dropped and reported, and a missing field is simply empty, with no problem
    // noted.
    for (Row r : {Row{R"({"language":"de"})", "de", false}, Row{R"({"language":"xx"})", "xx", false},
                  Row{R"({"language":7})", "", true}, Row{R"({"language":"../../etc"})", "", true}, Row{R"({})", "", false}}) {
        game::PlayerOptions o;
        nlohmann::json bindings;
        std::vector<std::string> problems;
        // Reading succeeds even with a bad field: that field alone is dropped, and the other
        // options are not lost with it.
        ASSERT_TRUE(OptionsManager::Deserialize(r.stored, o, bindings, problems)) << r.stored;
        EXPECT_EQ(o.language, r.language) << r.stored;
        EXPECT_EQ(!problems.empty(), r.problem) << r.stored;
    }
    // Reading needed no world; choosing a language does, as it depends on which tables exist.
    TestWorld w;
    game::PlayerOptions unknown;
    unknown.language = "xx"; // a table this build does not have: the system's language, as with none chosen
    game::PlayerOptions none;
    // The two results are compared with each other and not with a fixed code, because the system's
    // language differs between machines.
    EXPECT_EQ(OptionsManager::LanguageFor(unknown), OptionsManager::LanguageFor(none));
    game::PlayerOptions german;
    german.language = "de";
    EXPECT_EQ(OptionsManager::LanguageFor(german), "de");
}

namespace {
// Tells a key from other texts by its form. "item.box" passes when "item" is a known prefix;
// "item.box here" fails on the space, and "Menu.json" fails unless "Menu" is a prefix.
bool LooksLikeKey(const std::string& s, const std::set<std::string>& prefixes)
{
    size_t dot = s.find('.');
    if (dot == std::string::npos || !prefixes.count(s.substr(0, dot))) return false;
    // The cast is needed because isalnum is undefined for a negative char, which bytes of UTF-8
    // letters can be.
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'; });
}

// Goes through arrays and objects to any depth. Looping over an object yields its values, so the
// field names themselves are not tested. The set keeps a key used many times just once.
void KeysIn(const nlohmann::json& j, const std::set<std::string>& prefixes, std::set<std::string>& out)
{
    if (j.is_string() && LooksLikeKey(j.get<std::string>(), prefixes)) out.insert(j.get<std::string>());
    if (j.is_array() || j.is_object())
        for (const auto& v : j) KeysIn(v, prefixes, out);
}
} // namespace

TEST(Languages, EveryKeyTheScenesAndTheCodeNameIsInTheEnglishTable)
{
    namespace fs = std::filesystem;
    fs::path assets = grimhold::DefaultAssetsDir();
    auto en = gh::ReadJsonFile((assets / "data/lang/en.json").string());
    ASSERT_TRUE(en.ok());
    std::set<std::string> prefixes;
    // The prefixes are taken from the table, "item.box" giving "item", so a new group of texts is
    // recognised as soon as its first English entry exists.
    for (auto& [key, value] : en.value().items()) prefixes.insert(key.substr(0, key.find('.')));

    // The scenes' keys: labels, lists, and the fields that name texts (captions, messages, hints).
    std::set<std::string> used;
    for (auto& entry : fs::recursive_directory_iterator(assets / "scenes"))
        if (entry.path().extension() == ".json") {
            auto doc = gh::ReadJsonFile(entry.path().string());
            ASSERT_TRUE(doc.ok()) << entry.path();
            KeysIn(doc.value(), prefixes, used);
        }
    // Noted before the code's keys join the same set, so the two sources can be judged separately
    // at the end.
    size_t inScenes = used.size();
    // The code's: every literal key handed to the tables, and the defaults of fields that hold keys.
    for (const char* dir : {"game", "engine"})
        for (auto& entry : fs::recursive_directory_iterator(assets.parent_path() / dir)) {
            std::string ext = entry.path().extension().string();
            // Only sources and headers are searched; other files in these folders could hold
            // quotes with another meaning.
            if (ext != ".cpp" && ext != ".h") continue;
            auto text = gh::ReadTextFile(entry.path().string());
            ASSERT_TRUE(text.ok());
            const std::string& s = text.value();
            // Steps from one quoted text to the next. Because at is moved to the closing quote,
            // the search goes on behind it and does not take that quote for an opening one.
            for (size_t at = s.find('"'); at != std::string::npos; at = s.find('"', at + 1)) {
                size_t end = s.find('"', at + 1);
                if (end == std::string::npos) break;
                // The text between the quotes: in f("ab") they are at 2 and 5, so two characters
                // are taken from position 3.
                std::string literal = s.substr(at + 1, end - at - 1);
                // A literal that ends in a dot or underscore is the front part of a key completed
                // at run time, so it is not looked up. LooksLikeKey comes first because it rejects
                // an empty literal, on which back() would be undefined.
                if (LooksLikeKey(literal, prefixes) && literal.back() != '.' && literal.back() != '_') used.insert(literal);
                at = end;
            }
        }
    // Guards against a search that finds nothing, which would leave the loop below with nothing to
    // check.
    EXPECT_GT(inScenes, 50u) << inScenes;
    // The code has to add at least one key that no scene names, or the search through the sources
    // did not work.
    EXPECT_GT(used.size(), inScenes);
    // EXPECT lets the loop run on, so all missing keys are listed in one run.
    for (const std::string& key : used) EXPECT_TRUE(en.value().contains(key)) << key << " is used but has no English text";
}
