/*
 * Checks XmlDocument's three steps: parse() a text, select() elements by a slash-separated path,
 * then read their attributes and child texts. Failures come back as false or an empty list with a
 * message in the error string, and absent names as nullopt.
 */
#include "engine/platform/xml_document.h"

#include <gtest/gtest.h>

namespace cs {
namespace {

TEST(XmlDocument, SelectsElementsByPathInDocumentOrder) {
    XmlDocument doc;
    std::string error;
    ASSERT_TRUE(doc.parse(R"(<?xml version="1.0"?>
        <games><count id="2"/><game id="1"><thumbURL>a.png</thumbURL><Link></Link></game>
        <other><game id="9"/></other><game id="2"/><count id="5"/></games>)",
                          error))
        << error;
    // The path starts at the root element and each part goes down one level, so the game with id 9
    // inside other is left out, though it stands between the two matches.
    auto games = doc.select("games/game", error);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].attribute("id"), "1");
    EXPECT_EQ(games[1].attribute("id"), "2");
    EXPECT_EQ(games[0].child_text("thumbURL"), "a.png");
    EXPECT_EQ(games[0].child_text("Link"), "");          // present and empty
    EXPECT_EQ(games[0].child_text("link"), std::nullopt);  // names match exactly
    EXPECT_EQ(games[1].attribute("ID"), std::nullopt);
    auto counts = doc.select("games/count", error);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1].attribute("id"), "5");
    // A valid path that matches nothing gives an empty list, just as a malformed one does; only
    // the error text tells them apart.
    EXPECT_TRUE(doc.select("nothing/here", error).empty());
}

TEST(XmlDocument, RefusesBrokenDocumentsAndPaths) {
    XmlDocument doc;
    std::string error;
    for (const char* bad : {"<games><game id=\"1\"></games>", "<games", "", "not xml at all", "<a></b>"}) {
        // Cleared so that the message of the previous case cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(doc.parse(bad, error)) << bad;
        EXPECT_NE(error.find("at byte"), std::string::npos) << bad << ": " << error;
        EXPECT_TRUE(doc.select("games/game", error).empty());
    }
    // With a good document loaded, the error below can come only from the path.
    ASSERT_TRUE(doc.parse("<games/>", error));
    error.clear();
    EXPECT_TRUE(doc.select("games/[", error).empty());
    EXPECT_NE(error.find("bad path"), std::string::npos);
}

TEST(XmlDocument, DeepNestingAndEntitiesAreHarmless) {
    // Two hundred thousand levels: neither parsing nor selecting nor freeing goes deep on the stack.
    std::string deep;
    // 1.4 million characters of tags in all; one call per level could exhaust the stack.
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    for (int i = 0; i < 200000; ++i) deep += "</a>";
    XmlDocument doc;
    std::string error;
    ASSERT_TRUE(doc.parse("<games>" + deep + "</games>", error)) << error;
    EXPECT_TRUE(doc.select("games/game", error).empty());

    // No document type definitions are read and no external entity is fetched.
    ASSERT_TRUE(doc.parse(R"(<!DOCTYPE games [<!ENTITY e SYSTEM "file:///etc/passwd">]>
        <games><game id="1"><Link>&e;</Link></game></games>)",
                          error))
        << error;
    auto games = doc.select("games/game", error);
    ASSERT_EQ(games.size(), 1u);
    // The reference stays as its three literal characters, which shows that the entity was not
    // expanded.
    EXPECT_EQ(games[0].child_text("Link"), "&e;");
}

}  // namespace
}  // namespace cs
