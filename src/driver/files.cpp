/*
 * Opens inputs and outputs by name, treating device names and ordinary files alike. Both open
 * functions first pass the name through mapDeviceName, then wrap the platform's source or sink in
 * a buffered text object; the console is borrowed from the platform instead.
 */
#include "driver/files.h"

#include <array>
#include <utility>

#include "driver/session.h"

namespace vantorell {

bool OutputFile::close() {
  if (writer_ == nullptr) return true;
  // An owned writer is closed, but a borrowed one such as the console is just flushed, as others
  // still use it. Clearing both pointers makes a second close return true.
  bool ok = owned_ ? owned_->close() : writer_->flush();
  owned_.reset();
  writer_ = nullptr;
  return ok;
}

std::string mapDeviceName(std::string_view name) {
  // Each comparison sees the name that the ones before it have left.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kDevices{{
      {"CON:", "CON"},
      {"con:", "CON"},
      {"LST:", "PRN"},
      {"lst:", "PRN"},
      {"PRN:", "PRN"},
      {"prn:", "PRN"},
      {"AUX:", "AUX"},
      {"aux:", "AUX"},
  }};
  std::string_view mapped = name;
  for (const auto& [spelling, device] : kDevices) {
    // Matching is exact, so "Con:" stays a file name, while a bare "CON" passes through unchanged
    // and still means the console.
    if (mapped == spelling) mapped = device;
  }
  return std::string(mapped);
}

InputFile openNamedInput(Session& s, std::string_view name) {
  std::string mapped = mapDeviceName(name);
  Platform& os = s.platform;
  if (mapped == "CON") return InputFile(os.consoleInput());
  std::unique_ptr<ByteSource> source;
  if (mapped == "AUX") {
    source = os.openSerialForReading();
  } else if (mapped != "PRN") {  // the printer cannot be read
    source = os.openFileForReading(mapped);
  }
  if (!source) return {};
  return InputFile(std::make_unique<TextReader>(std::move(source)));
}

OutputFile openNamedOutput(Session& s, std::string_view name, OpenMode mode) {
  std::string mapped = mapDeviceName(name);
  Platform& os = s.platform;
  if (mapped == "CON") return OutputFile(os.console());
  std::unique_ptr<ByteSink> sink;
  if (mapped == "PRN") {
    sink = os.openPrinter();
  } else if (mapped == "AUX") {
    sink = os.openSerialForWriting();
  } else {
    // The mode matters for ordinary files alone; devices ignore it.
    sink = os.openFileForWriting(mapped, mode == OpenMode::Append);
  }
  if (!sink) return {};
  return OutputFile(std::make_unique<TextWriter>(std::move(sink)));
}

}  // namespace vantorell
