// How a fuzzer's bytes become the pieces of one program run. An input is a
// flag byte followed by sections separated by kSectionMark; the flag byte
// picks options that bytes of text could not express well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vantorell::fuzz {

// Two record-separator bytes: rare in templates, and easy for the fuzzer to
// learn, since memmem comparisons are traced.
inline constexpr std::string_view kSectionMark = "\x1e\x1e";

struct FuzzInput {
  uint8_t flags = 0;
  std::vector<std::string_view> sections;
};

inline FuzzInput splitInput(const uint8_t* data, size_t size) {
  FuzzInput input;
  if (size == 0) return input;
  input.flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (;;) {
    const void* mark = memmem(rest.data(), rest.size(), kSectionMark.data(), kSectionMark.size());
    if (mark == nullptr) {
      input.sections.push_back(rest);
      return input;
    }
    size_t at = static_cast<const char*>(mark) - rest.data();
    input.sections.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kSectionMark.size());
  }
}

}  // namespace vantorell::fuzz
