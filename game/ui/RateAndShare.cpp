// Rating the game and sharing it.
#include "RateAndShare.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Strings.h"

namespace game {

namespace {
// One slot shared by the whole process: ShowChooser stores the component that last took a share,
// and the static ChooserOpen and CloseOpenChooser read it. Closing does not empty it, so a filled
// slot alone does not mean that a chooser is open; m_share decides that.
gh::Ref<RateAndShare>& Showing()
{
    static gh::Ref<RateAndShare> r;
    return r;
}
} // namespace

void RateAndShare::OnEnable()
{
    gh::Ref<RateAndShare> self = this;
    // The handler outlives this call, so it holds a Ref and tests it on each request instead of
    // using a bare this.
    gh::DesktopBridge::SetShareHandler([self](const gh::ShareRequest& r) {
        if (RateAndShare* s = self.get()) s->ShowChooser(r);
    });
    // OnDisable drops the pending share but leaves the window as it was, so a window left on is
    // switched off here.
    if (shareWindow && !m_share) shareWindow->gameObject().SetActive(false);
}

void RateAndShare::OnDisable()
{
    gh::DesktopBridge::SetShareHandler(nullptr);
    m_share.reset();
}

void RateAndShare::RateUS() { gh::Application::OpenURL(gh::StoreLinkForThisSystem(kRateLink)); }

void RateAndShare::ShareButton() { StartRoutine(ShareAndroidText()); }

gh::Routine RateAndShare::ShareAndroidText()
{
    co_await gh::EndOfFrame{};
    gh::PlatformBridge& b = gh::PlatformBridge::Current();
    int intentClass = b.FindClass("android.content.Intent");
    int playerClass = b.FindClass(gh::kPlayerClass);
    gh::BridgeValue intent = b.NewObject(intentClass, {});
    b.Call(intent, "setAction", {b.GetStatic(intentClass, "ACTION_SEND")});
    b.Call(intent, "putExtra", {b.GetStatic(intentClass, "EXTRA_SUBJECT"), gh::Strings::Get(subject)});
    b.Call(intent, "putExtra", {b.GetStatic(intentClass, "EXTRA_TEXT"), playStoreLink});
    b.Call(intent, "setType", {"text/plain"});
    gh::BridgeValue activity = b.GetStatic(playerClass, "currentActivity");
    gh::BridgeValue chooser = b.CallStatic(intentClass, "createChooser", {intent, gh::Strings::Get("menu.share_via")});
    b.CallVoid(activity, "startActivity", {chooser});
}

void RateAndShare::ShowChooser(const gh::ShareRequest& r)
{
    // Keeps its own copy, because CopyShare and MailShare read it on a later press. A second
    // request replaces the first.
    m_share = r;
    Showing() = this;
    if (shareTitle) shareTitle->text = r.title; // already in the player's language
    if (shareWindow) shareWindow->gameObject().SetActive(true);
    gh::Log::Info("Share chooser \"" + r.title + "\" opened");
}

bool RateAndShare::ChooserOpen()
{
    RateAndShare* s = Showing().get();
    return s && s->m_share.has_value();
}

void RateAndShare::CopyShare()
{
    if (!m_share) return;
    // Subject "A" and text "B" give two lines, A above B. CloseShare empties m_share, so it has to
    // come after this read.
    gh::Platform::SetClipboardText(m_share->subject + "\n" + m_share->text);
    gh::Log::Info("Share copied to the clipboard");
    CloseShare();
}

void RateAndShare::MailShare()
{
    if (!m_share) return;
    // Subject and text travel URL-encoded in one link; the system's mail client opens it.
    gh::Application::OpenURL(gh::MailtoUrl(m_share->subject, m_share->text));
    CloseShare();
}

void RateAndShare::CloseShare()
{
    m_share.reset();
    if (shareWindow) shareWindow->gameObject().SetActive(false);
}

bool RateAndShare::CloseOpenChooser()
{
    if (!ChooserOpen()) return false;
    // ChooserOpen has just found a component with a share in the slot, so the pointer needs no
    // second test.
    Showing()->CloseShare();
    return true;
}

} // namespace game
