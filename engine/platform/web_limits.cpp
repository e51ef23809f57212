// The download limits from a scene's settings: the same for every transport.
#include <fmt/format.h>

#include "engine/core/data.h"
#include "engine/core/log.h"
#include "engine/platform/web_download.h"

namespace cs {

// Applies the settings all or nothing: {"timeout": 20, "maxBytes": 0} changes neither limit,
// because 0 is refused.
void WebClient::scene_loaded() {
    const Data* web = world_.scene_settings().find("web");
    if (!web) return;
    const std::string where = fmt::format("scene \"{}\": settings.web", world_.scene_name());
    if (!web->is_object()) {
        Log::errorf("{}: expected an object", where);
        return;
    }
    // Starts from the present limits, so a key left out keeps its current value rather than
    // returning to the default.
    WebLimits l = limits_;
    for (const auto& [k, v] : web->members()) {
        // Time-outs may be fractions; the other keys need integers. A known key with an unfit
        // value falls to the same error as an unknown one, as 101 redirects would.
        bool ok = v.is_number() && v.as_double() > 0;
        if (ok && k == "connectTimeout") l.connect_timeout = v.as_double();
        else if (ok && k == "timeout") l.timeout = v.as_double();
        else if (ok && v.is_integer() && k == "maxBytes") l.max_bytes = v.as_int();
        else if (ok && v.is_integer() && k == "maxRedirects" && v.as_int() <= 100) l.max_redirects = static_cast<int>(v.as_int());
        else if (ok && v.is_integer() && k == "maxPicturePixels") l.max_picture_pixels = v.as_int();
        else {
            Log::errorf("{}.{}: expected a known key with a number above 0; the web limits are left as they were", where, k);
            return;
        }
    }
    limits_ = l;
}

}  // namespace cs
