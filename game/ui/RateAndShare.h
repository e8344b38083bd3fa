// The rate and share buttons. Rate opens the game's page in the store app;
// share builds the platform's plain-text share (the recommendation as the
// subject, the store link as the text) through the platform bridge, one frame
// end after the press. On the desktop the bridge hands the share to this
// component's "Share Via" window: copy to the clipboard, or e-mail.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/platform/PlatformBridge.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace game {

class RateAndShare : public gh::Component {
public:
    std::string subject = "share.subject"; // a key of the language tables
    std::string playStoreLink = "https://play.google.com/store/apps/details?id=com.grimhold.game";
    gh::Ref<gh::CanvasGroup> shareWindow; // the desktop's "Share Via" chooser
    gh::Ref<gh::Text> shareTitle;

    // The store app's own page of the game.
    static constexpr const char* kRateLink = "market://details?id=com.grimhold.game";

    void OnEnable();
    void OnDisable();

    void RateUS();
    void ShareButton();
    gh::Routine ShareAndroidText();

    // The desktop chooser's buttons.
    void CopyShare();
    void MailShare();
    void CloseShare();

    // Whether a "Share Via" chooser is on screen (the menus leave Escape to it then).
    static bool ChooserOpen();
    // Closes the chooser on screen, if any (Escape, the pad's B); true when one was open.
    static bool CloseOpenChooser();
    const std::optional<gh::ShareRequest>& pendingShare() const { return m_share; }

    static void Fields(auto& f)
    {
        f("subject", &RateAndShare::subject);
        f("playStoreLink", &RateAndShare::playStoreLink);
        f("shareWindow", &RateAndShare::shareWindow);
        f("shareTitle", &RateAndShare::shareTitle);
    }
    static void Methods(auto& m)
    {
        m("RateUS", &RateAndShare::RateUS);
        m("ShareButton", &RateAndShare::ShareButton);
        m("CopyShare", &RateAndShare::CopyShare);
        m("MailShare", &RateAndShare::MailShare);
        m("CloseShare", &RateAndShare::CloseShare);
    }

private:
    void ShowChooser(const gh::ShareRequest& r);
    std::optional<gh::ShareRequest> m_share;
};

} // namespace game
