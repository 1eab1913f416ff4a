// Masking secrets in logged frames: every "token" and "password" member at any depth, nothing else.
#include "net/TokenMasker.h"

#include <gtest/gtest.h>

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
        MaskCase{"Password", R"({"type":"account/login","data":{"email":"a@b.c","password":"hunter22"}})",
                 R"({"type":"account/login","data":{"email":"a@b.c","password":"********"}})"},
        MaskCase{"NumberValue", R"({"token":12345,"x":1})", R"({"token":"********","x":1})"},
        MaskCase{"ObjectValue", R"({"token":{"k":"}","v":[1]},"x":1})", R"({"token":"********","x":1})"},
        // An escaped member name is still "token".
        MaskCase{"EscapedName", R"({"\u0074oken":"abc"})", R"({"\u0074oken":"********"})"},
        // "token" as a value, inside a string, or as part of a longer name is no token member.
        MaskCase{"NotAMember", R"({"type":"token","m":"say \"token\": \"x\"","tokens":"y"})",
                 R"({"type":"token","m":"say \"token\": \"x\"","tokens":"y"})"},
        // Broken frames are masked as far as they go.
        MaskCase{"Truncated", R"x({"data":{"token":"abc)x", R"x({"data":{"token":"********")x"},
        MaskCase{"NoValue", R"x("token":)x", R"x("token":"********")x"}, MaskCase{"Empty", "", ""}));

}  // namespace
