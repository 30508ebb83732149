/*
 * Feeds multipart form bodies to MultipartParser and compares the parts it reports with a table of
 * expected results. read_in_pieces turns the parser's two callbacks and its return values into a
 * Read, and expect_read checks that against a FormCase. Each table row runs with its body whole,
 * cut in two at each offset and split into single bytes, so parser state carried across feed calls
 * is exercised throughout. Two separate tests cover refusal by a callback and the extraction of
 * the boundary from a content type.
 */
#include "http_server/multipart_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::http_server {
namespace {

// Unreadable means that feed returned false. Unfinished means that feed accepted every piece but
// complete() was still false at the end.
enum class Outcome { complete, unfinished, unreadable };

struct Part {
  std::string name;
  std::string filename;
  std::string content;
  bool operator==(const Part&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. PrintToString
// escapes the content, so CR, LF and binary bytes stay visible in the message.
void PrintTo(const Part& part, std::ostream* out) {
  *out << "{" << part.name << "|" << part.filename << "|" << ::testing::PrintToString(part.content)
       << "}";
}

// After a refusal, parts still holds what was reported before it, so unreadable forms can be
// checked for the parts they began.
struct Read {
  Outcome outcome;
  std::vector<Part> parts;
};

// Feeds `body` in the given pieces, as the server's reader would hand them on.
Read read_in_pieces(std::string_view boundary, const std::vector<std::string_view>& pieces) {
  Read read{Outcome::unfinished, {}};
  // Both callbacks write into read by reference, so read is declared first and outlives the
  // parser. Returning true tells the parser to go on.
  MultipartParser parser(boundary, {[&](const PartHead& head) {
                                      read.parts.push_back({head.name, head.filename, {}});
                                      return true;
                                    },
                                    [&](std::string_view content) {
                                      // Content may come in several calls and is appended to the
                                      // newest part. This relies on the head callback having run
                                      // first, since back() on an empty vector is undefined.
                                      read.parts.back().content.append(content);
                                      return true;
                                    }});
  for (const auto piece : pieces) {
    if (!parser.feed(piece)) {
      read.outcome = Outcome::unreadable;
      return read;
    }
  }
  if (parser.complete()) read.outcome = Outcome::complete;
  return read;
}

// The constants used by FORMS have to stay above it: objects in one source file are initialised in
// order of definition, and the table copies their values while it is being built.
const std::string DISPOSITION = "Content-Disposition: form-data; name=\"file\"; filename=\"a.png\"";

// The boundary XB is fixed here, so a form with another boundary has to spell out its body. The
// last line break belongs to the delimiter that follows and not to the content: part(DISPOSITION,
// "abc") + END yields "abc".
std::string part(const std::string& headers, const std::string& content) {
  return "--XB\r\n" + headers + "\r\n\r\n" + content + "\r\n";
}

const std::string END = "--XB--\r\n";
const std::string LONG_BOUNDARY = std::string(60, '-') + "velmoraLongBoundary0123456789";

// Since 37 is odd, i * 37 modulo 256 takes every byte value once in each 256 steps, so 600 steps
// cover them all. The tail starts a delimiter, breaks it off after 40 of the boundary's 60 dashes,
// and then starts another with "\r\n-", so the parser must give back bytes it had held as a
// possible match.
std::string binary_content() {
  std::string content;
  for (int i = 0; i < 600; ++i) content += static_cast<char>(i * 37);
  return content + "\r\n--" + LONG_BOUNDARY.substr(0, 40) + "\r\r\n-";
}

struct FormCase {
  const char* title;
  std::string boundary;
  std::string body;
  Outcome outcome;
  // Every part begun; of an unfinished or unreadable form the last part's content is not
  // compared, since the handler drops that part.
  std::vector<Part> parts;
};

void PrintTo(const FormCase& form, std::ostream* out) { *out << form.title; }

// The header limit counts the line without its line break: "X-Long: " is 8 bytes, so 8184 more
// make 8192, which is accepted, and 8185 make 8193, which is refused. Position matters too:
// "--XBX" before any part is skipped as preamble, while "--XBjunk" after a part makes the form
// unreadable. A closing delimiter with no part before it leaves the form unfinished.
const FormCase FORMS[] = {
    {"one_file",
     "XB",
     part(DISPOSITION, "abc") + END,
     Outcome::complete,
     {{"file", "a.png", "abc"}}},
    {"note_then_file",
     "XB",
     part("Content-Disposition: form-data; name=\"note\"", "hi") + part(DISPOSITION, "x") + END,
     Outcome::complete,
     {{"note", "", "hi"}, {"file", "a.png", "x"}}},
    {"preamble_is_skipped",
     "XB",
     "junk\r\n--X\r\n" + part(DISPOSITION, "abc") + END,
     Outcome::complete,
     {{"file", "a.png", "abc"}}},
    {"epilogue_is_ignored",
     "XB",
     part(DISPOSITION, "abc") + END + part(DISPOSITION, "no") + END,
     Outcome::complete,
     {{"file", "a.png", "abc"}}},
    {"content_of_line_breaks",
     "XB",
     part(DISPOSITION, "\r\n\r\n") + END,
     Outcome::complete,
     {{"file", "a.png", "\r\n\r\n"}}},
    {"content_ending_in_cr",
     "XB",
     part(DISPOSITION, "ab\r") + END,
     Outcome::complete,
     {{"file", "a.png", "ab\r"}}},
    {"content_with_a_delimiter_begun",
     "XB",
     part(DISPOSITION, "a\r\n--Xc\r\n-") + END,
     Outcome::complete,
     {{"file", "a.png", "a\r\n--Xc\r\n-"}}},
    {"boundary_without_line_break_is_content",
     "XB",
     part(DISPOSITION, "--XB--\r\n") + END,
     Outcome::complete,
     {{"file", "a.png", "--XB--\r\n"}}},
    {"empty_content",
     "XB",
     part(DISPOSITION, "") + END,
     Outcome::complete,
     {{"file", "a.png", ""}}},
    {"no_headers", "XB", "--XB\r\n\r\nx\r\n" + END, Outcome::complete, {{"", "", "x"}}},
    {"quote_inside_the_file_name",
     "XB",
     part("Content-Disposition: form-data; name=\"file\"; filename=\"a\"b.png\"", "x") + END,
     Outcome::complete,
     {{"file", "a\"b.png", "x"}}},
    {"file_name_before_the_name_is_not_read",
     "XB",
     part("Content-Disposition: form-data; filename=\"a.png\"; name=\"file\"", "x") + END,
     Outcome::complete,
     {{"", "", "x"}}},
    {"extended_file_name_is_not_read",
     "XB",
     part("Content-Disposition: form-data; name=\"file\"; filename=\"a.png\"; "
          "filename*=UTF-8''b.png",
          "x") +
         END,
     Outcome::complete,
     {{"file", "a.png", "x"}}},
    {"header_names_in_any_case",
     "XB",
     part("content-type: image/png\r\nCONTENT-DISPOSITION: FORM-DATA; name=\"file\"", "x") + END,
     Outcome::complete,
     {{"file", "", "x"}}},
    {"header_line_of_8192_bytes",
     "XB",
     part("X-Long: " + std::string(8184, 'a') + "\r\n" + DISPOSITION, "x") + END,
     Outcome::complete,
     {{"file", "a.png", "x"}}},
    {"header_line_of_8193_bytes",
     "XB",
     part("X-Long: " + std::string(8185, 'a') + "\r\n" + DISPOSITION, "x") + END,
     Outcome::unreadable,
     {}},
    {"long_boundary_and_binary_content",
     LONG_BOUNDARY,
     "--" + LONG_BOUNDARY + "\r\n" + DISPOSITION + "\r\n\r\n" + binary_content() + "\r\n--" +
         LONG_BOUNDARY + "--\r\n",
     Outcome::complete,
     {{"file", "a.png", binary_content()}}},
    {"no_closing_delimiter",
     "XB",
     part(DISPOSITION, "abc"),
     Outcome::unfinished,
     {{"file", "a.png", ""}}},
    {"closing_delimiter_without_line_break",
     "XB",
     part(DISPOSITION, "abc") + "--XB--",
     Outcome::unfinished,
     {{"file", "a.png", ""}}},
    {"delimiter_followed_by_other_bytes",
     "XB",
     part(DISPOSITION, "abc") + "--XBjunk\r\n" + END,
     Outcome::unreadable,
     {{"file", "a.png", ""}}},
    {"blanks_after_the_delimiter",
     "XB",
     part(DISPOSITION, "abc") + "--XB  \r\n" + END,
     Outcome::unreadable,
     {{"file", "a.png", ""}}},
    {"lines_ending_in_lf_only",
     "XB",
     "--XB\n" + DISPOSITION + "\n\nabc\n--XB--\n",
     Outcome::unfinished,
     {}},
    {"empty_body", "XB", "", Outcome::unfinished, {}},
    {"closing_delimiter_only", "XB", END, Outcome::unfinished, {}},
    {"other_boundary",
     "XB",
     "--XBX\r\n" + DISPOSITION + "\r\n\r\nx\r\n" + END,
     Outcome::unfinished,
     {}},
};

void expect_read(const FormCase& form, const Read& read, const std::string& how) {
  EXPECT_EQ(read.outcome, form.outcome) << how;
  std::vector<Part> parts = read.parts;
  std::vector<Part> expected = form.parts;
  // Only the last part's content is blanked, so earlier parts are still compared in full. If just
  // one list is empty, nothing is blanked and the comparison below fails on the differing sizes.
  if (form.outcome != Outcome::complete && !parts.empty() && !expected.empty()) {
    parts.back().content.clear();
    expected.back().content.clear();
  }
  EXPECT_EQ(parts, expected) << how;
}

class MultipartForms : public ::testing::TestWithParam<FormCase> {};

// The same form however the body is cut into pieces: whole, in two at every offset, byte by byte.
TEST_P(MultipartForms, ReadTheSameInAnyPieces) {
  const FormCase& form = GetParam();
  const std::string_view body = form.body;
  expect_read(form, read_in_pieces(form.boundary, {body}), "whole");
  // Cuts 0 and body.size() pass an empty piece, which must change nothing. The loop ends at the
  // first failure, because the rows with long headers would otherwise repeat it for thousands of
  // offsets.
  for (std::size_t cut = 0; cut <= body.size() && !HasFailure(); ++cut) {
    expect_read(form, read_in_pieces(form.boundary, {body.substr(0, cut), body.substr(cut)}),
                "cut at " + std::to_string(cut));
  }
  std::vector<std::string_view> bytes;
  for (std::size_t at = 0; at < body.size(); ++at) bytes.push_back(body.substr(at, 1));
  expect_read(form, read_in_pieces(form.boundary, bytes), "byte by byte");
}

INSTANTIATE_TEST_SUITE_P(Cases, MultipartForms, ::testing::ValuesIn(FORMS),
                         [](const ::testing::TestParamInfo<FormCase>& info) {
                           // The title becomes part of the test's name, so it must be unique in
                           // the table and hold only letters, digits and underscores.
                           return info.param.title;
                         });

TEST(MultipartParser, RefusalByEitherCallbackStopsTheReading) {
  const std::string body = part(DISPOSITION, "abc") + END;
  for (const bool refuse_head : {true, false}) {
    int contents = 0;
    // The content callback counts its call and then refuses. With the head refused the count stays
    // 0; otherwise it is 1, and the later feed must not raise it.
    MultipartParser parser("XB", {[&](const PartHead&) { return !refuse_head; },
                                  [&](std::string_view) { return ++contents, false; }});
    EXPECT_FALSE(parser.feed(body)) << refuse_head;
    EXPECT_FALSE(parser.feed("more")) << "stays stopped";
    EXPECT_FALSE(parser.complete());
    EXPECT_EQ(contents, refuse_head ? 0 : 1);
  }
}

// Everything after "boundary=" is taken, even a later parameter, as in "XB; charset=utf-8". Quotes
// are removed only as a pair, so a lone quote is itself the boundary, and an empty result counts
// as none.
TEST(MultipartParser, BoundaryIsWhatFollowsItsKeyUnquoted) {
  const struct {
    std::string_view type;
    std::optional<std::string> boundary;
  } cases[] = {
      {"multipart/form-data; boundary=XB", "XB"},
      {"multipart/form-data; boundary=\"a b\"", "a b"},
      {"multipart/form-data; boundary=XB; charset=utf-8", "XB; charset=utf-8"},
      {"multipart/form-data; boundary=\"", "\""},
      {"multipart/form-data; boundary=", std::nullopt},
      {"multipart/form-data; boundary=\"\"", std::nullopt},
      {"multipart/form-data", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(boundary_of(c.type), c.boundary) << c.type;
}

}  // namespace
}  // namespace velmora::http_server
