// The platform bridge, and its desktop side.
#include "PlatformBridge.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"

namespace gh {

namespace {
// Acts out, on the desktop, the few Java classes the game talks to, so that sharing text works
// without a Java side. A caller looks up a class, builds an intent, fills it through Call, wraps
// it with createChooser and passes the result to startActivity on the activity object. Objects and
// classes are known to the caller only as integer handles, with 0 meaning nothing. The share ends
// in CallVoid, which checks the chain and hands a plain request to the registered handler. Helpers
// for building links close the file.
std::unique_ptr<PlatformBridge>& Installed()
{
    static std::unique_ptr<PlatformBridge> b;
    return b;
}
DesktopBridge::ShareHandler& Handler()
{
    static DesktopBridge::ShareHandler h;
    return h;
}
constexpr const char* kIntent = "android.content.Intent";
// Which classes the desktop plays, and their static string fields.
const std::map<std::string, std::map<std::string, std::string>>& Known()
{
    static const std::map<std::string, std::map<std::string, std::string>> k = {
        {kIntent, {{"ACTION_SEND", "android.intent.action.SEND"},
                   {"EXTRA_SUBJECT", "android.intent.extra.SUBJECT"},
                   {"EXTRA_TEXT", "android.intent.extra.TEXT"}}},
        {kPlayerClass, {}},
    };
    return k;
}
} // namespace

PlatformBridge& PlatformBridge::Current()
{
    // Created on first use, and again after Install was given null. The new bridge starts with
    // empty tables, so handles from an earlier bridge mean nothing to it.
    if (!Installed()) Installed() = std::make_unique<DesktopBridge>();
    return *Installed();
}

// The replaced bridge is destroyed here, so a reference kept from an earlier Current() must not be
// used afterwards.
void PlatformBridge::Install(std::unique_ptr<PlatformBridge> bridge) { Installed() = std::move(bridge); }

// The handler is stored outside the bridge object, so it survives a change of bridge.
void DesktopBridge::SetShareHandler(ShareHandler handler) { Handler() = std::move(handler); }

int DesktopBridge::FindClass(const std::string& name)
{
    if (!Known().count(name)) {
        Log::Warning("Platform bridge: no class " + name + " on this platform");
        return 0;
    }
    // A class handle is its position plus one, which leaves 0 free for "no class": the first class
    // found gets 1, the second 2, and asking again gives the same number. Entries are never
    // removed, so handles stay valid.
    auto it = std::find(m_classes.begin(), m_classes.end(), name);
    if (it != m_classes.end()) return int(it - m_classes.begin()) + 1;
    m_classes.push_back(name);
    return int(m_classes.size());
}

int DesktopBridge::add(Obj o)
{
    // Numbers only count up and are not reused, so a handle to an erased object finds nothing
    // instead of a newer object.
    int h = m_next++;
    m_objects[h] = std::move(o);
    return h;
}

DesktopBridge::Obj* DesktopBridge::find(const BridgeValue& v)
{
    // The pointer stays good while other objects are added, because map nodes don't move; erasing
    // its own entry ends it.
    auto it = v.isObject() ? m_objects.find(v.object) : m_objects.end();
    return it == m_objects.end() ? nullptr : &it->second;
}

BridgeValue DesktopBridge::NewObject(int cls, const std::vector<BridgeValue>&)
{
    if (cls < 1 || cls > int(m_classes.size()) || m_classes[cls - 1] != kIntent) return {};
    return BridgeValue::Handle(add({cls, {}, 0}));
}

BridgeValue DesktopBridge::GetStatic(int cls, const std::string& field)
{
    if (cls < 1 || cls > int(m_classes.size())) return {};
    const std::string& name = m_classes[cls - 1];
    // Answered before the string table because the result is an object. The "activity" key marks
    // it, and CallVoid looks for that key before starting anything.
    if (name == kPlayerClass && field == "currentActivity") return BridgeValue::Handle(add({cls, {{"activity", "1"}}, 0}));
    // at() finds the name because FindClass admits only names from Known() to m_classes.
    auto& fields = Known().at(name);
    auto it = fields.find(field);
    if (it == fields.end()) {
        Log::Warning("Platform bridge: " + name + " has no field " + field);
        return {};
    }
    return it->second;
}

BridgeValue DesktopBridge::Call(const BridgeValue& object, const std::string& method, const std::vector<BridgeValue>& args)
{
    Obj* o = find(object);
    if (!o) {
        Log::Warning("Platform bridge: " + method + " called on nothing");
        return {};
    }
    auto text = [&](size_t i) { return i < args.size() ? args[i].text : std::string(); };
    if (method == "setAction") o->values["action"] = text(0);
    else if (method == "setType") o->values["type"] = text(0);
    else if (method == "putExtra") o->values["extra:" + text(0)] = text(1);
    else Log::Warning("Platform bridge: no method " + method + " on the desktop");
    return object; // an intent's setters return the intent itself
}

BridgeValue DesktopBridge::CallStatic(int cls, const std::string& method, const std::vector<BridgeValue>& args)
{
    if (cls < 1 || cls > int(m_classes.size()) || m_classes[cls - 1] != kIntent || method != "createChooser" ||
        args.empty() || !find(args[0])) {
        Log::Warning("Platform bridge: no static method " + method + " on the desktop");
        return {};
    }
    // The chooser keeps the intent's handle, not a pointer or copy. With an intent at handle 1 and
    // its chooser at 2, inner is 1 and CallVoid looks it up again.
    Obj chooser{cls, {{"title", args.size() > 1 ? args[1].text : std::string()}}, args[0].object};
    return BridgeValue::Handle(add(std::move(chooser)));
}

void DesktopBridge::CallVoid(const BridgeValue& object, const std::string& method, const std::vector<BridgeValue>& args)
{
    Obj* activity = find(object);
    Obj* chooser = args.empty() ? nullptr : find(args[0]);
    // An intent passed without a chooser has inner 0, which finds nothing, so the start is refused
    // below.
    Obj* intent = chooser ? find(BridgeValue::Handle(chooser->inner)) : nullptr;
    if (!activity || !activity->values.count("activity") || method != "startActivity" || !intent) {
        Log::Warning("Platform bridge: " + method + " is not something the desktop can start");
        return;
    }
    // Reading a key that was not set gives an empty string, so an intent lacking its action or
    // type fails this test too.
    if (intent->values["action"] != "android.intent.action.SEND" || intent->values["type"] != "text/plain") {
        Log::Warning("Platform bridge: only plain-text shares start on the desktop");
        return;
    }
    // The texts are copied out before the erase below, which destroys the chooser they are read
    // from.
    ShareRequest r{chooser->values["title"], intent->values["extra:android.intent.extra.SUBJECT"],
                   intent->values["extra:android.intent.extra.TEXT"]};
    // The share is done with its objects; what the game holds of them reads as nothing.
    m_objects.erase(args[0].object);
    if (Handler()) Handler()(r);
    else Log::Info("Share \"" + r.title + "\" with no chooser on screen: " + r.subject + " " + r.text);
}

std::string UrlEncode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so bytes from 0x80 up give a table index of 8 to 15 instead of a negative one. The
    // two UTF-8 bytes C3 A9 become "%C3%A9", and a space becomes "%20".
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string MailtoUrl(const std::string& subject, const std::string& body)
{
    return "mailto:?subject=" + UrlEncode(subject) + "&body=" + UrlEncode(body);
}

std::string StoreLinkForThisSystem(const std::string& link)
{
#ifdef __ANDROID__
    return link;
#else
    constexpr std::string_view kMarket = "market://";
    if (link.compare(0, kMarket.size(), kMarket) != 0) return link;
    // Only the nine-character prefix is swapped; the rest, such as "details?id=x", is carried over
    // unchanged.
    return "https://play.google.com/store/apps/" + link.substr(kMarket.size());
#endif
}

} // namespace gh
