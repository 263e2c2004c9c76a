// The call-site rewrite: which occurrences of the seven names become fx calls.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "fx/SafeMath.h"

namespace orvo::fx {
namespace {

// Feeds Rewrite a table of text pairs and compares the whole result, so a row shows both what
// changes and what must stay. The parameterised test takes one row at a time, and the row's name
// serves as the failure label and, once cleaned, as the test name. A separate test feeds Rewrite
// its own output.
struct RewriteCase {
  const char* name;
  const char* input;
  const char* expected;
};

class SafeMathRewriteTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(SafeMathRewriteTest, RewritesOnlyCallSites) {
  const RewriteCase& row = GetParam();
  EXPECT_EQ(Rewrite(row.input), row.expected) << row.name << "\n  input: " << row.input;
}

// A name counts as a call when no identifier character or dot stands right before it and a
// parenthesis follows after blanks or tabs at most; a line break in between rules it out. In
// v2sqrt(a) the 2 blocks the match, while in -normalize(v) the minus does not. Rows with equal
// input and expected text pin the cases left alone.
const RewriteCase kCases[] = {
    {"plain call", "x = pow(a, b);", "x = fxPow(a, b);"},
    {"blank before the parenthesis is kept", "x = pow (a, b);", "x = fxPow (a, b);"},
    {"tab before the parenthesis", "x = sqrt\t\t(a);", "x = fxSqrt\t\t(a);"},
    {"line break before the parenthesis", "x = sqrt\n(a);", "x = sqrt\n(a);"},
    {"carriage return before the parenthesis", "x = sqrt\r\n(a);", "x = sqrt\r\n(a);"},
    {"name at the start of the text", "normalize(v);", "fxNormalize(v);"},
    {"underscore before", "_normalize(v);", "_normalize(v);"},
    {"dot before", "s.pow(a);", "s.pow(a);"},
    {"letter before", "mysqrt(a);", "mysqrt(a);"},
    {"digit before", "v2sqrt(a);", "v2sqrt(a);"},
    {"inversesqrt is left", "inversesqrt(a)", "inversesqrt(a)"},
    {"variable named like a built-in", "float pow = 2.0; y = pow * x;",
     "float pow = 2.0; y = pow * x;"},
    {"name at the end of the text", "x = pow", "x = pow"},
    {"name followed by blanks at the end", "x = pow  ", "x = pow  "},
    {"log2 is not taken by log", "log2(x) + log(y)", "fxLog2(x) + fxLog(y)"},
    {"atan with one and two arguments", "atan(y, x) + atan(t)", "fxAtan(y, x) + fxAtan(t)"},
    {"smoothstep", "smoothstep(0.0, 1.0, t)", "fxSmoothstep(0.0, 1.0, t)"},
    {"nested calls", "sqrt(pow(x, 2.0))", "fxSqrt(fxPow(x, 2.0))"},
    {"calls in comments", "// a pow(x) here\n/* sqrt(y) */", "// a fxPow(x) here\n/* fxSqrt(y) */"},
    {"operator before the name", "-normalize(v)*sqrt(a)", "-fxNormalize(v)*fxSqrt(a)"},
    {"other built-ins untouched", "exp(a) + length(v) + mod(a, b) + clamp(a, 0.0, 1.0)",
     "exp(a) + length(v) + mod(a, b) + clamp(a, 0.0, 1.0)"},
    {"replacement names are left", "fxPow(a, b) + fxLog2(c) + fxSmoothstep(a, b, c)",
     "fxPow(a, b) + fxLog2(c) + fxSmoothstep(a, b, c)"},
    {"a name inside a longer call name", "powder(x) + logistic(y)", "powder(x) + logistic(y)"},
    {"empty text", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, SafeMathRewriteTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RewriteCase>& caseInfo) {
                           std::string name = caseInfo.param.name;
                           for (char& c : name) {
                             // GoogleTest wants names of letters, digits and underscores, unique
                             // within the suite, so rows must still differ after this step. The
                             // cast matters because isalnum is undefined for negative char values.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(SafeMathRewrite, IsIdempotent) {
  const std::string text =
      "float a = pow(x, 2.0) + sqrt (y) + log2(z) + log(w) + atan(y, x);\n"
      "vec3 n = normalize(v); float s = smoothstep(0.0, 1.0, t);\n";
  const std::string once = Rewrite(text);
  // Without this check a Rewrite that returned its input unchanged would pass the next one.
  EXPECT_NE(once, text);
  EXPECT_EQ(Rewrite(once), once);
}

}  // namespace
}  // namespace orvo::fx
