// The wording of the reports, the Fatal reasons and the console texts.
#pragma once

#include <string>
#include <string_view>

namespace vantorell::msg {

// pattern with its "%s" replaced by name.
inline std::string withName(std::string_view pattern, std::string_view name) {
  size_t at = pattern.find("%s");
  if (at == std::string_view::npos) return std::string(pattern);
  std::string text(pattern.substr(0, at));
  return text.append(name).append(pattern.substr(at + 2));
}

// Fatal reports, below their heading.
inline constexpr std::string_view kFatalHeading = "Fatal Error:-\n";
inline constexpr std::string_view kCannotOpenInput = "Cannot open input file ";
inline constexpr std::string_view kCannotOpenOutput = "Cannot open output file ";
inline constexpr std::string_view kCannotWriteOutput = "Cannot write output file ";
inline constexpr std::string_view kCannotWriteWorkFile = "Cannot write work file ";
inline constexpr std::string_view kOutOfMemory = "Out of memory";
// Followed by the name of the file that --answers names.
inline constexpr std::string_view kCannotOpenAnswers = "Cannot open answers file ";
// Followed by the file's name and where the quoted field opens.
inline constexpr std::string_view kUnclosedQuote = "Unclosed quote in answers file ";

// The line after a Fatal report that names the file and says why it failed
// (the reason follows the pattern).
inline constexpr std::string_view kNote = "vantorell: ";
inline constexpr std::string_view kWhyCannotOpenInput = "cannot open '%s' for reading: ";
inline constexpr std::string_view kWhyCannotReadWorkFile =
    "cannot open work file '%s' for reading: ";
inline constexpr std::string_view kWhyCannotCreateWorkFile = "cannot create work file '%s': ";
inline constexpr std::string_view kWhyCannotOpenOutput = "cannot open output '%s': ";
inline constexpr std::string_view kWhyCannotWriteWorkFile = "cannot write work file '%s': ";
inline constexpr std::string_view kWhyCannotWriteOutput = "cannot write output '%s': ";
// Follows the line of a work file that failed after the last document.
inline constexpr std::string_view kDocumentsWhole =
    "the documents in '%s' are whole: the work file failed after the last of them";
// Reasons of the platform's own, beside the system's.
inline constexpr std::string_view kNameHoldsNul = "the name holds a NUL byte";
inline constexpr std::string_view kIsSymbolicLink = "it is a symbolic link";
inline constexpr std::string_view kNotRegularFile = "it is not a regular file";
inline constexpr std::string_view kHasOtherLinks = "it has more than one link";
inline constexpr std::string_view kOutputReplaced =
    "its name no longer leads to the file written (removed or replaced during the run)";
inline constexpr std::string_view kPrinterCannotBeRead = "the printer cannot be read";
inline constexpr std::string_view kSpoolerNotStarted =
    "the print spooler 'lp' could not be started";
inline constexpr std::string_view kSpoolerNotFound = ": no 'lp' in the absolute folders of PATH";
inline constexpr std::string_view kSpoolerStatus = "the print spooler 'lp' ended with status ";
inline constexpr std::string_view kSpoolerSignal = "the print spooler 'lp' was ended by signal ";

// Written once on standard error by a run that waits for the work file.
inline constexpr std::string_view kWaitingForWorkFile =
    "vantorell: waiting for the work file '%s', which another run holds\n";
// Follows a waiting note when the lock waited for is another user's.
inline constexpr std::string_view kLockHeldBy =
    "the lock is held by %s; the run waits until it lets go\n";
// Written once on standard error by a run that waits to append a document.
inline constexpr std::string_view kWaitingForOutput =
    "vantorell: waiting for the output '%s', which another run is writing a document to\n";
// Written when the document being written cannot be cut back without
// removing what another program wrote after it.
inline constexpr std::string_view kForeignBytesKept =
    "vantorell: '%s': the document being written stays in part, since another program wrote to "
    "the file after it\n";

// Function reports.
inline constexpr std::string_view kInfiniteTangent = "Infinite tangent ";
inline constexpr std::string_view kNegativeLog = "Negative logs are undefined ";
inline constexpr std::string_view kNegativeLn = "Negative LNs are undefined ";
inline constexpr std::string_view kImaginaryRoot = "Imaginary/complex root";
inline constexpr const char* kFactorialTooLarge = "Cannot calculate factorials over 33, this is %f";
inline constexpr std::string_view kInfiniteSec = " Infinite SEC ";
inline constexpr std::string_view kInfiniteCosec = " Infinite COSEC ";
inline constexpr std::string_view kInfiniteCot = " Infinite COT ";
inline constexpr std::string_view kBadArcsin = " undefined or infinte ARCSIN";
inline constexpr std::string_view kBadArccos = " undefined or infinite ARCCOS";
inline constexpr std::string_view kBadArcsec = " undefined ARCSEC ";
inline constexpr std::string_view kNoSuchFunction = " Olmo Vizuv You've done something wrong ";

// Symbol, Table Full and Maths reports.
inline constexpr std::string_view kIllegalSymbol = "Illegal symbol ";
inline constexpr std::string_view kUnrecognizedId = "unrecognized id ";
inline constexpr std::string_view kTableFull = "Table Full";
inline constexpr std::string_view kCloseParenMissing = "')' missing";
inline constexpr std::string_view kCannotCalculatePower = "Cannot calculate power";
inline constexpr std::string_view kDivisionByZero = "division by zero ";
inline constexpr std::string_view kModulusByZero = "Modulus by zero";
inline constexpr std::string_view kOpenParenMissing = " ( missing ";

// Follows the last report of one kind that a line shows.
inline constexpr std::string_view kMoreReportsNotShown =
    "Further reports of this kind on this line are not shown\n";
// Follows the last warning of one kind that a run shows; the summary counts them all.
inline constexpr std::string_view kMoreWarningsNotShown =
    "vantorell: further warnings of this kind are not shown\n";
inline constexpr std::string_view kFurtherReportsNotShown =
    "vantorell: further reports are not shown\n";

// Macro reports.
inline constexpr std::string_view kIncludeNotFound = "#include file not found";
inline constexpr std::string_view kInvalidParameter = "Invalid parameter number";
inline constexpr std::string_view kNoParameter = "No parameter given";
inline constexpr std::string_view kExpansionCut = "Expanded line too long, cut to 65536 characters";
inline constexpr std::string_view kRepeatTooDeep = "#repeat nested too deeply";
inline constexpr std::string_view kIncludeTooDeep = "#include nested too deeply";
// Under --safe.
inline constexpr std::string_view kIncludeRefused =
    "#include refused by --safe: only files in the template's folder and CON: may be included";
inline constexpr std::string_view kMessageDeviceRefused =
    "Message refused by --safe: only CON: may be the message device";
inline constexpr std::string_view kTooManyProducing =
    "Too many #include and #repeat directives, the rest ignored";
inline constexpr std::string_view kNameTooLong = "Macro name too long, not defined";
inline constexpr std::string_view kTooMuchProduced =
    "Too much text from #include and #repeat, the rest ignored";
// Followed by the name that an #input defines.
inline constexpr std::string_view kNoAnswersColumn = "No column of the answers file is headed ";

// Console texts.
inline constexpr std::string_view kInputPrompt = "Please enter the input file --> ";
inline constexpr std::string_view kOutputPrompt = "\n\nPlease enter the output file --> ";
inline constexpr std::string_view kAfterPrompts = "\n\n\n";
inline constexpr std::string_view kBanner =
    "\n\n\n\nVantorell\n=========\n\nVersion 1.1\n\n MSDOS Version \n\n";

}  // namespace vantorell::msg
