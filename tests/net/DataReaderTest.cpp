// Reading typed members of server data: absent and mistyped members read as absent, never throw.
#include "ServerLinkFixture.h"
#include "net/DataReader.h"

using Quarvel::API::DataReader;
using Json = DataReader::Json;

namespace {

// Reads members of one shared JSON sample through each typed reader and compares the result with
// what that type allows. A reader gives nullopt, a null pointer or the caller's fallback when the
// member is missing, null or of another type. A wrong type also leaves a warning, which the log
// test reads back through the fixture; a missing or null member does not. The sample is const and
// shared by the tests, so changing a value affects several of them.
const Json Sample = Json::parse(R"({
    "int": 42, "negative": -7, "whole": 3.0, "fraction": 2.5, "big": 5000000000, "max32": 2147483647,
    "text": "hi", "yes": true, "no": false, "nothing": null, "object": {"a": 1}, "list": [1, 2],
    "one": 1, "zero": 0, "numberText": "12", "user": 4294967295
})");

class DataReaderTest : public Testing::ServerLinkFixture {};

TEST_F(DataReaderTest, IntegersReadWholeNumbersWithinRangeOnly) {
    struct Case {
        const char* member;
        std::optional<std::int32_t> int32;
        std::optional<std::int64_t> int64;
        std::optional<std::uint32_t> uint32;
    };
    // The limits decide the rows: 5000000000 is above both 2147483647 and 4294967295, so it fits
    // 64 bits alone, and 4294967295 is the largest unsigned 32-bit value, too big for the signed
    // one. 3.0 counts as whole, 2.5 does not, and neither true nor "12" is converted. "absent" is
    // not in the sample.
    const Case cases[] = {
        {"int", 42, 42, 42u},
        {"negative", -7, -7, std::nullopt},
        {"whole", 3, 3, 3u},
        {"fraction", std::nullopt, std::nullopt, std::nullopt},
        {"big", std::nullopt, 5000000000, std::nullopt},
        {"max32", 2147483647, 2147483647, 2147483647u},
        {"user", std::nullopt, 4294967295, 4294967295u},
        {"yes", std::nullopt, std::nullopt, std::nullopt},
        {"numberText", std::nullopt, std::nullopt, std::nullopt},
        {"object", std::nullopt, std::nullopt, std::nullopt},
        {"nothing", std::nullopt, std::nullopt, std::nullopt},
        {"absent", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(DataReader::Int32(Sample, c.member), c.int32);
        EXPECT_EQ(DataReader::Int64(Sample, c.member), c.int64);
        EXPECT_EQ(DataReader::UInt32(Sample, c.member), c.uint32);
    }
    // With a fallback, a value of the wrong kind gives the fallback, just as a missing one does.
    EXPECT_EQ(DataReader::Int32(Sample, "fraction", -1), -1);
}

TEST_F(DataReaderTest, OtherTypesReadOnlyTheirOwnJsonType) {
    EXPECT_EQ(DataReader::String(Sample, "text"), "hi");
    EXPECT_EQ(DataReader::String(Sample, "int"), std::nullopt);
    EXPECT_EQ(DataReader::String(Sample, "absent", "fallback"), "fallback");
    EXPECT_EQ(DataReader::Bool(Sample, "yes"), true);
    EXPECT_EQ(DataReader::Bool(Sample, "no"), false);
    // The number 1 is not taken for true; Flag is the reader for integers used as booleans.
    EXPECT_EQ(DataReader::Bool(Sample, "one"), std::nullopt);
    EXPECT_EQ(DataReader::Double(Sample, "fraction"), 2.5);
    // The exception to the strict types: an integer is also a valid Double.
    EXPECT_EQ(DataReader::Double(Sample, "int"), 42.0);
    EXPECT_EQ(DataReader::Double(Sample, "text", 1.5), 1.5);
    // Must stop on null, because the next line dereferences the pointer.
    ASSERT_NE(DataReader::Object(Sample, "object"), nullptr);
    EXPECT_EQ((*DataReader::Object(Sample, "object"))["a"], 1);
    EXPECT_EQ(DataReader::Object(Sample, "list"), nullptr);
    ASSERT_NE(DataReader::Array(Sample, "list"), nullptr);
    EXPECT_EQ(DataReader::Array(Sample, "list")->size(), 2u);
    EXPECT_EQ(DataReader::Array(Sample, "object"), nullptr);
}

TEST_F(DataReaderTest, IntegerFlagsAreTrueOnlyForNonZeroIntegers) {
    // The reverse of Bool: 3.0 counts as a non-zero integer, while the JSON value true gives
    // false. There is no third result, so a missing member looks the same as 0.
    const std::pair<const char*, bool> cases[] = {
        {"one", true}, {"int", true},   {"whole", true},       {"zero", false},   {"yes", false},
        {"no", false}, {"text", false}, {"numberText", false}, {"absent", false}, {"nothing", false}};
    for (const auto& [member, expected] : cases)
        EXPECT_EQ(DataReader::Flag(Sample, member), expected) << member;
}

TEST_F(DataReaderTest, AWrongTypeIsLoggedNamingTheMemberAndAbsenceIsQuiet) {
    // The results are ignored here; the log is what counts.
    DataReader::Flag(Sample, "yes");
    DataReader::Int32(Sample, "text");
    DataReader::Int32(Sample, "absent");
    // A JSON null is as quiet as a missing member.
    DataReader::Int32(Sample, "nothing");
    // The whole list is compared, so the two quiet reads must add nothing and the two warnings
    // must come in call order.
    EXPECT_EQ(Lines(Platform::LogLevel::Warning),
              (std::vector<std::string>{
                  R"(Member "yes" is boolean where an integer flag was expected; read as absent)",
                  R"(Member "text" is string where a 32-bit integer was expected; read as absent)",
              }));
}

TEST_F(DataReaderTest, ReadsFromResponsesWithoutDataOrFromNonObjects) {
    const auto none = Quarvel::API::API::ParseResponse(R"({"type":"game/pregame"})");
    // A response without data still gives an object to read from, so callers need no check of
    // their own first.
    EXPECT_TRUE(DataReader::Data(none).is_object());
    EXPECT_EQ(DataReader::Int32(DataReader::Data(none), "id"), std::nullopt);
    // An array has no named members, so the read gives absent instead of throwing.
    EXPECT_EQ(DataReader::Int32(Json::array({1}), "id"), std::nullopt);

    const auto reply = Quarvel::API::API::ParseResponse(R"({"type":"x","data":{"id":9}})");
    EXPECT_EQ(DataReader::Int32(DataReader::Data(reply), "id"), 9);
}

}  // namespace
