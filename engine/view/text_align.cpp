/*
 * Turns an alignment into its data word and back, with text_align_name as the one table for both
 * directions.
 */
#include "engine/view/text_align.h"

namespace cs {

const char* text_align_name(TextAlign align) {
    switch (align) {
        case TextAlign::left: return "left";
        case TextAlign::center: return "center";
        case TextAlign::right: return "right";
    }
    return "center";
}

void FieldTraits<TextAlign>::read(const Data& j, TextAlign& v, LoadContext&) {
    // Only an exact match assigns v, so refused data leaves it as it was before the throw.
    if (j.is_text())
        for (TextAlign a : {TextAlign::left, TextAlign::center, TextAlign::right})
            if (j.as_text() == text_align_name(a)) {
                v = a;
                return;
            }
    throw FieldError("expected \"left\", \"center\" or \"right\", got " +
                     (j.is_text() ? "\"" + j.as_text() + "\"" : data_kind(j)));
}

}  // namespace cs
