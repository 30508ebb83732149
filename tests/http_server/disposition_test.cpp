/*
 * Checks read_disposition against fixed lines and then against a regular expression. Both tests go
 * through read, which turns the result into an optional Expected, so a refused line and a read one
 * compare in one EXPECT_EQ. The table fixes the answers by hand, while the second test builds its
 * lines by counting through combinations and takes the answers from std::regex.
 */
#include "http_server/disposition.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace velmora::http_server {
namespace {

struct Expected {
  std::string name;
  std::string filename;
  // Lets two optionals be compared whole: equal when both are empty, or when both fields agree.
  bool operator==(const Expected&) const = default;
};

std::optional<Expected> read(std::string_view line) {
  const auto head = read_disposition(line);
  if (!head) return std::nullopt;
  return Expected{head->name, head->filename};
}

TEST(Disposition, ReadsTheNameAndFileNameAsBrowsersWriteThem) {
  const struct {
    std::string line;
    // Empty when the line must be refused. A line without a file name is still read, with filename
    // "".
    std::optional<Expected> read;
  } cases[] = {
      {R"(Content-Disposition: form-data; name="file"; filename="a.png")",
       Expected{"file", "a.png"}},
      {R"(content-disposition:form-data;name="note")", Expected{"note", ""}},
      {R"(CONTENT-DISPOSITION: FORM-DATA; NAME="f"; FILENAME="B.JPG"  )", Expected{"f", "B.JPG"}},
      {R"(Content-Disposition: form-data; name=""; filename="")", Expected{"", ""}},
      {R"(Content-Disposition: form-data; name="file"; filename="a"b.png")",
       Expected{"file", "a\"b.png"}},
      {R"(Content-Disposition: form-data; name="a"b"; filename="c")", Expected{"a\"b", "c"}},
      {R"(Content-Disposition: form-data; name="file"; filename="a.png"; filename*=UTF-8''b.png)",
       Expected{"file", "a.png"}},
      {R"(Content-Disposition: form-data; name="file"; filename*=UTF-8''b.png)",
       Expected{"file", ""}},
      // The file name's parameter before the name, other parameters, another header: not read.
      {R"(Content-Disposition: form-data; filename="a.png"; name="file")", std::nullopt},
      {R"(Content-Disposition: form-data; name="file"; size=3)", std::nullopt},
      {R"(Content-Disposition: attachment; name="file")", std::nullopt},
      {R"(Content-Type: image/png)", std::nullopt},
      {R"(Content-Disposition: form-data; name="file)", std::nullopt},
      {"Content-Disposition: form-data; name=\"fi\rle\"", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.line), c.read) << c.line;
  }
}

// The rule the reader keeps, written as a pattern: the reader gives what it matches on every line
// made of the pieces that make a disposition line hard to read.
TEST(Disposition, AgreesWithTheRuleOnEveryShortMixOfTrickyPieces) {
  // The lazy groups still grow until the whole line fits, so name="a"b" gives a"b. The dot matches
  // no line break: "\r" inside a name refuses the line, while \s* takes it between parameters.
  const std::regex rule(
      R"~(^Content-Disposition:\s*form-data;\s*name="(.*?)"(?:;\s*filename="(.*?)")?(?:;\s*filename\*=\S+)?\s*$)~",
      std::regex_constants::icase);
  const std::vector<std::string> pieces = {
      "\"", ";", " ", "a", "\r", "filename=\"", "; FileName=\"", ";filename*=x"};
  // Leaves the name's quote open, so a line matches only if some piece closes it.
  const std::string start = "Content-Disposition: form-data; name=\"";
  std::size_t compared = 0;
  std::vector<std::size_t> digits(5, 0);
  for (;;) {
    std::string line = start;
    for (const std::size_t d : digits) line += pieces[d];
    std::smatch match;
    std::optional<Expected> expected;
    // An unmatched second group gives "", the same as an empty file name.
    if (std::regex_match(line, match, rule)) expected = Expected{match[1].str(), match[2].str()};
    ASSERT_EQ(read(line), expected) << line;
    ++compared;
    // Counts up like an odometer with the first digit fastest: 7,0,0,0,0 becomes 0,1,0,0,0.
    // Running past the last digit means all combinations were seen.
    std::size_t at = 0;
    while (at < digits.size() && ++digits[at] == pieces.size()) digits[at++] = 0;
    if (at == digits.size()) break;
  }
  // Eight pieces in five places: 8^5 lines.
  EXPECT_EQ(compared, 32'768u);
}

}  // namespace
}  // namespace velmora::http_server
