#pragma once
// How text sits in its box: the one alignment type of labels, GUI boxes and drawn text. In data
// it is "left", "center" or "right".

#include "engine/core/field_traits.h"

namespace cs {

enum class TextAlign { left, center, right };

const char* text_align_name(TextAlign align);

template <>
struct FieldTraits<TextAlign> {
    static void read(const Data& j, TextAlign& v, LoadContext&);
    static Data write(TextAlign v) { return text_align_name(v); }
    static void remap(TextAlign&, const RemapTable&) {}
};

}  // namespace cs
