// The application as the game sees it: its version, the target frame rate,
// quitting and opening links. The window loop reads targetFrameRate and
// QualitySettings::vSyncCount each frame; changes apply from the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace gh {

class Application {
public:
    // Frames per second the window loop sleeps to when vertical sync is off; 0 or less: no limit.
    static inline int targetFrameRate = -1;

    // The build's version string ("0.1.0"), given to the platform set-up.
    static const std::string& version();
    static void SetVersion(std::string version);

    // Asks the running engine to quit at the end of this frame.
    static void Quit();
    // Opens a link in the system's browser or store; false (and a warning) when the OS refuses.
    static bool OpenURL(const std::string& url);
    // Who opens links instead of the system (tests, tools); null: the system again.
    using UrlOpener = std::function<bool(const std::string& url)>;
    static void SetUrlOpener(UrlOpener opener);

    static bool isFocused();
};

// Sleeps the rest of a frame so that frames start 1 / targetFrameRate apart.
// Used only when vertical sync is off; a late frame resets the schedule rather
// than rushing the next ones.
class FramePacer {
public:
    // Seconds this call slept.
    double Pace(int targetFrameRate);
    void Reset() { m_next = 0; }

private:
    uint64_t m_next = 0; // performance-counter tick at which the next frame may start
};

} // namespace gh
