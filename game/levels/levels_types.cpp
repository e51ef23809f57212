/*
 * Describes the level and menu behaviours to the global type registry, so that they can be created
 * and reached by name. Each chain ties a quoted name to a member pointer: fields are added as
 * settings, options or run-time state, and callable methods as ops. The compiler checks the
 * pointers but not the strings, so renaming a member leaves its quoted name as it was. The shared
 * LevelManager pointer is registered at the end, since it belongs to the class and not to an
 * object.
 */
#include "game/levels/input_wording.h"
#include "game/levels/sound_control.h"
#include "game/levels/levels_types.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/levels/fader.h"
#include "game/levels/level_manager.h"
#include "game/levels/level_selection.h"
#include "game/levels/loading.h"
#include "game/levels/frame_rate_label.h"
#include "game/levels/main_menu.h"
#include "game/levels/settings_screen.h"
#include "game/levels/side_colours.h"
#include "game/levels/preferences.h"
#include "game/levels/splash_screen.h"

namespace cs {

void register_levels_types() {
    auto& r = TypeRegistry::global();
    // Adds the three saved-progress values as static properties. Resetting any of them drops the
    // shared Preferences object, and its next use reads the store again.
    register_preferences_types();

    // The level set-up starts before the army command and the battle manager.
    r.add<LevelManager>("LevelManager")
        .start_order(-10)
        .setting("specifications", &LevelManager::specifications)
        .setting("PlayerCastle", &LevelManager::PlayerCastle)
        .setting("EnemyCastle", &LevelManager::EnemyCastle)
        .setting("Leveltext", &LevelManager::Leveltext)
        .setting("MissionTitle", &LevelManager::MissionTitle)
        .setting("PinchImg", &LevelManager::PinchImg)
        .setting("CameraArrowImg", &LevelManager::CameraArrowImg)
        .setting("DeployToggleImg", &LevelManager::DeployToggleImg)
        .setting("CharacterSliderImg", &LevelManager::CharacterSliderImg)
        .setting("TapGroundImg", &LevelManager::TapGroundImg)
        .setting("BombImgTut", &LevelManager::BombImgTut)
        .setting("HealthImgTut", &LevelManager::HealthImgTut)
        .setting("CoinsImgTut", &LevelManager::CoinsImgTut)
        .setting("MapImgTut", &LevelManager::MapImgTut)
        .setting("RewardedVideoBtn", &LevelManager::RewardedVideoBtn)
        .setting("CoinsAddNotificationImg", &LevelManager::CoinsAddNotificationImg)
        .setting("EnemyManager", &LevelManager::EnemyManager)
        .state("CurLevel", &LevelManager::CurLevel)
        .state("tutorialRunning", &LevelManager::tutorialRunning)
        .op("checkforRewardedVideo", &LevelManager::checkforRewardedVideo)
        .op("PlayRewardedVideo", &LevelManager::PlayRewardedVideo)
        .op("Rewarded", &LevelManager::Rewarded)
        .op("ShowNotification", &LevelManager::ShowNotification)
        .op("HideNotification", &LevelManager::HideNotification)
        .op("addGold", &LevelManager::addGold)
        .op("checkLevelEnemyCastle", &LevelManager::checkLevelEnemyCastle)
        .op("EnemyCastleObjectInstantiate", &LevelManager::EnemyCastleObjectInstantiate);

    // Registered by name alone, with no fields or ops exposed.
    r.add<SplashScreen>("SplashScreen");
    // MainMenu::Play() passes the string "LoadLevel" to invoke for its delayed scene change, so
    // that call and the op name here must stay the same. LevelManager has the same tie through
    // "HideNotification".
    r.add<MainMenu>("MainMenu")
        .setting("Myfader", &MainMenu::Myfader)
        .setting("privacyPolicyURL", &MainMenu::privacyPolicyURL)
        .op("Play", &MainMenu::Play)
        .op("LoadLevel", &MainMenu::LoadLevel)
        .op("RateUs", &MainMenu::RateUs)
        .op("MoreFun", &MainMenu::MoreFun)
        .op("PrivacyPolicy", &MainMenu::PrivacyPolicy);
    // The format's "{fps}" part is what the label replaces with the measured rate; the class
    // supplies "{fps} FPS" as its default.
    r.add<FrameRateLabel>("FrameRateLabel").option("format", &FrameRateLabel::format);
    // Both wordings start out empty in the class, so a wording left unset gives an empty label
    // while that way of pointing is in use.
    r.add<InputWording>("InputWording")
        .option("touchText", &InputWording::touchText)
        .option("mouseText", &InputWording::mouseText);

    // wasMuted is added as state, like CurLevel above, which keeps it apart from the fields that
    // configure the control.
    r.add<SoundControl>("SoundControl")
        .option("button", &SoundControl::button)
        .option("notice", &SoundControl::notice)
        .option("onSprite", &SoundControl::onSprite)
        .option("offSprite", &SoundControl::offSprite)
        .option("onText", &SoundControl::onText)
        .option("offText", &SoundControl::offText)
        .option("seconds", &SoundControl::seconds)
        .state("wasMuted", &SoundControl::wasMuted)
        .op("toggleSound", &SoundControl::toggleSound);

    // Volume changes come as separate up and down ops, while the four on/off choices have one
    // toggle each.
    r.add<SettingsScreen>("SettingsScreen")
        .option("panel", &SettingsScreen::panel)
        .setting("volumeStep", &SettingsScreen::volumeStep)
        .option("onText", &SettingsScreen::onText)
        .option("offText", &SettingsScreen::offText)
        .op("Open", &SettingsScreen::Open)
        .op("Close", &SettingsScreen::Close)
        .op("MusicUp", &SettingsScreen::MusicUp)
        .op("MusicDown", &SettingsScreen::MusicDown)
        .op("EffectsUp", &SettingsScreen::EffectsUp)
        .op("EffectsDown", &SettingsScreen::EffectsDown)
        .op("ToggleDoubleSpeed", &SettingsScreen::ToggleDoubleSpeed)
        .op("ToggleShowFps", &SettingsScreen::ToggleShowFps)
        .op("ToggleColourBlind", &SettingsScreen::ToggleColourBlind)
        .op("TogglePauseStopsBattle", &SettingsScreen::TogglePauseStopsBattle);
    r.add<SideColours>("SideColours").setting("swaps", &SideColours::swaps).state("colourBlind", &SideColours::colourBlind);
    r.add<SideColoured>("SideColoured");
    // The order of "levels" and "details" carries meaning: entry 0 of each belongs to level 1.
    // SelectLevel takes the 1-based number and saves it less one, so SelectLevel(3) stores 2.
    // "LoadGame" is also the string that Play() passes to invoke.
    r.add<LevelSelection>("LevelSelection")
        .setting("levels", &LevelSelection::levels)
        .setting("DescriptionText", &LevelSelection::DescriptionText)
        .setting("MyFader", &LevelSelection::MyFader)
        .setting("details", &LevelSelection::details)
        .op("SelectLevel", &LevelSelection::SelectLevel)
        .op("Play", &LevelSelection::Play)
        .op("LoadGame", &LevelSelection::LoadGame)
        .op("Back", &LevelSelection::Back);
    // Its LoadLevel is a coroutine and is not registered as an op, as with the tutorial coroutines
    // of LevelManager.
    r.add<Loading>("Loading").state("elapsed", &Loading::elapsed);
    r.add<Fader>("Fader").state("alpha", &Fader::alpha).op("FadeIn", &Fader::FadeIn).op("FadeOut", &Fader::FadeOut);

    // The reader reports only whether an instance exists, not the object itself. The second
    // function empties the pointer when class-level state is reset, so a new run in the same
    // process does not begin with the old manager.
    r.add_static_reader("LevelManager.Instance", [] { return LevelManager::Instance.exists(); },
                        [] { LevelManager::Instance.reset(); });
    World::clear_with_its_world(LevelManager::Instance);  // goes with its world
}

}  // namespace cs
