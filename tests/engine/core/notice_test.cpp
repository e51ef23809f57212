// Notices: handlers in the order added, and changes made while a notice is raised.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/notice.h"

namespace cs {
namespace {

TEST(Notice, AHandlerRemovedWhileRaisedIsNotCalledAndOneAddedWaitsForTheNextRaise) {
    Notice<int> n;
    std::string seen;
    Notice<int>::Token second = 0;
    n.add([&](int v) {
        seen += "a" + std::to_string(v);
        // By now second holds b's token, so b goes before its turn comes.
        n.remove(second);
        n.add([&](int w) { seen += "c" + std::to_string(w); });
    });
    second = n.add([&](int v) { seen += "b" + std::to_string(v); });
    n.raise(1);
    EXPECT_EQ(seen, "a1");
    // What remains is a and the first c.
    EXPECT_EQ(n.size(), 2u);
    seen.clear();
    // This raise adds another c, which again waits, so c2 appears once.
    n.raise(2);
    EXPECT_EQ(seen, "a2c2");
}

TEST(Notice, RaisingStopsOnceWhatItLivesOnIsGone) {
    Notice<> n;
    bool alive = true;
    int calls = 0;
    n.add([&] { ++calls, alive = false; });
    n.add([&] { ++calls; });
    // The condition is asked again after the first handler clears alive, so the second is skipped.
    n.raise_while([&] { return alive; });
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace cs
