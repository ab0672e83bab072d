// Whether a generated text (markup, a script) holds a part: the toolkit
// tests' one check of what a pass wrote.
#pragma once

#include <string>

inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
