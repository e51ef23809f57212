// Any bytes as the promoted games' list: read as XML, the count and game elements selected,
// and every number and text read as the panel reads them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/xml_document.h"
#include "game/services/promo_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)cs::parse_int16(text.substr(0, 32));
    cs::XmlDocument doc;
    std::string error;
    if (!doc.parse(text, error)) return 0;
    for (const cs::XmlNode& n : doc.select(cs::kPromoCountPath, error)) (void)cs::promo_number(n);
    for (const cs::XmlNode& n : doc.select(cs::kPromoGamePath, error)) {
        (void)cs::promo_number(n);
        (void)cs::promo_text(n, "thumbURL");
        (void)cs::promo_text(n, "Link");
    }
    return 0;
}
