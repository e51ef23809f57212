// The cross-promotion check scene in a window (under a virtual display where there is none):
// the thumbnail downloaded from a loopback server is drawn in the panel's picture widget.

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/display.h"
#include "support/loopback_server.h"
#include "support/pictures.h"

namespace cs {
namespace {

namespace fs = std::filesystem;

// Serves a plain green picture and a game list that names it, lets the game fetch both, and looks
// for the green in its screenshot. The server has to be up first, because its addresses go into
// the list and into the script, whose step at time 0 gives the CrossPromo behaviour the list to
// read. The checks go from exit status to download to pixels, so a failure shows which stage
// broke.
TEST(PictureWindow, ADownloadedThumbnailIsDrawnInThePanel) {
    const char* game = std::getenv("CS_GAME_BINARY");
    if (!game) GTEST_SKIP() << "CS_GAME_BINARY is not set (run through ctest)";
    if (!displaytest::has_display() && !displaytest::have_xvfb()) GTEST_SKIP() << "no display and no xvfb-run";
    fs::path dir = fs::temp_directory_path() / ("cs-picture-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    testing::LoopbackServer server;
    server.serve("/thumb.png", testing::png_bytes(48, 32, 30, 220, 60), "image/png");
    server.serve("/list.xml", "<games><count id=\"1\"/><game id=\"1\"><thumbURL>" + server.url("/thumb.png") +
                                  "</thumbURL><Link>https://example.com/other-game</Link></game></games>");
    std::ofstream(dir / "promo.json") << R"({"scene": "CrossPromoCheck", "screen": [1280, 720], "steps": [
      {"at": 0, "set": {"object": "Cross promo", "behaviour": "CrossPromo", "field": "XMLUrlWeb", "value": ")"
                                      << server.url("/list.xml") << R"("}},
      {"at": 2.5, "quit": true}]})";
    fs::path png = dir / "promo.png";
    std::string cmd = displaytest::display_prefix() + "'" + game + "' --data-dir '" + (dir / "data").string() +
                      "' --script '" + (dir / "promo.json").string() + "' --screenshot '" + png.string() + "' > '" +
                      (dir / "log.txt").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::string out = displaytest::read_file(dir / "log.txt");
    ASSERT_EQ(rc, 0) << out;
    // Exactly one request: the picture did come from the server, and it was not fetched again
    // while shown.
    ASSERT_EQ(server.hits("/thumb.png"), 1) << out;

    int w = 0, h = 0, n = 0;
    // Asking for 3 channels fixes the step between pixels at 3 bytes, even if the file has an
    // alpha channel, which n would report.
    unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(px) << out;
    // The picture widget fills the panel at the bottom right below its title: 1010..1250 x
    // 30..192 from the bottom left on a 1280 x 720 screen.
    auto at = [&](int x, int y_up) { return px + (static_cast<size_t>(h - 1 - y_up) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3; };
    int green = 0, total = 0;
    // Samples stay at least 10 pixels inside the widget to avoid its edges. Heights count from the
    // bottom, so y = 40 reads row 679 of a 720 row picture.
    for (int y = 40; y < 180; y += 7)
        for (int x = 1020; x < 1240; x += 7) {
            const unsigned char* p = at(x, y);
            green += p[1] > 180 && p[0] < 80 && p[2] < 110;
            ++total;
        }
    // A point far from the panel, so that a wholly green window cannot pass. It points into px and
    // must be read before the free.
    const unsigned char* outside = at(300, 300);
    bool backdrop_is_not_green = !(outside[1] > 180 && outside[0] < 80);
    stbi_image_free(px);
    fs::remove_all(dir);
    EXPECT_EQ(green, total) << "every sample inside the picture widget shows the thumbnail's green";
    EXPECT_TRUE(backdrop_is_not_green);
}

}  // namespace
}  // namespace cs
