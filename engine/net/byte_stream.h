#pragma once
// Little-endian writing and bounds-checked reading of message bytes. A reader that runs past
// the end, or meets a value that is not a finite number where one is expected, turns bad and
// stays bad: every later read returns zero, so a decoder checks ok() once at the end.

#include <cstdint>
#include <string>
#include <vector>

namespace cs {

class ByteWriter {
public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v);
    // A length (u8) and at most 255 bytes of text.
    void text(const std::string& s);
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    // A finite float; NaN or infinity turns the reader bad.
    float f32();
    std::string text();

    bool ok() const { return ok_; }
    size_t remaining() const { return ok_ ? size_ - at_ : 0; }
    // Everything read and nothing left over.
    bool done() const { return ok_ && at_ == size_; }
    void fail() { ok_ = false; }

private:
    bool take(size_t n);
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace cs
