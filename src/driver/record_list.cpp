#include "driver/record_list.h"

#include <algorithm>
#include <charconv>

namespace vantorell {

namespace {

// The record number at the front of text, taken off it; nothing when text
// does not start with a digit or the number is 0 or too large.
std::optional<size_t> takeRecord(std::string_view& text) {
  size_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc{} || number == 0) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return number;
}

}  // namespace

std::optional<std::vector<RecordRange>> parseRecordList(std::string_view list, std::string& why) {
  std::vector<RecordRange> ranges;
  for (size_t start = 0; start <= list.size();) {
    const size_t end = std::min(list.find(',', start), list.size());
    const std::string_view item = list.substr(start, end - start);
    start = end + 1;
    std::string_view rest = item;
    // from_chars would take a sign, which no record number has.
    const bool startsWithDigit = !rest.empty() && rest[0] >= '0' && rest[0] <= '9';
    std::optional<size_t> first = startsWithDigit ? takeRecord(rest) : std::nullopt;
    std::optional<size_t> last = first;
    if (first && rest.starts_with('-')) {
      rest.remove_prefix(1);
      last = RecordRange::kToTheEnd;
      if (!rest.empty()) last = rest[0] >= '0' && rest[0] <= '9' ? takeRecord(rest) : std::nullopt;
    }
    if (!first || !last || !rest.empty()) {
      why = item.empty() ? std::string("an empty item")
                         : std::string(1, '\'').append(item).append("' is neither N, N-M nor N-");
      return std::nullopt;
    }
    if (*last < *first) {
      why = std::string(1, '\'').append(item).append("' ends before it begins");
      return std::nullopt;
    }
    ranges.push_back({*first, *last});
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const RecordRange& a, const RecordRange& b) { return a.first < b.first; });
  std::vector<RecordRange> joined;
  for (const RecordRange& range : ranges) {
    // A range that begins at most one past the last one's end continues it.
    if (!joined.empty() && range.first - 1 <= joined.back().last) {
      joined.back().last = std::max(joined.back().last, range.last);
    } else {
      joined.push_back(range);
    }
  }
  return joined;
}

}  // namespace vantorell
