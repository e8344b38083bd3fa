// The language tables: loading, lookup, placeholders, plural forms and numbers.
#include "Strings.h"

#include <algorithm>
#include <cctype>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"

namespace gh {

namespace {
// Passed to ReadJsonFile as the size cap for the language list and for each table: 1 << 20 is
// 1,048,576 bytes.
constexpr size_t kMaxTableBytes = size_t(1) << 20;

// State shared by the functions of Strings. `listed` and `loaded` are separate because the list of
// languages is read once, while the two tables are read again whenever SetLanguage clears
// `loaded`. `version` starts at 1, so a reader that remembers 0 sees a difference at its first
// comparison.
struct Tables {
    bool listed = false;
    std::vector<LanguageInfo> languages;
    std::string language = Strings::kFallback;
    bool loaded = false;
    nlohmann::json current, fallback; // objects of key -> text or forms
    uint64_t version = 1;
    std::set<std::string> missing; // keys already logged
};
Tables& State() { return EngineState<Tables>(); }

// Always returns an object, empty when the file is not found, cannot be read or holds something
// else, so lookups can search the result without checking its kind.
nlohmann::json ReadTable(const std::string& code)
{
    std::string path = Assets::FindFile("data/lang", code, {".json"});
    if (path.empty()) {
        Log::Warning("Language table data/lang/" + code + ".json not found; its texts come from English");
        return nlohmann::json::object();
    }
    auto doc = ReadJsonFile(path, kMaxTableBytes);
    if (!doc || !doc.value().is_object()) {
        Log::Warning("Language table " + path + " is not a JSON object" + (doc ? "" : " (" + doc.error() + ")") +
                     "; its texts come from English");
        return nlohmann::json::object();
    }
    return std::move(doc.value());
}

// Loads on first need: the lookups call it, so texts work even if SetLanguage was never called.
void EnsureLoaded()
{
    Tables& t = State();
    if (t.loaded) return;
    // Set before the reads, so a table that fails to load is logged once and not read again at
    // each lookup.
    t.loaded = true;
    t.fallback = ReadTable(Strings::kFallback);
    // With English chosen the current table stays empty and every lookup falls through to the
    // fallback, which saves reading the same file twice.
    t.current = t.language == Strings::kFallback ? nlohmann::json::object() : ReadTable(t.language);
}

// The language part of a locale: "pt_BR" -> "pt", "de-AT" -> "de".
std::string LanguageOf(const std::string& code)
{
    // With no separator `cut` is npos and substr returns the whole code, so "ru" stays "ru".
    size_t cut = code.find_first_of("-_");
    return code.substr(0, cut);
}

std::string Lower(std::string s)
{
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "pt_BR" and "pt-br" as the tables write it: "pt-BR".
std::string Normalised(const std::string& locale)
{
    // Encoding and modifier go first, so "de_DE.UTF-8" becomes "de_DE" here and "de-DE" at the
    // end. Codes are compared case-sensitively, so the list has to spell them in this same form.
    std::string s = locale.substr(0, locale.find_first_of(".@")); // "de_DE.UTF-8", "sr@latin"
    std::replace(s.begin(), s.end(), '_', '-');
    size_t dash = s.find('-');
    std::string out = Lower(s.substr(0, dash));
    if (dash != std::string::npos) {
        std::string region = s.substr(dash + 1);
        for (char& c : region) c = char(std::toupper(static_cast<unsigned char>(c)));
        out += "-" + region;
    }
    return out;
}

// Keys are lowercase words joined by dots ("menu.play", "action.MoveForward"); anything else
// (a test scene's literal "Heavy.") is a text of its own and shows as it is.
bool LooksLikeKey(const std::string& s)
{
    // The dot rules keep ordinary words and sentences out: "Play" has no dot and "Heavy." ends in
    // one, so neither is looked up or logged as missing.
    if (s.empty() || s.find('.') == std::string::npos || s.front() == '.' || s.back() == '.') return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'; });
}

// Finds the key's value, current language first, or returns null. The pointer leads into the
// shared tables and holds only until SetLanguage loads others, so callers copy the text out at
// once.
const nlohmann::json* Lookup(const std::string& key)
{
    if (!LooksLikeKey(key)) return nullptr;
    EnsureLoaded();
    Tables& t = State();
    for (const nlohmann::json* table : {&t.current, &t.fallback}) {
        auto it = table->find(key);
        // A value of another type counts as absent, so a bad entry in the current table still lets
        // the English one through.
        if (it != table->end() && (it->is_string() || it->is_object())) return &*it;
    }
    // insert reports true only for a new key, which limits the warning to one per key until
    // SetLanguage clears the set.
    if (t.missing.insert(key).second) Log::Warning("No text for \"" + key + "\" in any language table; the key is shown");
    return nullptr;
}

// Picks one text from a value. A plain string serves every form; an object gives the wanted form,
// then "other", and an empty string when it has neither.
std::string FormOf(const nlohmann::json& value, PluralForm form)
{
    if (value.is_string()) return value.get<std::string>();
    for (const char* name : {PluralFormName(form), "other"}) {
        auto it = value.find(name);
        if (it != value.end() && it->is_string()) return it->get<std::string>();
    }
    return {};
}
} // namespace

const char* PluralFormName(PluralForm f)
{
    // Indexed by the enum's value, so the order must match PluralForm exactly.
    static const char* const names[] = {"zero", "one", "two", "few", "many", "other"};
    return names[int(f)];
}

// ---- languages ------------------------------------------------------------------------

const std::vector<LanguageInfo>& Strings::Languages()
{
    Tables& t = State();
    if (t.listed) return t.languages;
    // Marked before reading, so a missing or broken list is not tried again on later calls.
    t.listed = true;
    std::string path = Assets::FindFile("data/lang", "languages", {".json"});
    auto doc = path.empty() ? Result<nlohmann::json>::Fail("data/lang/languages.json not found") : ReadJsonFile(path, kMaxTableBytes);
    if (doc && doc.value().is_array()) {
        for (const nlohmann::json& l : doc.value()) {
            if (!l.is_object() || !l.contains("code") || !l["code"].is_string()) continue;
            LanguageInfo info;
            info.code = l["code"].get<std::string>();
            info.name = l.value("name", info.code);
            t.languages.push_back(std::move(info));
        }
    } else {
        Log::Warning("The list of languages cannot be read (" + (doc ? path + " is not an array" : doc.error()) + "); English only");
    }
    // English is put in front when the list lacks it, so the result is never empty and the
    // fallback always passes HasLanguage.
    if (std::none_of(t.languages.begin(), t.languages.end(), [](const LanguageInfo& l) { return l.code == kFallback; }))
        t.languages.insert(t.languages.begin(), {kFallback, "English"});
    return t.languages;
}

bool Strings::HasLanguage(const std::string& code)
{
    const auto& all = Languages();
    return std::any_of(all.begin(), all.end(), [&](const LanguageInfo& l) { return l.code == code; });
}

std::string Strings::BestLanguage(const std::vector<std::string>& preferredLocales)
{
    for (const std::string& locale : preferredLocales) {
        std::string code = Normalised(locale);
        if (code.empty()) continue;
        // Each locale is tried in full and then by language before the next one, so an earlier
        // preference with a loose match beats a later exact one. With "pt-BR" listed, {"pt_PT",
        // "de"} gives "pt-BR".
        if (HasLanguage(code)) return code;
        // "pt-PT" takes the Brazilian table rather than none; "de-AT" the German one.
        std::string language = LanguageOf(code);
        for (const LanguageInfo& l : Languages())
            if (LanguageOf(l.code) == language) return l.code;
    }
    return kFallback;
}

void Strings::SetLanguage(const std::string& code)
{
    Tables& t = State();
    std::string chosen = code;
    if (!HasLanguage(chosen)) {
        Log::Warning("Language \"" + code + "\" has no table; English is used");
        chosen = kFallback;
    }
    // The `loaded` test lets the first call through even for the default language, so the tables
    // are read then.
    if (chosen == t.language && t.loaded) return;
    t.language = chosen;
    t.loaded = false;
    t.missing.clear();
    // Tells holders of resolved texts, which compare version(), to take them again.
    ++t.version;
    EnsureLoaded();
}

const std::string& Strings::Language() { return State().language; }
uint64_t Strings::version() { return State().version; }

// ---- lookup -------------------------------------------------------------------------------

std::string Strings::Get(const std::string& key)
{
    const nlohmann::json* v = Lookup(key);
    return v ? FormOf(*v, PluralForm::Other) : key;
}

bool Strings::Has(const std::string& key)
{
    if (!LooksLikeKey(key)) return false;
    EnsureLoaded();
    Tables& t = State();
    return t.current.contains(key) || t.fallback.contains(key);
}

std::string Strings::Format(const std::string& key, std::initializer_list<TextArg> args) { return Fill(Get(key), args); }

std::string Strings::Plural(const std::string& key, long long count, std::initializer_list<TextArg> args)
{
    const nlohmann::json* v = Lookup(key);
    // A missing key becomes the text itself and still goes through both fills.
    std::string text = v ? FormOf(*v, PluralOf(count, Language())) : key;
    text = Fill(std::move(text), args);
    // "{n}" is filled last, so an "n" among the caller's arguments takes precedence over the
    // formatted count.
    return Fill(std::move(text), {{"n", Number(count)}});
}

std::string Strings::Fill(std::string text, std::initializer_list<TextArg> args)
{
    for (const TextArg& a : args) {
        std::string mark = "{" + std::string(a.first) + "}";
        // The search resumes after the inserted text, so a value that contains its own placeholder
        // cannot loop forever.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + a.second.size()))
            text.replace(at, mark.size(), a.second);
    }
    return text;
}

// ---- numbers and plural forms ---------------------------------------------------------------

std::string Strings::Number(long long n, const std::string& language)
{
    std::string lang = LanguageOf(language);
    std::string group = ",";
    if (lang == "de" || lang == "es" || lang == "it" || lang == "pt" || lang == "id" || lang == "tr") group = ".";
    else if (lang == "fr" || lang == "ru") group = "\u00A0"; // a space that keeps the number on one line
    // Negating as unsigned gives the right magnitude even for the smallest long long, whose
    // negation would overflow as a signed value.
    std::string digits = std::to_string(n < 0 ? 0ULL - (unsigned long long)n : (unsigned long long)n);
    // Spanish leaves four-digit numbers ungrouped (CLDR's minimum grouping of two).
    size_t minDigits = lang == "es" ? 5 : 4;
    std::string out;
    if (digits.size() >= minDigits) {
        // The first group takes the digits left over from threes: 1234567 has seven, so lead is 1
        // and the result is "1", "234", "567". With six digits the remainder is 0 and lead is 3,
        // which avoids an empty first group.
        size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
        out = digits.substr(0, lead);
        for (size_t i = lead; i < digits.size(); i += 3) out += group + digits.substr(i, 3);
    } else {
        out = digits;
    }
    return n < 0 ? "-" + out : out;
}

// Chooses by magnitude, so -1 takes the same form as 1.
PluralForm Strings::PluralOf(long long n, const std::string& language)
{
    std::string lang = LanguageOf(language);
    unsigned long long i = n < 0 ? 0ULL - (unsigned long long)n : (unsigned long long)n;
    if (lang == "ru") {
        unsigned long long m10 = i % 10, m100 = i % 100;
        // Russian goes by the last digits except in the teens: 21 is One and 22 is Few, while 11,
        // 12 and 112 are Many.
        if (m10 == 1 && m100 != 11) return PluralForm::One;
        if (m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14)) return PluralForm::Few;
        return PluralForm::Many;
    }
    if (lang == "id") return PluralForm::Other;
    // French and Brazilian Portuguese count 0 with 1; the Romance languages say "de" after a million.
    bool romance = lang == "fr" || lang == "pt" || lang == "es" || lang == "it";
    // Zero is excluded because it also divides evenly by a million. 2,000,000 is Many, but
    // 1,500,000 leaves a remainder and ends as Other.
    if (romance && i != 0 && i % 1000000 == 0) return PluralForm::Many;
    if ((lang == "fr" || lang == "pt") && i <= 1) return PluralForm::One;
    return i == 1 ? PluralForm::One : PluralForm::Other; // en, de, es, it, tr
}

std::vector<PluralForm> Strings::PluralForms(const std::string& language)
{
    std::string lang = LanguageOf(language);
    // PluralOf never gives Other for Russian, yet it is listed because Get asks for that form and
    // FormOf falls back to it.
    if (lang == "ru") return {PluralForm::One, PluralForm::Few, PluralForm::Many, PluralForm::Other};
    if (lang == "id") return {PluralForm::Other};
    if (lang == "fr" || lang == "pt" || lang == "es" || lang == "it") return {PluralForm::One, PluralForm::Many, PluralForm::Other};
    return {PluralForm::One, PluralForm::Other};
}

} // namespace gh
