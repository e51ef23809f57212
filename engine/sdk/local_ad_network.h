#pragma once
// The ad network the game runs with here: ads load after a delay, show as a full-screen card
// over the game until closed (the card closes itself after its display time; a window draws it
// with its countdown, and the banner and rectangle views, over the interface),
// a rewarded card grants its reward when watched for the whole display time, and every
// impression pays a fixed revenue. Fill, failures and timings are settings, so runs and tests
// can make loads and displays fail. All its timings are real time: an ad's clock runs on
// while the game is paused.

#include <optional>
#include <string>
#include <vector>

#include "engine/sdk/ad_mediation.h"
#include "engine/view/draw_items.h"

namespace cs {

struct LocalAdSettings {
    float load_delay = 1;        // seconds from a load request to its result
    bool fill = true;            // false: every load fails with "no fill"
    bool display_fails = false;  // true: showing a ready ad fails and uses it up
    float display_time = 5;      // seconds a card is up before it counts as watched
    float revenue = 0.002f;      // paid per impression, in USD
    std::string network = "Local network";
    std::string reward_label = "reward";
    int reward_amount = 1;

    static void describe(RecordFields<LocalAdSettings>& f) {
        f.field("loadDelay", &LocalAdSettings::load_delay, false)
            .field("fill", &LocalAdSettings::fill, false)
            .field("displayFails", &LocalAdSettings::display_fails, false)
            .field("displayTime", &LocalAdSettings::display_time, false)
            .field("revenue", &LocalAdSettings::revenue, false)
            .field("network", &LocalAdSettings::network, false)
            .field("rewardLabel", &LocalAdSettings::reward_label, false)
            .field("rewardAmount", &LocalAdSettings::reward_amount, false);
    }
};

// Checks the "localAdNetwork" section of a scene's settings: known keys of the right types, the
// times and the revenue finite and not negative. A message for one line, or empty.
std::string check_local_ad_settings(const Data& scene_settings);

class LocalAdNetwork : public AdMediation, public ScreenOverlay {
public:
    // The full-screen card on show.
    struct Card {
        AdFormat format;
        std::string unit;
        double shown_at;  // real time
    };
    // A load request as received, for inspection.
    struct Request {
        AdFormat format;
        std::string unit;
        double at;  // real time
    };

    explicit LocalAdNetwork(World& world);

    // The settings; a scene's settings block may give them as "localAdNetwork": {...}.
    LocalAdSettings& settings() { return settings_; }

    void set_key(const std::string& key) override { key_ = key; }
    void initialise() override;
    bool is_initialised() const override { return initialised_; }

    void create_banner(const std::string& unit, ScreenAnchor anchor) override;
    void show_banner(const std::string& unit) override;
    void hide_banner(const std::string& unit) override;
    void create_rectangle(const std::string& unit, ScreenAnchor anchor) override;
    void show_rectangle(const std::string& unit) override;
    void hide_rectangle(const std::string& unit) override;

    void load(AdFormat format, const std::string& unit) override;
    bool is_ready(AdFormat format, const std::string& unit) const override;
    void show(AdFormat format, const std::string& unit, const std::string& placement = {},
              const std::string& custom_data = {}) override;

    // ---- the card and the views, as a renderer or a test sees them ----
    const std::optional<Card>& card() const { return card_; }
    // The card's close control.
    void close_card();
    bool view_shown(AdFormat format, const std::string& unit) const;
    // The banner and rectangle views on the screen now, with their anchors.
    struct ShownView {
        AdFormat format;
        std::string unit;
        ScreenAnchor anchor;
    };
    std::vector<ShownView> shown_views() const;
    // Seconds until the card on show closes itself (0 without a card).
    double card_seconds_left() const;
    bool view_created(AdFormat format, const std::string& unit) const;
    std::optional<ScreenAnchor> view_anchor(AdFormat format, const std::string& unit) const;
    const std::vector<Request>& requests() const { return requests_; }
    int request_count(AdFormat format, const std::string& unit) const;
    bool has_key() const { return !key_.empty(); }

    void begin_frame() override;
    void scene_loaded() override;
    void snapshot(Data& out) const override;
    // The banner and rectangle views, and the full-screen card over everything.
    void describe_overlay(Vec2 screen, float density, ScreenItems& out) const override;

private:
    enum class SlotState { empty, loading, loaded };
    struct Slot {
        AdFormat format;
        std::string unit;
        SlotState state = SlotState::empty;
    };
    struct View {
        AdFormat format;
        std::string unit;
        ScreenAnchor anchor;
        bool shown = false;
    };
    struct Pending {
        double due;
        uint64_t frame;  // results never arrive in the frame they were asked in
        std::function<void()> fire;
    };

    Slot& slot(AdFormat format, const std::string& unit);
    const Slot* find_slot(AdFormat format, const std::string& unit) const;
    View* find_view(AdFormat format, const std::string& unit);
    const View* find_view(AdFormat format, const std::string& unit) const;
    void create_view(AdFormat format, const std::string& unit, ScreenAnchor anchor);
    void set_view_shown(AdFormat format, const std::string& unit, bool shown);
    void later(double delay, std::function<void()> fire);
    AdInfo info(AdFormat format, const std::string& unit) const;
    double now() const;

    World& world_;
    LocalAdSettings settings_;
    std::string key_;  // account key: kept, never logged
    bool initialised_ = false;
    std::vector<Slot> slots_;
    std::vector<View> views_;
    std::vector<Pending> pending_;
    std::vector<Request> requests_;
    std::optional<Card> card_;
};

}  // namespace cs
