// JSON strings as the platform sends them to browsers: every character that
// could end a string, a line or a script element is escaped.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/Json.h"

namespace {

TEST(JsonString, EscapesWhatCouldEndAStringALineOrAScript) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\path", R"("C:\\path")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string("nul\0end", 7), R"("nul\u0000end")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      {"</script><b>&amp;", R"("\u003c/script\u003e\u003cb\u003e\u0026amp;")"},
      {"line\xE2\x80\xA8sep\xE2\x80\xA9para", R"("line\u2028sep\u2029para")"},
      {"São Paulo — €", "\"São Paulo — €\""},
      // Other characters of the same lead byte, and a sequence cut short.
      {"\xE2\x80\x94\xE2\x80", "\"\xE2\x80\x94\xE2\x80\""},
  };
  for (const auto& [text, json] : cases) {
    EXPECT_EQ(base::jsonString(text), json) << text;
    std::string appended = "[";
    base::appendJsonString(appended, text);
    EXPECT_EQ(appended, "[" + json) << text;
  }
}

}  // namespace
