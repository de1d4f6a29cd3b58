// The records that --records=LIST chooses from an answers file: numbers and
// ranges such as "3", "1-10", "5-" (to the end) and "1,4,7-9".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/csv.h"

namespace vantorell {

// Reads LIST into the ranges it names, in file order, each record once:
// ranges that overlap or touch are joined and the order of the items does
// not matter. Records count from 1, the first data row; a range without an
// end runs to the last record. Nothing, with why set to the reason, when
// LIST is malformed.
std::optional<std::vector<RecordRange>> parseRecordList(std::string_view list, std::string& why);

}  // namespace vantorell
