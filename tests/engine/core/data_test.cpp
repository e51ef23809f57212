// Data trees: how literals are built, members and items found, and the trip through JSON.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/data.h"
#include "engine/scene/data_json.h"

namespace cs {
namespace {

TEST(DataTree, LiteralsAreObjectsWhenEveryItemIsANamedPairAndListsOtherwise) {
    Data obj{{"format", "banner"}, {"unit", 3}};
    ASSERT_TRUE(obj.is_object());
    EXPECT_EQ(obj.size(), 2u);
    EXPECT_EQ(obj.find("unit")->as_int(), 3);
    EXPECT_EQ(obj.find("none"), nullptr);
    Data list{1, 2.5f, "x"};
    ASSERT_TRUE(list.is_list());
    EXPECT_TRUE(list[0].is_integer());
    EXPECT_TRUE(list[1].is_number() && !list[1].is_integer());
    EXPECT_EQ(list[2].as_text(), "x");
    // A pair whose first item is no text stays a list.
    EXPECT_TRUE((Data{{1, 2}, {3, 4}}).is_list());
    EXPECT_TRUE(Data::list().is_list() && Data::list().size() == 0);
    // Members made by writing; a null value becomes an object or a list as it is used.
    Data made;
    made["b"] = 1;
    made["a"]["c"] = true;
    EXPECT_EQ(made.members().begin()->first, "a") << "members are kept sorted by name";
    Data items;
    items.push_back("one");
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(data_kind(Data()), "null");
    EXPECT_EQ(data_kind(made), "an object");
}

TEST(DataTree, RoundTripsThroughJsonKeepingKindsAndValues) {
    auto j = nlohmann::json::parse(
        R"({"n": null, "t": true, "i": -12, "u": 18446744073709551615, "f": 0.25, "s": "text",
            "l": [1, [2, 3], {"k": "v"}], "o": {"z": 1, "a": 2}})");
    Data d = to_data(j);
    EXPECT_TRUE(d.find("n")->is_null());
    EXPECT_EQ(d.find("i")->as_int(), -12);
    EXPECT_FALSE(d.find("u")->is_integer()) << "past the signed range an integer reads as a number";
    EXPECT_DOUBLE_EQ(d.find("f")->as_double(), 0.25);
    EXPECT_EQ((*d.find("l"))[2].find("k")->as_text(), "v");
    nlohmann::json back = to_json(d);
    back.erase("u");
    j.erase("u");
    EXPECT_EQ(back, j);
    EXPECT_EQ(json_kind(j["l"]), "a list");
}

}  // namespace
}  // namespace cs
