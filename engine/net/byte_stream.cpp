/*
 * Turns numbers and short texts into bytes, lowest byte first whatever the machine's own order,
 * and reads them back in the same layout. Multi-byte reads check their whole length through take()
 * before touching the data, so a short buffer yields zero and never a half-read value.
 */
#include "engine/net/byte_stream.h"

#include <cmath>
#include <cstring>

namespace cs {

void ByteWriter::u16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

void ByteWriter::text(const std::string& s) {
    // The length travels in one byte, so a 300-byte text is cut to its first 255 bytes.
    size_t n = s.size() > 255 ? 255 : s.size();
    u8(static_cast<uint8_t>(n));
    bytes_.insert(bytes_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

bool ByteReader::take(size_t n) {
    // at_ never passes size_, so the subtraction cannot wrap, whereas at_ + n could.
    if (!ok_ || size_ - at_ < n) {
        ok_ = false;
        return false;
    }
    return true;
}

uint8_t ByteReader::u8() {
    if (!take(1)) return 0;
    return data_[at_++];
}

uint16_t ByteReader::u16() {
    if (!take(2)) return 0;
    uint16_t v = static_cast<uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return v;
}

uint32_t ByteReader::u32() {
    if (!take(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[at_ + static_cast<size_t>(i)]) << (8 * i);
    at_ += 4;
    return v;
}

float ByteReader::f32() {
    uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) {
        ok_ = false;
        return 0;
    }
    return v;
}

std::string ByteReader::text() {
    size_t n = u8();
    // A length that could not be read comes back as 0; take(0) still fails then, because ok_ is
    // already false.
    if (!take(n)) return {};
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
}

}  // namespace cs
