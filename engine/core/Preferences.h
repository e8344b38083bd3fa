// The persistent preferences store: string keys to string values, kept as one
// JSON file in the data directory. Writes replace the file atomically (a
// temporary file, flushed, then renamed) at the end of a frame that changed it
// and at quit. A damaged file is kept aside and the game starts with none.
#pragma once

#include <map>
#include <string>

namespace gh {

class Preferences {
public:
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
    bool m_dirty = false;
    bool m_writeFailing = false;
};

} // namespace gh
