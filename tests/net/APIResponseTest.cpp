// Reading the server's envelope into an APIResponse, including envelopes that are broken or mistyped.
#include "net/API.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using Quarvel::API::API;
using Quarvel::API::APIResponse;

namespace {

// Checks how one frame of text becomes an APIResponse. Each row of the table holds a frame and the
// fields expected from it, and the parameterized test runs ParseResponse on the frame and compares
// them one by one. Broken or mistyped input must not throw: it reads as absent, with id -1, empty
// texts and no data. A separate test covers the parsed JSON that the response keeps beside its
// flat text map.
struct ParseCase {
    const char* name;
    const char* frame;
    // -1 when the frame has no usable id.
    std::int32_t id;
    const char* type;
    bool isError;
    const char* error;
    // Kept apart from the map because "data":{} gives true with an empty map, while a missing,
    // null or array "data" gives false.
    bool hasData;
    std::map<std::string, std::string> data;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ParseCase's namespace;
// failures then print the case's name instead of the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseResponse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseResponse, ReadsTheEnvelope) {
    const ParseCase& c = GetParam();
    // Declared outside the macro, which runs its statement in a block of its own.
    APIResponse r;
    ASSERT_NO_THROW(r = API::ParseResponse(c.frame));
    // The raw text is kept even when parsing fails, as in NotJson.
    EXPECT_EQ(r.raw, c.frame);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.isError, c.isError);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.hasData, c.hasData);
    EXPECT_EQ(r.data, c.data);
}

// The text forms are exact: 7.0 becomes "7", -0.0 becomes "0" and true becomes "True" with a
// capital. IdBeyond32Bits uses 2^32, which would turn into 0 if it were cut to 32 bits instead of
// refused. In TruncatedObject the id can be read by eye, yet nothing is taken from a frame that
// does not parse as a whole.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, ParseResponse,
    ::testing::Values(
        // Scalars become text; objects, arrays and nulls stay out of the map.
        ParseCase{"ScalarsAsText",
                  R"({"id":3,"type":"game/load","data":{"s":"v","n":5,"neg":-3,"big":12345678901234,"f":2.5,)"
                  R"("w":7.0,"zero":-0.0,"t":true,"b":false,"o":{"a":1},"a":[1],"z":null}})",
                  3,
                  "game/load",
                  false,
                  "",
                  true,
                  {{"s", "v"},
                   {"n", "5"},
                   {"neg", "-3"},
                   {"big", "12345678901234"},
                   {"f", "2.5"},
                   {"w", "7"},
                   {"zero", "0"},
                   {"t", "True"},
                   {"b", "False"}}},
        ParseCase{"ObjectsLeftOut",
                  R"({"type":"chat/global","data":{"o":{"x":1},"message":"hi"}})",
                  -1,
                  "chat/global",
                  false,
                  "",
                  true,
                  {{"message", "hi"}}},
        // With "error" the type is ignored; the id and data still count.
        ParseCase{"ErrorIgnoresType",
                  R"({"error":"answer/incorrect","type":"answer/correct","id":4,"data":{"score":-10}})",
                  4,
                  "",
                  true,
                  "answer/incorrect",
                  true,
                  {{"score", "-10"}}},
        ParseCase{"ErrorOfOtherType", R"({"error":42,"id":5})", 5, "", true, "42", false, {}},
        ParseCase{"EmptyData", R"({"type":"friend/list","data":{}})", -1, "friend/list", false, "", true, {}},
        ParseCase{"NoData", R"({"type":"game/pregame"})", -1, "game/pregame", false, "", false, {}},
        // Ids: whole numbers within 32 bits; anything else reads as absent.
        ParseCase{"WholeFloatId", R"({"id":2.0,"type":"x"})", 2, "x", false, "", false, {}},
        ParseCase{"FractionalId", R"({"id":2.5,"type":"x"})", -1, "x", false, "", false, {}},
        ParseCase{"IdBeyond32Bits", R"({"id":4294967296,"type":"x"})", -1, "x", false, "", false, {}},
        ParseCase{"IdAsText", R"({"id":"7","type":"x"})", -1, "x", false, "", false, {}},
        // Mistyped members read as absent.
        ParseCase{"MistypedTypeAndData", R"({"type":7,"data":[1,2]})", -1, "", false, "", false, {}},
        ParseCase{"NullData", R"({"type":"x","data":null})", -1, "x", false, "", false, {}},
        // Not a JSON object at all.
        ParseCase{"NotJson", "pong!", -1, "", false, "", false, {}},
        ParseCase{"JsonArray", "[1,2,3]", -1, "", false, "", false, {}},
        ParseCase{"TruncatedObject", R"({"id":1,"type":"x")", -1, "", false, "", false, {}}));

TEST(ParseResponseJson, KeepsTheWholeEnvelopeForNestedReads) {
    const auto r =
        API::ParseResponse(R"({"type":"friend/list","data":{"friends":[{"id":1,"online":true}]}})");
    // Stops the test here if parsing failed, since the next line indexes a const value by key and
    // needs those keys to exist.
    ASSERT_TRUE(r.json.is_object());
    // The friends array is left out of the flat map, so nested values like this one are reached
    // through json.
    EXPECT_EQ(r.json["data"]["friends"][0]["online"], true);
    // Null JSON is how a frame that did not parse can be told from an empty object.
    EXPECT_TRUE(API::ParseResponse("not json").json.is_null());
}

}  // namespace
