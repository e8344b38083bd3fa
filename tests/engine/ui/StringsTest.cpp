// The language tables: every language has every key of the English table with the same
// placeholders and its own plural forms; plural forms, numbers and locales follow each
// language's rules; a keyed label follows a change of language; text too big for its box shrinks.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/Json.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Strings.h"
#include "engine/ui/Text.h"
#include "UiTestSupport.h"

using namespace gh;
using uitest::UiWorld;

namespace {
// Checks the language tables on disk and the code that looks texts up in them. The table tests
// read the JSON directly and pass each value through Forms, so plain texts and plural objects go
// through the same loops, with Placeholders comparing what the texts expect to be filled in. The
// other tests call Strings or put controls on a canvas, change the language and read the result. A
// table that cannot be read is recorded as a failure and comes back as an empty object.
nlohmann::json Table(const std::string& code)
{
    std::string path = Assets::FindFile("data/lang", code, {".json"});
    auto doc = ReadJsonFile(path);
    EXPECT_TRUE(doc.ok()) << code << ": " << (doc ? "" : doc.error());
    return doc ? doc.value() : nlohmann::json::object();
}

// Collects the names between braces as a set, so order and repeats do not count: "{a} of {b}, {a}"
// gives a and b. A translation may therefore reorder its placeholders. An opening brace that is
// never closed ends the scan.
std::set<std::string> Placeholders(const std::string& text)
{
    std::set<std::string> out;
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        out.insert(text.substr(open + 1, close - open - 1));
    }
    return out;
}

// The forms a value holds: a text is its "other".
std::map<std::string, std::string> Forms(const nlohmann::json& v)
{
    // A value that is neither a text nor an object gives an empty map, and entries of an object
    // that are not texts are left out.
    std::map<std::string, std::string> out;
    if (v.is_string()) out["other"] = v.get<std::string>();
    else if (v.is_object())
        for (auto& [k, t] : v.items())
            if (t.is_string()) out[k] = t.get<std::string>();
    return out;
}

struct UiStrings : ::testing::Test {
    UiWorld w;
    // The chosen language is static and outlives the world, so without this a test ending in
    // Russian would pass it on to the next one.
    void TearDown() override { Strings::SetLanguage("en"); }
};
} // namespace

TEST_F(UiStrings, EveryLanguageHasEveryKeyWithItsPlaceholdersAndItsPluralForms)
{
    nlohmann::json en = Table("en");
    // An empty or nearly empty English table would let the loops below pass while checking almost
    // nothing.
    ASSERT_GT(en.size(), 100u);
    const auto& languages = Strings::Languages();
    EXPECT_EQ(languages.size(), 9u);
    for (const LanguageInfo& l : languages) {
        SCOPED_TRACE(l.code);
        nlohmann::json t = Table(l.code);
        EXPECT_EQ(t.value("language.name", ""), l.name);
        for (auto& [key, value] : en.items()) {
            SCOPED_TRACE(key);
            // Must stop the test here: indexing a non-const JSON object with a missing key would
            // insert a null under it.
            ASSERT_TRUE(t.contains(key));
            const nlohmann::json& mine = t[key];
            EXPECT_EQ(mine.is_object(), value.is_object()) << "a count in one language is a count in all";
            // The English "other" form sets the standard for every form in every language, so even
            // a singular text has to keep the count's placeholder.
            std::set<std::string> wanted = Placeholders(Forms(value)["other"]);
            auto forms = Forms(mine);
            if (value.is_object()) {
                std::set<std::string> names;
                for (auto& [form, text] : forms) names.insert(form);
                // Only missing forms fail here; a table may hold more forms than its language
                // needs.
                for (PluralForm f : Strings::PluralForms(l.code)) EXPECT_TRUE(names.count(PluralFormName(f))) << PluralFormName(f);
            }
            for (auto& [form, text] : forms) {
                EXPECT_FALSE(text.empty()) << form;
                EXPECT_EQ(Placeholders(text), wanted) << form << ": " << text;
            }
        }
        // The loop above finds missing keys and this one finds extra keys, so together they
        // require the same set of keys as English.
        for (auto& [key, value] : t.items()) EXPECT_TRUE(en.contains(key)) << key << " is not an English key";
    }
}

