// The texts a player reads, one table per language (assets/data/lang/<code>.json), looked up
// by key: "menu.play" -> "Play". A value is a text with named placeholders ("{name}", "{n}")
// or, for a count, an object of the language's plural forms ("one", "few", "many", "other").
// The log never goes through here: it stays English.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gh {

// CLDR's plural categories, of whole numbers.
enum class PluralForm { Zero, One, Two, Few, Many, Other };
const char* PluralFormName(PluralForm f);

struct LanguageInfo {
    std::string code; // "en", "pt-BR": the table's file name
    std::string name; // in the language itself: "Português (Brasil)"
};

// A placeholder's name and the text that replaces it.
using TextArg = std::pair<std::string_view, std::string>;

class Strings {
public:
    static constexpr const char* kFallback = "en"; // every key is in its table

    // The languages with a table, as assets/data/lang/languages.json lists them.
    static const std::vector<LanguageInfo>& Languages();
    static bool HasLanguage(const std::string& code);
    // The first of the system's preferred locales ("pt_BR", "de-AT", "ru") that has a table, by its
    // full code and then by its language alone; English when none has.
    static std::string BestLanguage(const std::vector<std::string>& preferredLocales);

    // Loads the language's table (English under it for missing keys). An unknown code is logged
    // and English is used. Bumps version() when the language changes.
    static void SetLanguage(const std::string& code);
    static const std::string& Language();
    // Changes with every change of language: a text resolved from a key is redone when it moves.
    static uint64_t version();

    // The key's text in the current language, then English; the key itself when no table has
    // it (logged once). A plural key gives its "other" form.
    static std::string Get(const std::string& key);
    // Whether some table has the key.
    static bool Has(const std::string& key);
    // Get with placeholders filled: Format("msg.password", {{"code", "0417"}}).
    static std::string Format(const std::string& key, std::initializer_list<TextArg> args);
    // A count: the form of `count` in the current language, with "{n}" its number written
    // the language's way, and the other placeholders filled.
    static std::string Plural(const std::string& key, long long count, std::initializer_list<TextArg> args = {});

    // A whole number as the language writes it: 1,000 / 1.000 / 1 000 (Spanish groups from 10 000).
    static std::string Number(long long n, const std::string& language);
    static std::string Number(long long n) { return Number(n, Language()); }
    static PluralForm PluralOf(long long n, const std::string& language);
    // The forms a language's plural texts must have.
    static std::vector<PluralForm> PluralForms(const std::string& language);
    // Replaces "{name}" for each argument; an unknown placeholder stays as it is.
    static std::string Fill(std::string text, std::initializer_list<TextArg> args);
};

} // namespace gh
