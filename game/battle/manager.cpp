/*
 * Referees the battle and runs its screens. start finds the panels and measures both castles;
 * update then measures them again each frame, decides victory or defeat and starts the matching
 * sequence once. The sequences fade, wait, exchange panels and ask for ads, while the button
 * handlers change the time scale, set flags or load another scene. Much of the control passes
 * through flags: surrender, for example, only sets gameOver, and the next update starts the defeat
 * sequence. Time scale 0 stops waits in game time, so sequences that may run in a stopped battle
 * choose real time.
 */
#include "game/battle/manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/ui/widgets.h"
#include "game/battle/battle_report.h"
#include "game/battle/castle.h"
#include "game/levels/fader.h"
#include "game/levels/level_manager.h"
#include "game/levels/level_stars.h"
#include "game/levels/preferences.h"
#include "game/levels/scene_names.h"
#include "game/levels/settings.h"
#include "game/services/max_mediation.h"

namespace cs {

namespace {
constexpr double kFadeSeconds = 2.0;
constexpr double kPauseFadeSeconds = 1.0;
constexpr double kAdsAfterSeconds = 1.0;
constexpr double kResumeFadeSeconds = 2.0;

// Gives null both for a missing object and for a missing component, so callers need a single test.
template <class T>
T* on(const ObjectRef& r) {
    SceneObject* o = r.get();
    return o ? o->get_component<T>() : nullptr;
}

void set_shown(const ObjectRef& r, bool shown) {
    if (SceneObject* o = r.get()) o->set_active(shown);
}

void set_label_of(const ObjectRef& button, const std::string& text) {
    if (SceneObject* o = button.get())
        if (auto* label = o->get_component_in_children<UiLabel>()) label->text = text;
}

// The level set-up offers rewarded gold when an ad is ready (the result and pause screens).
void check_rewarded() {
    if (LevelManager* lm = LevelManager::Instance.get()) lm->checkforRewardedVideo();
}

// a + b, held at the int range (a damaged save may hold any number).
int saturating_add(int a, int b) {
    // The sum is formed in the wider type, so it is exact before it is clamped; adding 2 to the
    // largest int gives the largest int.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Drops fractions and pads the seconds: 125.9 becomes "2:05". A negative time reads "0:00".
std::string clock(float seconds) {
    int s = static_cast<int>(std::max(0.0f, seconds));
    return fmt::format("{}:{:02}", s / 60, s % 60);
}
}  // namespace

ObjectRef Manager::lookup(const std::string& name) {
    ObjectRef r = world().find(name);
    if (!r) Log::errorf("Manager: no scene object \"{}\"", name);
    return r;
}

// The cs:: prefix is needed: inside the class the plain name finds this member and hides the free
// function.
float Manager::castle_strength(const std::string& tag) const { return cs::castle_strength(world(), tag); }

// A goal counts only from 1 upwards, so zero or a negative number leaves it out. With neither goal
// set the text is empty, even if destroyCastle is on.
std::string Manager::mission_text() const {
    if (killEnemies >= 1 && timeSeconds >= 1)
        return fmt::format("- Kill {} enemies. \n- Battle at least {} seconds.", killEnemies, timeSeconds);
    if (killEnemies >= 1) return fmt::format("Kill {} enemies.", killEnemies);
    if (timeSeconds >= 1) return fmt::format("Battle at least {} seconds.", timeSeconds);
    return {};
}

// Destroying the castle wins at once when destroyCastle is set, whatever the other goals.
// Otherwise every goal that is set must be met: with 10 kills and 60 seconds, the tenth kill at 45
// s does not win yet, and the time must pass 60, not just reach it. It reads enemyCastleStrength,
// so update refreshes that first.
bool Manager::mission_met() const {
    const float t = static_cast<float>(timeSeconds);
    if (enemyCastleStrength <= 0 && destroyCastle) return true;
    if (killEnemies >= 1 && enemiesKilled >= killEnemies && timeSeconds >= 1 && time > t) return true;
    if (timeSeconds >= 1 && killEnemies <= 0 && time > t) return true;
    if (killEnemies >= 1 && timeSeconds <= 0 && enemiesKilled >= killEnemies) return true;
    return false;
}

void Manager::start() {
    world().set_time_scale(1);
    characterButtons = lookup("Character panel");
    showHideUnitsButton = lookup("Show/hide units");
    showHideMinimapButton = lookup("Show/hide minimap");
    playerCastleStrengthText = lookup("Player castle strength text");
    enemyCastleStrengthText = lookup("Enemy castle strength text");
    playerCastleStrengthBar = lookup("Player castle strength bar");
    enemyCastleStrengthBar = lookup("Enemy castle strength bar");
    GameOverMenu = lookup("Game over panel");
    VictoryMenu = lookup("Victory panel");
    GamePanel = lookup("Game panel");
    PausePanel = lookup("Pause panel");
    // The mission in words, found while its panel is still shown.
    if (auto* text = on<UiLabel>(world().find("Mission text"))) text->text = mission_text();
    // Hidden only after all the lookups above, so that the parts inside the panels are searched
    // for while still shown.
    for (const ObjectRef* p : {&GameOverMenu, &VictoryMenu, &GamePanel, &PausePanel}) set_shown(*p, false);

    enemiesKilled = 0;
    gameOver = false;
    victory = false;
    // These starting strengths are the full mark for the bars and, for the player's side, for the
    // stars, so the castles must be in the scene by now.
    playerCastleStrengthStart = castle_strength("Player Castle");
    enemyCastleStrengthStart = castle_strength("Enemy Castle");
    time = 0;
    world().set_time_scale(1);
    fading = true;
}

void Manager::update() {
    // Measured before anything else, as the bars, the defeat test, mission_met and the stars below
    // all use these values.
    playerCastleStrength = castle_strength("Player Castle");
    enemyCastleStrength = castle_strength("Enemy Castle");
    if (auto* t = on<UiLabel>(playerCastleStrengthText)) t->text = strength_text(playerCastleStrength);
    if (auto* t = on<UiLabel>(enemyCastleStrengthText)) t->text = strength_text(enemyCastleStrength);
    // A side that had no castle at the start shows an empty bar.
    if (auto* b = on<UiImage>(enemyCastleStrengthBar))
        b->set_fill_amount(enemyCastleStrengthStart > 0 ? enemyCastleStrength / enemyCastleStrengthStart : 0);
    if (auto* b = on<UiImage>(playerCastleStrengthBar))
        b->set_fill_amount(playerCastleStrengthStart > 0 ? playerCastleStrength / playerCastleStrengthStart : 0);
    time += delta_time();

    if (playerCastleStrength <= 0) gameOver = true;
    if (mission_met()) victory = true;

    // gameOver stays true while the panel appears only after the fade, so Defeatedcall is what
    // prevents a new sequence in every frame between.
    if (gameOver && !panel_shown(GameOverMenu) && !Defeatedcall) {
        Defeatedcall = true;
        // Only the first decision sets the time: a battle won at 80 s and lost at 95 s keeps 80
        // for the result panel and the summary.
        if (decidedAt < 0) decidedAt = time;
        start_routine(WaitGameOver());
    }
    if (victory && !panel_shown(VictoryMenu) && !VictoryCall) {
        VictoryCall = true;
        if (decidedAt < 0) decidedAt = time;
        // Stars are judged by the castle as it stands at the moment of victory and recorded before
        // the sequence starts, so damage taken during the fade does not lower them.
        starsEarned = stars_for_strength(playerCastleStrength, playerCastleStrengthStart);
        record_stars(current_level(), starsEarned);
        start_routine(Victory());
    }

    if (fading && alpha > 0) {
        // fadespeed is a rate per second: from an alpha of 1, a speed of 0.5 needs two seconds.
        alpha -= delta_time() * fadespeed;
    } else if (alpha <= 0) {
        fading = false;
        set_shown(GamePanel, true);
    }

    set_shown(Minimap, showMinimap && !panel_shown(GameOverMenu) && !panel_shown(VictoryMenu));
}

// A missing panel counts as not shown. The object's own switch is tested, not whether its parents
// are shown.
bool Manager::panel_shown(const ObjectRef& panel) const {
    const SceneObject* o = panel.get();
    return o && o->active_self();
}

void Manager::on_gui() {
    if (!showMinimap || panel_shown(GameOverMenu) || panel_shown(VictoryMenu)) return;
    const Vec2 s = world().screen_size();
    // The shares add up to 1 on each axis (0.795 + 0.205 and 0.69 + 0.31), so the box ends flush
    // with the screen's edges at any size. At 1920 by 1080 it starts at 1526.4, 745.2 and measures
    // 393.6 by 334.8.
    world().service<Gui>().box({0.795f * s.x, 0.69f * s.y, 0.205f * s.x, 0.31f * s.y}, "", minimap);
}

// ---- sequences ----

void Manager::fade_in() {
    if (auto* f = on<Fader>(MyFader)) f->FadeIn();
}

void Manager::fade_out() {
    if (auto* f = on<Fader>(MyFader)) f->FadeOut();
}

// Without a mediation object in the world nothing is asked for and the sequences simply end.
void Manager::ask_for_ads() {
    if (MaxMediation* ads = MaxMediation::Instance(world())) {
        ads->ShowInterstitial();
        ads->ShowRectangleBanner();
    }
}

// Relies on update having set starsEarned, which show_result turns into a picture. The next level
// is unlocked only after the fade's wait, so leaving the scene earlier skips it.
Routine Manager::Victory() {
    fade_in();
    check_rewarded();
    co_await wait(kFadeSeconds);
    fade_out();
    set_shown(GamePanel, false);
    set_shown(VictoryMenu, true);
    unlock_next_level();
    show_result(true);
    co_await wait(kAdsAfterSeconds);
    ask_for_ads();
}

// Reads surrendered, which surrender sets together with gameOver, before update starts this
// routine. A wait in game time would never finish at time scale 0.
Routine Manager::WaitGameOver() {
    fade_in();
    check_rewarded();
    // After a surrender the game stands still: the sequence then counts real time.
    co_await (surrendered ? wait_real(kFadeSeconds) : wait(kFadeSeconds));
    fade_out();
    set_shown(GamePanel, false);
    set_shown(GameOverMenu, true);
    show_result(false);
    co_await (surrendered ? wait_real(kAdsAfterSeconds) : wait(kAdsAfterSeconds));
    ask_for_ads();
}

Routine Manager::WaitPause() {
    fade_in();
    check_rewarded();
    // A stopped battle counts the panel's waits in real time.
    co_await (pauseStopped ? wait_real(kPauseFadeSeconds) : wait(kPauseFadeSeconds));
    fade_out();
    set_shown(PausePanel, true);
    co_await (pauseStopped ? wait_real(kAdsAfterSeconds) : wait(kAdsAfterSeconds));
    ask_for_ads();
}

// Counts game time, so Resume has to restore the time scale before starting it; otherwise the
// pause panel would stay up.
Routine Manager::WaitResume() {
    fade_in();
    co_await wait(kResumeFadeSeconds);
    fade_out();
    set_shown(PausePanel, false);
}

void Manager::unlock_next_level() {
    Preferences& prefs = Preferences::Instance();
    // A win never locks levels again: a replayed early level keeps what is unlocked.
    const int unlock = std::max(prefs.LevelUnlock(), saturating_add(prefs.Level(), 2));
    // Level counts from 0: winning at 3 gives 5, the number the next level is shown under. If 8
    // was already reached, 8 stays.
    prefs.LevelUnlock(unlock);
}

// The level manager's own number comes first; the saved one serves when no level manager exists.
int Manager::current_level() const {
    const LevelManager* lm = LevelManager::Instance.get();
    return lm ? lm->CurLevel : Preferences::Instance().Level();
}

void Manager::show_result(bool won) {
    SceneObject* panel = (won ? VictoryMenu : GameOverMenu).get();
    if (!panel) return;
    // May be null, and then the next level button stays shown. With 10 levels, index 8 still
    // offers a next one (9 < 10) and index 9 does not.
    const LevelManager* lm = LevelManager::Instance.get();
    const int level = current_level();
    if (won)
        if (SceneObject* stars = panel->child("Stars"))
            if (auto* image = stars->get_component<UiImage>()) image->sprite = stars_sprite(starsEarned);
    // Stays 0 when the world holds no battle report.
    int lost = 0;
    if (const BattleReport* report = world().find_first<BattleReport>()) lost = report->knightsLost;
    // Shows the time of the decision, so the seconds spent fading are not counted. The level is
    // widened before 1 is added, so even the largest int cannot overflow.
    if (SceneObject* details = panel->child("Details"))
        if (auto* label = details->get_component<UiLabel>())
            label->text = fmt::format("Level {}\nEnemies killed: {}\nTime: {}\nUnits lost: {}", static_cast<long long>(level) + 1, enemiesKilled,
                                      clock(decidedAt >= 0 ? decidedAt : time), lost);
    // After the last level there is no next one: replay and home remain.
    if (won)
        if (SceneObject* next = panel->child("Next level button"))
            next->set_active(!lm || static_cast<long long>(level) + 1 < lm->level_count());
}

// ---- buttons ----

void Manager::Pause() {
    // The test of pauseStopped protects the saved speed: a second press while stopped would store
    // 0, and Resume would then leave the battle standing still.
    if (!pauseStopped && Settings::load().pauseStopsBattle) {
        pauseStopped = true;
        speedBeforePause = world().time_scale();
        world().set_time_scale(0);
    }
    start_routine(WaitPause());
}

void Manager::Resume() {
    if (MaxMediation* ads = MaxMediation::Instance(world())) ads->HideRectBanner();
    // A stopped battle returns to its earlier scale, such as 2 for double speed. A pause that did
    // not stop it gets 1, from which GameSpeed takes up the fast scale again if it is on.
    world().set_time_scale(pauseStopped ? speedBeforePause : 1);
    pauseStopped = false;
    start_routine(WaitResume());
}

// Starts no sequence itself. The next update sees gameOver, and WaitGameOver uses surrendered to
// choose real time.
void Manager::surrender() {
    world().set_time_scale(0);
    surrendered = true;
    gameOver = true;
}

void Manager::showHideUnits() {
    SceneObject* panel = characterButtons.get();
    if (!panel) return;
    panel->set_active(!panel->active_self());
    // Read after the switch, so the label offers the opposite action: "-" while the panel is
    // shown, "+" while it is hidden.
    set_label_of(showHideUnitsButton, panel->active_self() ? "-" : "+");
}

// Only the flag changes here; update and on_gui act on it in their next call.
void Manager::showHideMinimap() {
    showMinimap = !showMinimap;
    set_label_of(showHideMinimapButton, showMinimap ? "-" : "+");
}

void Manager::NextLevel() {
    Preferences& prefs = Preferences::Instance();
    // The new number is stored before the loading scene is requested. Replay requests the same
    // scene without touching it, which brings the same level back.
    prefs.Level(saturating_add(prefs.Level(), 1));
    world().load_scene(kLoadingScene);
}

void Manager::Replay() { world().load_scene(kLoadingScene); }

void Manager::Home() {
    // The result and pause sequences may have put up the rectangle banner, so it is taken down
    // before leaving for the menu.
    if (MaxMediation* ads = MaxMediation::Instance(world())) ads->HideRectBanner();
    world().load_scene(kMainMenuScene);
}

void Manager::endGame() { world().service<Application>().quit(); }

void Manager::startGame() {
    world().set_time_scale(1);
    fading = true;
}

// Measures the castles afresh instead of using the values from the last update. The time is that
// of the decision, or the running time while the battle is open.
void Manager::summarize(std::vector<std::string>& lines) const {
    const char* state = victory && gameOver ? "won, then lost" : victory ? "won" : gameOver ? "lost" : "undecided";
    // The castles as they stand now, as the battle report's lines give them.
    lines.push_back(fmt::format("battle: {} after {:.1f} s, {} enemies killed, castles {} : {}", state,
                                decidedAt >= 0 ? decidedAt : time, enemiesKilled,
                                strength_text(castle_strength("Player Castle")), strength_text(castle_strength("Enemy Castle"))));
}

}  // namespace cs