TEST_F(UiStrings, PluralFormsFollowEachLanguagesRules)
{
    struct Row {
        const char* language;
        long long n;
        PluralForm form;
    };
    using P = PluralForm;
    // The Russian rows turn on the last digits: 1, 21 and 101 take One, but 11 and 111 take Many;
    // 2 and 24 take Few, but 12 takes Many. French and Brazilian Portuguese count 0 as One, and
    // Spanish and Italian use Many for whole millions.
    const Row rows[] = {
        {"en", 0, P::Other},  {"en", 1, P::One},    {"en", 2, P::Other},   {"de", 1, P::One},     {"tr", 1, P::One},
        {"tr", 5, P::Other},  {"id", 1, P::Other},  {"fr", 0, P::One},     {"fr", 1, P::One},     {"fr", 2, P::Other},
        {"pt-BR", 0, P::One}, {"pt-BR", 1, P::One}, {"pt-BR", 2, P::Other}, {"es", 0, P::Other},  {"es", 1000000, P::Many},
        {"it", 2000000, P::Many}, {"ru", 1, P::One}, {"ru", 21, P::One},   {"ru", 11, P::Many},   {"ru", 2, P::Few},
        {"ru", 24, P::Few},   {"ru", 12, P::Many},  {"ru", 5, P::Many},    {"ru", 0, P::Many},    {"ru", 101, P::One},
        {"ru", 111, P::Many}, {"ru", 1000, P::Many},
    };
    for (const Row& r : rows) EXPECT_EQ(Strings::PluralOf(r.n, r.language), r.form) << r.language << " " << r.n;

    // 61, 62 and 65 take One, Few and Many, so each of the three Russian endings is looked up
    // once.
    Strings::SetLanguage("ru");
    EXPECT_EQ(Strings::Plural("options.degrees", 61), "61 градус");
    EXPECT_EQ(Strings::Plural("options.degrees", 62), "62 градуса");
    EXPECT_EQ(Strings::Plural("options.degrees", 65), "65 градусов");
    Strings::SetLanguage("en");
    EXPECT_EQ(Strings::Plural("options.degrees", 1), "1 degree");
    EXPECT_EQ(Strings::Plural("options.degrees", 90), "90 degrees");
}

TEST_F(UiStrings, NumbersAreWrittenTheLanguagesWay)
{
    struct Row {
        const char* language;
        long long n;
        const char* text;
    };
    // Spanish leaves four digits ungrouped, so 1000 stays as it is while 10000 becomes 10.000.
    // French and Russian group with a no-break space; the escape takes exactly four hex digits, so
    // the zeros after it are part of the number.
    const Row rows[] = {
        {"en", 999, "999"},         {"en", 1000, "1,000"},          {"en", -1234567, "-1,234,567"}, {"de", 1000, "1.000"},
        {"tr", 25000, "25.000"},    {"es", 1000, "1000"},           {"es", 10000, "10.000"},        {"fr", 1000, "1\u00A0000"},
        {"ru", 1234567, "1\u00A0234\u00A0567"}, {"id", 1000000, "1.000.000"},
    };
    for (const Row& r : rows) EXPECT_EQ(Strings::Number(r.n, r.language), r.text) << r.language << " " << r.n;
}

TEST_F(UiStrings, TheSystemsLocalesPickTheFirstLanguageWithATable)
{
    struct Row {
        std::vector<std::string> locales;
        const char* language;
    };
    // Region and encoding suffixes do not prevent a match, and pt-PT settles for the Brazilian
    // table. Order matters: "nl" has no table, so the next entry, tr_TR, wins, while fr-CA wins
    // over the later "es". With no match at all the answer is English.
    const Row rows[] = {
        {{}, "en"},          {{"C"}, "en"},           {{"ru_RU.UTF-8"}, "ru"}, {{"pt_BR"}, "pt-BR"}, {{"pt-PT"}, "pt-BR"},
        {{"de_AT"}, "de"},   {{"nl", "tr_TR"}, "tr"}, {{"in"}, "en"},          {{"id_ID"}, "id"},    {{"fr-CA", "es"}, "fr"},
    };
    for (const Row& r : rows) EXPECT_EQ(Strings::BestLanguage(r.locales), r.language) << testing::PrintToString(r.locales);
}

