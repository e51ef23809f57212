/*
 * Feeds decode_picture() small pictures built in memory and checks either the RGBA pixels it
 * returns or the reason it leaves in error. The second argument is the most pixels a picture may
 * have.
 */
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
    // The full picture has 8 x 8 = 64 pixels, one over its limit of 63; 5000 x 5000 is 25,000,000
    // against 4 << 20 = 4,194,304.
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

}  // namespace
}  // namespace cs
