#include "engine/platform/picture_decoder.h"

#include <gtest/gtest.h>

#include "support/pictures.h"

namespace cs {
namespace {

using testing::jpeg_bytes;
using testing::png_bytes;
using testing::png_header_claiming;

TEST(PictureDecoder, DecodesPngAndJpegIntoRgbaTextures) {
    std::string error;
    auto png = decode_picture(png_bytes(5, 3, 200, 40, 10), 1000, error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width, 5);
    EXPECT_EQ(png->height, 3);
    // Four bytes a pixel, so 5 x 3 x 4 = 60; an ASSERT, because the lines below index into the
    // buffer.
    ASSERT_EQ(png->rgba.size(), 5u * 3 * 4);
    EXPECT_EQ(png->rgba[0], 200);
    EXPECT_EQ(png->rgba[1], 40);
    EXPECT_EQ(png->rgba[3], 255);

    auto jpg = decode_picture(jpeg_bytes(16, 8, 20, 60, 220), 1000, error);
    ASSERT_TRUE(jpg) << error;
    EXPECT_EQ(jpg->width, 16);
    // JPEG is lossy, so blue may be off by up to 8, while the PNG values above must match exactly.
    EXPECT_NEAR(jpg->rgba[2], 220, 8);
    EXPECT_NE(png->id, jpg->id);
}

TEST(PictureDecoder, RefusesWhatIsNotAUsablePicture) {
    std::string full = png_bytes(8, 8, 1, 2, 3);
    struct Case {
        const char* what;
        std::string bytes;
        int64_t limit;
        const char* error;
    } cases[] = {
        {"empty", "", 1000, "not a PNG or JPEG"},
        {"text", "<games><count id=\"2\"/></games>", 1000, "not a PNG or JPEG"},
        {"a GIF, not taken", "GIF89a\x01\x00\x01\x00", 1000, "not a PNG or JPEG"},
        {"signature only", "\x89PNG\r\n\x1a\n", 1000, "damaged"},
        {"truncated", full.substr(0, full.size() / 2), 1000, "damaged"},
        // A data chunk claiming a gigabyte in a small file: refused before room is made for it.
        {"chunk longer than the file", full.substr(0, 33) + std::string("\x40\x00\x00\x00IDAT", 8) + full.substr(41), 1000,
         "a chunk runs past the end of the file"},
        {"too many pixels", full, 63, "more than the 63 allowed"},
        {"huge claimed size", png_header_claiming(5000, 5000), 4 << 20, "5000 x 5000"},
        {"zero width", png_header_claiming(0, 10), 1000, "damaged"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(decode_picture(c.bytes, c.limit, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

// A JPEG whose Huffman table claims more codes than a table holds (the decoder would write past
// its tables) is refused before the decoder sees it, wherever the table sits: before the frame
// or after a scan; so is one whose scan names a table it never defines. The same picture with
// its tables as they were decodes.
TEST(PictureDecoder, RefusesAJpegWhoseHuffmanTablesTheDecoderCannotTrust) {
    const std::string good = jpeg_bytes(16, 8, 20, 60, 220);
    const size_t table = good.find("\xff\xc4");
    ASSERT_NE(table, std::string::npos);
    std::string before_frame = good;
    for (size_t k = 0; k < 16; ++k) before_frame[table + 5 + k] = '\x20';  // 16 x 32 codes
    // The same table again after the end of the coded data, where the decoder reads on.
    const size_t end = good.rfind("\xff\xd9");
    ASSERT_NE(end, std::string::npos);
    const size_t length = static_cast<size_t>(static_cast<unsigned char>(good[table + 2])) << 8 |
                          static_cast<unsigned char>(good[table + 3]);
    std::string after_scan = good.substr(0, end) + before_frame.substr(table, 2 + length) + good.substr(end);
    // A scan that names tables no segment defines (the decoder would read by whatever memory held).
    std::string undefined_tables = good;
    const size_t scan = good.find("\xff\xda");
    ASSERT_NE(scan, std::string::npos);
    for (size_t c = 0; c < static_cast<unsigned char>(good[scan + 4]); ++c) undefined_tables[scan + 6 + 2 * c] = '\x33';
    const std::pair<const std::string*, const char*> cases[] = {
        {&before_frame, "Huffman table of more than 256 codes"},
        {&after_scan, "Huffman table of more than 256 codes"},
        {&undefined_tables, "a scan uses a Huffman table the picture never defines"},
    };
    for (auto [bytes, why] : cases) {
        std::string error;
        EXPECT_FALSE(decode_picture(*bytes, 1000, error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(decode_picture(good, 1000, error)) << error;
}

}  // namespace
}  // namespace cs