TEST_F(UiStrings, ALookupFallsBackToEnglishThenShowsWhatItWasGiven)
{
    Strings::SetLanguage("de");
    EXPECT_EQ(Strings::Language(), "de");
    EXPECT_EQ(Strings::Get("menu.play"), "Spielen");
    EXPECT_EQ(Strings::Format("msg.password", {{"code", "0417"}}), "Der Code lautet: 0417");
    // A literal text (a test scene's, a field left as words) is shown as it is, and nothing is logged.
    EXPECT_EQ(Strings::Get("Heavy."), "Heavy.");
    // Checked before the missing key is looked up, because that lookup logs a line containing the
    // same words. "Heavy." shows that a dot alone does not make a text count as a missing key.
    EXPECT_EQ(w.world.log().countContaining("No text for"), 0);
    EXPECT_EQ(Strings::Get("menu.no_such_text"), "menu.no_such_text");
    EXPECT_EQ(w.world.log().countContaining("No text for \"menu.no_such_text\""), 1);
    // Taken while German is still current, so the fallback from the unknown "xx" to English is a
    // real change and has to alter the version.
    uint64_t before = Strings::version();
    Strings::SetLanguage("xx");
    EXPECT_EQ(Strings::Language(), "en");
    EXPECT_NE(Strings::version(), before);
    EXPECT_EQ(Strings::Get("menu.play"), "Play");
}

TEST_F(UiStrings, AKeyedLabelAndListFollowAChangeOfLanguage)
{
    auto* label = w.Child(w.canvas, "Label", {0, 0, 400, 80})->AddComponent<Text>();
    label->SetKey("menu.play");
    auto* list = w.Child(w.canvas, "List", {0, 100, 400, 80})->AddComponent<Dropdown>();
    list->optionKeys = {"difficulty.0", "difficulty.4"};
    w.world.Step();
    EXPECT_EQ(label->text, "Play");
    EXPECT_EQ(list->options, (std::vector<std::string>{"Explore", "Nightmare"}));
    Strings::SetLanguage("ru");
    // The texts are compared after a frame has run since the change, as they were for English
    // above.
    w.world.Step();
    EXPECT_EQ(label->text, "Играть");
    EXPECT_EQ(list->options, (std::vector<std::string>{"Прогулка", "Кошмар"}));
}

TEST_F(UiStrings, TextTooBigForItsBoxShrinksIntoItAndTextThatFitsKeepsItsSize)
{
    auto* t = w.Child(w.canvas, "Label", {0, 0, 300, 60})->AddComponent<Text>();
    t->fontSize = 40;
    t->wordWrap = false;
    t->text = "Short";
    // FittedSize works on the box passed to it, so this repeats the label's own size and can be
    // altered below without touching the label.
    Rect box{0, 0, 300, 60};
    EXPECT_FLOAT_EQ(t->FittedSize(box, 1), 40);
    t->text = "A much longer text than this box can take on one line";
    float s = t->FittedSize(box, 1);
    EXPECT_LT(s, 40);
    GUIStyle style;
    // The style takes a whole number, so the fitted size is rounded down before measuring; the
    // extra half unit in the limit leaves room for rounding.
    style.fontSize = int(s);
    EXPECT_LE(GUI::CalcSize(t->text, style).x, 300.5f);
    // Wrapped text first takes more lines, then shrinks when those do not fit either.
    t->wordWrap = true;
    // More than twice the first height, so wrapped lines have room and the size should land above
    // the one-line result, up to the full 40.
    box.height = 130;
    float wrapped = t->FittedSize(box, 1);
    EXPECT_GT(wrapped, s);
    EXPECT_LE(wrapped, 40);
    // With fitting off the set size comes back unchanged, even for this text that had to shrink on
    // one line.
    t->fit = false;
    EXPECT_FLOAT_EQ(t->FittedSize(box, 1), 40);
}

TEST_F(UiStrings, TheUiFontsDrawEveryLetterOfEveryLanguage)
{
    // Each table's letters have glyphs in the UI's text faces: nothing falls back to a box or a question mark.
    ASSERT_NE(w.ui, nullptr);
    for (const LanguageInfo& l : Strings::Languages()) {
        nlohmann::json t = Table(l.code);
        // Goes through every plural form in both the regular and the bold face, since one face can
        // lack a glyph the other has.
        for (auto& [key, value] : t.items())
            for (auto& [form, text] : Forms(value))
                for (const char* font : {"DejaVuSans", "DejaVuSans-Bold"})
                    EXPECT_TRUE(w.ui->CanDraw(text, font)) << l.code << " " << key << " in " << font << ": " << text;
    }
}
