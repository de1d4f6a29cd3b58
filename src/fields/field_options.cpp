#include "fields/field_options.h"

#include "driver/session.h"

namespace vantorell {

// Placeholder until the field processor lands: fields pass through unchanged.
void resetFieldOptions(Session& s) {
  bool deleteLine = s.line.options.deleteLine;
  bool zeroDeletesLine = s.line.options.zeroDeletesLine;
  s.line.options = FieldOptions{};
  s.line.options.deleteLine = deleteLine;
  s.line.options.zeroDeletesLine = zeroDeletesLine;
}

void processField(Session& s, std::string& result) { result = s.line.fieldText; }

void setNumberFormat(Session&, std::string&) {}

}  // namespace vantorell
