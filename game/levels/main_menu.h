#pragma once
// The main menu: play (a fade, then the level selection), rate the game, more games, and the
// privacy policy page.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"

namespace cs {

class MainMenu : public Behaviour {
public:
    // ---- settings ----
    ObjectRef Myfader;             // carries this screen's Fader
    std::string privacyPolicyURL;  // the game's "Privacy.html" page

    void awake() override;
    void start() override;
    std::string validate() const override;

    void Play();
    void LoadLevel();
    void RateUs();
    void MoreFun();
    void PrivacyPolicy();
};

}  // namespace cs
