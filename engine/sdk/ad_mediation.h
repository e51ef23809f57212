#pragma once
// The ad-mediation interface the game's ad service talks to: initialisation with an account
// key, banner and rectangle views shown and hidden by unit, and full-screen ads (interstitial,
// rewarded, app-open) loaded, tested and shown by unit, each with its notifications. Every
// notification arrives on the main thread, from the frame loop.

#include <string>

#include "engine/core/field_traits.h"
#include "engine/core/world.h"
#include "engine/core/notice.h"

namespace cs {

enum class AdFormat { banner, rectangle, interstitial, rewarded, app_open };
constexpr int kAdFormatCount = 5;
// "banner", "rectangle", "interstitial", "rewarded", "app_open".
const char* ad_format_name(AdFormat format);

// Where a banner or rectangle view sits: three rows times three columns.
enum class ScreenAnchor {
    top_left, top_center, top_right,
    center_left, center, center_right,
    bottom_left, bottom_center, bottom_right,
};
const char* screen_anchor_name(ScreenAnchor anchor);

// Where a banner or rectangle view of `format` at `anchor` sits on a screen of `screen` pixels
// (origin at the bottom left): its real size (320 x 50 and 300 x 250), shrunk on screens whose
// short side is under 720 pixels so that the view keeps the share of the screen it has there.
Rect ad_view_rect(AdFormat format, ScreenAnchor anchor, Vec2 screen);

// What the network says about an ad: its unit, format, serving network and revenue (USD).
struct AdInfo {
    std::string unit;
    AdFormat format = AdFormat::banner;
    std::string network;
    double revenue = 0;
};

struct AdError {
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// Notifications of one ad format. Banner and rectangle views raise only `revenue_paid`.
struct AdFormatNotices {
    Notice<const std::string&, const AdInfo&> loaded;
    Notice<const std::string&, const AdError&> load_failed;
    Notice<const std::string&, const AdInfo&> displayed;
    Notice<const std::string&, const AdError&, const AdInfo&> display_failed;
    Notice<const std::string&, const AdInfo&> hidden;
    Notice<const std::string&, const AdInfo&> revenue_paid;
    Notice<const std::string&, const AdReward&, const AdInfo&> reward_received;  // rewarded only
};

// A world service: installed with World::set_service<AdMediation>.
class AdMediation : public Service {
public:

    // Raised once for every initialise() when the network is ready.
    Notice<> initialised;
    AdFormatNotices& notices(AdFormat format) { return notices_[static_cast<int>(format)]; }

    virtual void set_key(const std::string& key) = 0;
    virtual void initialise() = 0;
    virtual bool is_initialised() const = 0;

    // Banner and rectangle views: made once, then shown and hidden.
    virtual void create_banner(const std::string& unit, ScreenAnchor anchor) = 0;
    virtual void show_banner(const std::string& unit) = 0;
    virtual void hide_banner(const std::string& unit) = 0;
    virtual void create_rectangle(const std::string& unit, ScreenAnchor anchor) = 0;
    virtual void show_rectangle(const std::string& unit) = 0;
    virtual void hide_rectangle(const std::string& unit) = 0;

    // Full-screen formats: at most one loaded ad per unit.
    virtual void load(AdFormat format, const std::string& unit) = 0;
    virtual bool is_ready(AdFormat format, const std::string& unit) const = 0;
    virtual void show(AdFormat format, const std::string& unit, const std::string& placement = {},
                      const std::string& custom_data = {}) = 0;

private:
    AdFormatNotices notices_[kAdFormatCount];
};

// The world's ad network: the one set with World::set_service<AdMediation>, else a local one.
AdMediation& ad_mediation(World& world);

// Anchors are written by name in scene data: "bottom_center".
template <>
struct FieldTraits<ScreenAnchor> {
    static void read(const Data& j, ScreenAnchor& v, LoadContext&);
    static Data write(ScreenAnchor v) { return screen_anchor_name(v); }
    static void remap(ScreenAnchor&, const RemapTable&) {}
};

}  // namespace cs
