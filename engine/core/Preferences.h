// The persistent preferences store: string keys to string values, kept as one
// JSON file in the data directory. Writes replace the file atomically (a
// temporary file, flushed, then renamed) at the end of a frame that changed it
// and at quit. A damaged file (or one over kMaxFileBytes) is kept aside and
// the game starts with none. Entries that are not strings (written by hand or
// by another version) are not the store's to judge: they are kept as they are
// and written back, unless a key of the same name is set or deleted.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace gh {

class Preferences {
public:
    // A preferences file is a few kilobytes; anything past this is not ours.
    static constexpr size_t kMaxFileBytes = size_t(4) << 20;

    // An empty path keeps the store in memory only (tests).
    void Open(const std::string& filePath);
    const std::string& path() const { return m_path; }

    bool HasKey(const std::string& key) const { return m_values.count(key) != 0; }
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    bool dirty() const { return m_dirty; }
    const std::map<std::string, std::string>& values() const { return m_values; }

    // Writes the file if anything changed; returns false if writing failed. A failure is
    // logged once, not at every retry (a read-only data directory fails every frame); a
    // write that works again says so, and a later failure is logged anew.
    bool Flush();
    bool writeFailing() const { return m_writeFailing; }

private:
    void load();

    std::string m_path;
    std::map<std::string, std::string> m_values;
    nlohmann::json m_kept = nlohmann::json::object(); // entries that are not strings, as read
    bool m_dirty = false;
    bool m_writeFailing = false;
};

} // namespace gh
