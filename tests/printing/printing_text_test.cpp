/*
 * Checks three pieces of printing text on their own: the trimmed printer name, the numbers and
 * bytes written to the trace, and the address of a printer's web page. The comparisons are of
 * exact strings and need no print service.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "printing/printer_name.h"
#include "printing/printer_preferences.h"
#include "printing/trace_format.h"

namespace velmora::printing {
namespace {

TEST(PrinterName, TrimsTrailingNulsThenWhiteSpace) {
  struct Case {
    std::string name, trimmed;
  };
  using namespace std::string_literals;
  // The s suffix keeps the embedded NULs; a plain literal would end at the first one. The order of
  // trimming shows in "test-ipp\0 ": the blank hides the NUL from the first step, the second
  // removes the blank, and the NUL stays.
  const std::vector<Case> cases = {
      {"test-ipp", "test-ipp"},
      {"  test-ipp \t", "test-ipp"},
      {"test-ipp\0\0"s, "test-ipp"},
      {"  \0\0"s, ""},
      {"\xC2\xA0test-ipp\xE3\x80\x80", "test-ipp"},  // no-break space, ideographic space
      {"test ipp", "test ipp"},
      {"test-ipp\0 "s, "test-ipp\0"s},  // the NUL is not at the end
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xFFname\xFF", "\xFFname\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_printer_name(c.name), c.trimmed) << c.name;
}

TEST(TraceFormat, WritesNumbersAsTheirShortestText) {
  EXPECT_EQ(float_text(215.9f), "215.9");
  EXPECT_EQ(float_text(25.4f), "25.4");
  EXPECT_EQ(float_text(216.0f), "216");
  // The optional form keeps a decimal on whole numbers, 127.0, where the plain form writes 216.
  EXPECT_EQ(optional_float_text(127.0f), "Some(127.0)");
  EXPECT_EQ(optional_float_text(177.8f), "Some(177.8)");
  EXPECT_EQ(optional_float_text(std::nullopt), "None");
  const std::vector<std::uint8_t> bytes{255, 255, 255, 255, 12, 40, 200, 255, 1,
                                        2,   3,   4,   5,   6,  7,  8,   9,   10};
  // Eighteen bytes go in and the first sixteen come out; a shorter input is written whole.
  EXPECT_EQ(first_bytes_text(bytes),
            "[255, 255, 255, 255, 12, 40, 200, 255, 1, 2, 3, 4, 5, 6, 7, 8]");
  EXPECT_EQ(first_bytes_text(std::vector<std::uint8_t>{1, 2}), "[1, 2]");
}

TEST(PrinterPreferences, PercentEncodesTheNameInThePrintersPage) {
  EXPECT_EQ(printer_web_page("test-ipp"), "http://localhost:631/printers/test-ipp");
  // Left bare, the slash would split the name into two path parts, and the question mark or hash
  // would end the path.
  EXPECT_EQ(printer_web_page("a b/c?d#e"), "http://localhost:631/printers/a%20b%2Fc%3Fd%23e");
  EXPECT_EQ(printer_web_page("\xC3\xA9"), "http://localhost:631/printers/%C3%A9");
}

}  // namespace
}  // namespace velmora::printing
