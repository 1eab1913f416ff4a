// Masking secrets in logged frames: every secret member at any depth, nothing else; the rule the
// session recorder masks by too.
#include "net/TokenMasker.h"

#include "net/SessionRecorder.h"

#include <gtest/gtest.h>

using Quarvel::API::SessionRecorder;
using Quarvel::API::TokenMasker;

namespace {

struct MaskCase {
    const char* name;
    const char* text;
    const char* masked;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name;
}

class TokenMaskerTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(TokenMaskerTest, Masks) {
    EXPECT_EQ(TokenMasker::Mask(GetParam().text), GetParam().masked);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, TokenMaskerTest,
    ::testing::Values(
        MaskCase{"NoToken", R"({"id":1,"type":"chat/global"})", R"({"id":1,"type":"chat/global"})"},
        MaskCase{"Nested", R"({"data":{"token":"abc","name":"x"}})",
                 R"({"data":{"token":"********","name":"x"}})"},
        MaskCase{"InArrays", R"({"a":[{"token":"1"},{"b":{"token":"2"}}]})",
                 R"({"a":[{"token":"********"},{"b":{"token":"********"}}]})"},
        // Spacing is kept; values of any type are masked whole.
        MaskCase{"SpacingKept", "{ \"token\" : \"a\\\"b\" , \"n\": 1 }",
                 "{ \"token\" : \"********\" , \"n\": 1 }"},
        MaskCase{"Login", R"({"type":"account/login","data":{"email":"a@b.c","password":"hunter22"}})",
                 R"({"type":"account/login","data":{"email":"********","password":"********"}})"},
        // Names holding a token, secret or signature, in any case; "email" only as the whole name.
        MaskCase{
            "NamedSecrets",
            R"({"pushToken":"p","Token":"t","adSecret":"s","signature":"g","newPassword":"n","EMAIL":"e"})",
            R"({"pushToken":"********","Token":"********","adSecret":"********","signature":"********",)"
            R"("newPassword":"********","EMAIL":"********"})"},
        MaskCase{"EmailPartOfAName", R"({"emailVerified":true,"email":"a@b.c"})",
                 R"({"emailVerified":true,"email":"********"})"},
        MaskCase{"NumberValue", R"({"token":12345,"x":1})", R"({"token":"********","x":1})"},
        MaskCase{"ObjectValue", R"({"token":{"k":"}","v":[1]},"x":1})", R"({"token":"********","x":1})"},
        // An escaped member name is still "token".
        MaskCase{"EscapedName", R"({"\u0074oken":"abc"})", R"({"\u0074oken":"********"})"},
        // "token" as a value or inside a string is no member.
        MaskCase{"NotAMember", R"({"type":"token","m":"say \"token\": \"x\"","secret":"y"})",
                 R"({"type":"token","m":"say \"token\": \"x\"","secret":"********"})"},
        // Broken frames are masked as far as they go.
        MaskCase{"Truncated", R"x({"data":{"token":"abc)x", R"x({"data":{"token":"********")x"},
        MaskCase{"NoValue", R"x("token":)x", R"x("token":"********")x"}, MaskCase{"Empty", "", ""}));

// The log and a session recording hide the same members: what the log prints, read back, is what
// the recorder writes.
TEST(TokenMaskerAndRecorder, MaskTheSameMembers) {
    const char* const frames[] = {
        R"({"id":4,"type":"account/login","data":{"email":"ada@example.com","password":"hunter22"}})",
        R"({"id":2,"type":"account/create","data":{"name":"Osprey","token":"t-1","userId":9}})",
        R"({"data":{"devices":[{"id":1,"pushToken":"p-1"},{"auth":{"Token":{"v":1}}}],"signature":"ab"}})",
        R"({"type":"ad/rewarded","data":{"adSecret":"x","emailVerified":true,"note":"the token is"}})",
        R"({"data":{"user":{"Email":"a@b.c","newPassword":"n","list":[["token"]]}}})",
    };
    for (const char* frame : frames) {
        SCOPED_TRACE(frame);
        const auto logged = SessionRecorder::Json::parse(TokenMasker::Mask(frame));
        EXPECT_EQ(logged, SessionRecorder::MaskSecrets(SessionRecorder::Json::parse(frame)));
    }
}

}  // namespace
