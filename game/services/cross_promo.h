#pragma once
// The cross-promotion panel: at start-up it hides itself, downloads the list of promoted games
// from the address for this platform, moves the class-wide rotation on to the next game,
// downloads that game's thumbnail into its picture widget and shows itself. A tap opens the
// game's link and starts over with the next game; a game whose link points to this very
// application is skipped.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"
#include "engine/platform/xml_document.h"
#include "engine/ui/widgets.h"

namespace cs {

class CrossPromo : public Behaviour {
public:
    // ---- settings ----
    std::string XMLUrlAndroid;  // the list's address on Android
    std::string XMLUrlIOS;      // on iOS
    std::string XMLUrlWeb;      // on every other platform
    Ref<UiPicture> promoImage;  // receives the thumbnail

    // ---- run-time ----
    std::string thumbURL;  // thumbnail address of the current game
    std::string link;      // link of the current game
    int countAds = 3;      // number of games in the list

    // ---- class-level ----
    // Number (from 1) of the game shown last; kept across scene loads so each new panel shows
    // the next game.
    static double pickGame;

    // Reads the "count" elements: the last valid one sets countAds. False when one has no
    // 16-bit "id": the rest of the list is then not used.
    bool ProcessGamesCount(const std::vector<XmlNode>& nodes);
    // Moves the rotation on and acts on the game elements whose number is pickGame.
    void ProcessGames(const std::vector<XmlNode>& nodes);
    // Downloads thumbURL into promoImage and shows the panel.
    Routine setThumb();
    // The panel's tap: opens link, then starts over with the next game.
    void PromoGameLink();

    void start() override;
    std::string validate() const override;

private:
    // Hides the panel, downloads and reads the list.
    Routine list_routine();
    void set_shown(bool shown);

    // Self-linked games skipped in a row; a whole rotation of them stops the cycle.
    int self_skips_ = 0;
};

void register_cross_promo_types();

}  // namespace cs
