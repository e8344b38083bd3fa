// Reading and atomically writing the preferences file.
#include "Preferences.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Files.h"
#include "Json.h"
#include "Log.h"

namespace gh {

namespace fs = std::filesystem;

// Changes not yet flushed to the previous path are dropped here, so call Flush before reopening.
// m_kept is set to an empty object rather than null because DeleteKey erases from it by key.
void Preferences::Open(const std::string& filePath)
{
    m_path = filePath;
    m_values.clear();
    m_kept = nlohmann::json::object();
    m_dirty = false;
    if (!m_path.empty()) load();
}

// A missing file returns early and leaves the store empty. An unreadable file, a parse error and a
// non-object root each set problem and fall through to the backup step, while a good file returns
// from inside the last branch.
void Preferences::load()
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and goes on to
    // the read instead of passing for a first run.
    if (!fs::exists(fs::symlink_status(m_path, ec))) return;
    std::string problem;
    auto text = ReadTextFile(m_path, kMaxFileBytes);
    if (!text) {
        problem = text.error();
    } else {
        auto doc = ParseJson(text.value(), m_path);
        if (!doc) {
            problem = doc.error();
        } else if (!doc.value().is_object()) {
            problem = "it is not a JSON object";
        } else {
            for (auto& [k, v] : doc.value().items()) {
                if (v.is_string()) {
                    m_values[k] = v.get<std::string>();
                } else {
                    m_kept[k] = v;
                    Log::Warning(Str("Preferences: entry \"", k, "\" in ", m_path, " is not a string; kept as it is"));
                }
            }
            return;
        }
    }
    // Keep the damaged file beside the new one so nothing the player had is lost.
    std::string backup = m_path + ".damaged";
    // Takes the first free name, ".damaged", then ".damaged.1", ".damaged.2" and so on, because a
    // rename onto an earlier backup would replace it.
    for (int n = 1; fs::exists(fs::symlink_status(backup, ec)); ++n) backup = m_path + ".damaged." + std::to_string(n);
    fs::rename(m_path, backup, ec);
    if (ec)
        Log::Warning(Str("Preferences file ", m_path, " is damaged (", problem, ") and cannot be moved aside (",
                         ec.message(), "); starting with empty preferences"));
    else
        Log::Warning(Str("Preferences file ", m_path, " is damaged (", problem, "); kept as ", backup,
                         " and starting with empty preferences"));
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

void Preferences::SetString(const std::string& key, const std::string& value)
{
    auto it = m_values.find(key);
    // Storing an equal value leaves the store unmarked, so repeated sets cost no file write.
    if (it != m_values.end() && it->second == value) return;
    m_values[key] = value;
    // A key lives in only one of the two maps, so the new string takes the place of a kept entry
    // with that name.
    m_kept.erase(key);
    m_dirty = true;
}

void Preferences::DeleteKey(const std::string& key)
{
    // The counts are added rather than joined with ||, which would skip the second erase whenever
    // the first one removed something.
    if (m_values.erase(key) + m_kept.erase(key)) m_dirty = true;
}

void Preferences::DeleteAll()
{
    if (!m_values.empty() || !m_kept.empty()) m_dirty = true;
    m_values.clear();
    m_kept.clear();
}

bool Preferences::Flush()
{
    if (!m_dirty) return true;
    // With no file there is nothing to write, so the changes count as flushed.
    if (m_path.empty()) {
        m_dirty = false;
        return true;
    }
    nlohmann::json doc = m_kept;
    for (auto& [k, v] : m_values) doc[k] = v;
    std::string text = doc.dump(2);
    std::error_code ec;
    fs::path p(m_path);
    // An error from creating the directories is not examined here; the write below then fails and
    // reports it.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    Status written = WriteFileReplacing(m_path, text);
    if (!written) {
        if (!m_writeFailing)
            Log::Error(Str("Preferences: could not write ", m_path, ": ", written.error(),
                           "; changes are kept in memory and written when it works again"));
        // m_dirty stays set on this path, which is what makes the next call try again.
        m_writeFailing = true;
        return false;
    }
    if (m_writeFailing) Log::Info(Str("Preferences: ", m_path, " written again"));
    m_writeFailing = false;
    m_dirty = false;
    return true;
}

} // namespace gh
