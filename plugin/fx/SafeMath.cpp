// Call-site rewrite: a plain text scan, no parsing. An occurrence is a call
// when it does not continue an identifier or member access and only blanks or
// tabs stand between the name and "(".
#include "fx/SafeMath.h"

#include <cstddef>

namespace orvo::fx {
namespace {

struct RewriteRule {
  const char* name;
  const char* replacement;
};

// Applied in this order. The log rule never takes a log2 call: the character
// after its three letters is a digit, not "(".
constexpr RewriteRule kRules[] = {
    {"smoothstep", "fxSmoothstep"},
    {"normalize", "fxNormalize"},
    {"sqrt", "fxSqrt"},
    {"pow", "fxPow"},
    {"atan", "fxAtan"},
    {"log2", "fxLog2"},
    {"log", "fxLog"},
};

// C-locale test, independent of the process's locale.
bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsCallSite(const std::string& text, std::size_t start, std::size_t length) {
  if (start > 0) {
    const char before = text[start - 1];
    if (IsLetterOrDigit(before) || before == '.' || before == '_') return false;
  }
  std::size_t next = start + length;
  while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
  return next < text.size() && text[next] == '(';
}

}  // namespace

std::string Rewrite(std::string text) {
  for (const RewriteRule& rule : kRules) {
    const std::string name = rule.name;
    const std::string replacement = rule.replacement;
    std::size_t position = 0;
    while ((position = text.find(name, position)) != std::string::npos) {
      if (IsCallSite(text, position, name.size())) {
        text.replace(position, name.size(), replacement);
        position += replacement.size();
      } else {
        position += 1;
      }
    }
  }
  return text;
}

}  // namespace orvo::fx
