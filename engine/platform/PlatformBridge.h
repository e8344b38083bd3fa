// The engine's bridge to the platform's own classes, as the Android build
// speaks to Java: a class by name, a new object, a static field, instance and
// static calls. On Android it forwards to JNI (docs/android.md); on the desktop
// it plays the few classes the game uses itself: a plain-text share intent
// becomes a "share via" request the game's own chooser shows (copy to the
// clipboard, e-mail), and nothing ever reaches a shell.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gh {

// A value crossing the bridge: nothing, a string, or an object of the bridge.
struct BridgeValue {
    enum Kind { None, String, Object } kind = None;
    std::string text;
    int object = 0; // the bridge's handle, for Object

    BridgeValue() = default;
    BridgeValue(const char* s) : kind(String), text(s) {}
    BridgeValue(std::string s) : kind(String), text(std::move(s)) {}
    static BridgeValue Handle(int h)
    {
        BridgeValue v;
        v.kind = Object;
        v.object = h;
        return v;
    }
    bool isObject() const { return kind == Object && object != 0; }
};

// What the desktop does with a share: the chooser's title, the subject and the text.
struct ShareRequest {
    std::string title;
    std::string subject;
    std::string text;
};

class PlatformBridge {
public:
    virtual ~PlatformBridge() = default;

    // A class by its full name ("android.content.Intent"); 0 when the platform has none.
    virtual int FindClass(const std::string& name) = 0;
    virtual BridgeValue NewObject(int cls, const std::vector<BridgeValue>& args) = 0;
    virtual BridgeValue GetStatic(int cls, const std::string& field) = 0;
    virtual BridgeValue Call(const BridgeValue& object, const std::string& method, const std::vector<BridgeValue>& args) = 0;
    virtual BridgeValue CallStatic(int cls, const std::string& method, const std::vector<BridgeValue>& args) = 0;
    virtual void CallVoid(const BridgeValue& object, const std::string& method, const std::vector<BridgeValue>& args) = 0;

    // The bridge of this platform (the desktop one unless one was installed).
    static PlatformBridge& Current();
    static void Install(std::unique_ptr<PlatformBridge> bridge); // null: back to the desktop bridge
};

// The class whose static field "currentActivity" holds the running activity.
inline constexpr const char* kPlayerClass = "com.grimhold.engine.GrimholdPlayer";

// The desktop's stand-in for the Android classes the game uses.
class DesktopBridge : public PlatformBridge {
public:
    // Who shows a started share chooser; without one the share is logged and dropped.
    using ShareHandler = std::function<void(const ShareRequest&)>;
    static void SetShareHandler(ShareHandler handler);

    int FindClass(const std::string& name) override;
    BridgeValue NewObject(int cls, const std::vector<BridgeValue>& args) override;
    BridgeValue GetStatic(int cls, const std::string& field) override;
    BridgeValue Call(const BridgeValue& object, const std::string& method, const std::vector<BridgeValue>& args) override;
    BridgeValue CallStatic(int cls, const std::string& method, const std::vector<BridgeValue>& args) override;
    void CallVoid(const BridgeValue& object, const std::string& method, const std::vector<BridgeValue>& args) override;

private:
    struct Obj {
        int cls = 0;
        std::map<std::string, std::string> values; // action, type, extras by key, the chooser's title
        int inner = 0;                             // a chooser's intent
    };
    Obj* find(const BridgeValue& v);
    int add(Obj o);
    std::vector<std::string> m_classes;
    std::map<int, Obj> m_objects;
    int m_next = 1;
};

// Percent-encodes a string for a URL's query or path: everything but the
// unreserved characters (letters, digits, '-', '.', '_', '~') becomes %XX of its UTF-8 bytes.
std::string UrlEncode(const std::string& text);
// A mailto: link with the subject and body encoded.
std::string MailtoUrl(const std::string& subject, const std::string& body);
// A store's app link (market://details?id=...) as this system can open it: as it is on a
// phone, whose store app takes it; elsewhere nothing handles market:, so the store's web page.
std::string StoreLinkForThisSystem(const std::string& link);

} // namespace gh
