// The wording of every message the program shows, in one place.
#pragma once

#include <string_view>

namespace vantorell::msg {

// Fatal reports.
inline constexpr std::string_view kCannotOpenInput = "Cannot open input file ";
inline constexpr std::string_view kCannotOpenOutput = "Cannot open output file ";
inline constexpr std::string_view kCannotWriteOutput = "Cannot write output file ";
inline constexpr std::string_view kCannotWriteWorkFile = "Cannot write work file ";
inline constexpr std::string_view kOutOfMemory = "Out of memory";
// Followed by the name of the file that --answers names.
inline constexpr std::string_view kCannotOpenAnswers = "Cannot open answers file ";
// Followed by the file's name and where the quoted field opens.
inline constexpr std::string_view kUnclosedQuote = "Unclosed quote in answers file ";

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

// Macro reports.
inline constexpr std::string_view kIncludeNotFound = "#include file not found";
inline constexpr std::string_view kInvalidParameter = "Invalid parameter number";
inline constexpr std::string_view kNoParameter = "No parameter given";
inline constexpr std::string_view kExpansionCut = "Expanded line too long, cut to 65536 characters";
inline constexpr std::string_view kRepeatTooDeep = "#repeat nested too deeply";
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
