#include "http_server/disposition.h"

#include <vector>

namespace velmora::http_server {
namespace {

constexpr std::size_t NONE = std::string_view::npos;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool ends_line(char c) { return c == '\n' || c == '\r'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `word` (lower case) at `at` in any case.
bool word_at(std::string_view line, std::size_t at, std::string_view word) {
  if (at > line.size() || line.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower(line[at + i]) != word[i]) return false;
  }
  return true;
}

// What the line holds from each position on, worked out once from its end, so that every
// question below is answered without another walk along the line.
class Line {
 public:
  explicit Line(std::string_view text)
      : text_(text),
        next_solid_(text.size() + 1, text.size()),
        next_space_(text.size() + 1, text.size()),
        next_break_(text.size() + 1, text.size()),
        next_closing_(text.size() + 1, NONE),
        blank_from_(text.size() + 1, true) {
    for (std::size_t i = text.size(); i-- > 0;) {
      const char c = text[i];
      next_solid_[i] = is_space(c) ? next_solid_[i + 1] : i;
      next_space_[i] = is_space(c) ? i : next_space_[i + 1];
      next_break_[i] = ends_line(c) ? i : next_break_[i + 1];
      blank_from_[i] = is_space(c) && blank_from_[i + 1];
      next_closing_[i] = c == '"' && ends_well(i + 1) ? i : next_closing_[i + 1];
    }
  }

  std::size_t size() const { return text_.size(); }
  std::string_view text() const { return text_; }
  std::size_t skip_space(std::size_t at) const { return next_solid_[std::min(at, size())]; }

  // After `keyword` (such as `filename="`) following a ";" at `at` and spaces: where its value
  // begins, or NONE.
  std::size_t after_parameter(std::size_t at, std::string_view keyword) const {
    if (at >= size() || text_[at] != ';') return NONE;
    const std::size_t word = skip_space(at + 1);
    return word_at(text_, word, keyword) ? word + keyword.size() : NONE;
  }

  // The rest from `at` is spaces, or an unread "filename*" parameter and spaces.
  bool ends_well(std::size_t at) const {
    if (blank_from_[at]) return true;
    const std::size_t value = after_parameter(at, "filename*=");
    return value != NONE && value < size() && !is_space(text_[value]) &&
           blank_from_[next_space_[value]];
  }

  // The closing quote of a value that begins at `at`: the first quote on the same line after
  // which the rest ends well.
  std::size_t closing_quote(std::size_t at) const {
    const std::size_t quote = next_closing_[at];
    return quote != NONE && quote < next_break_[at] ? quote : NONE;
  }
  std::size_t next_quote_on_line(std::size_t at) const {
    const std::size_t quote = text_.find('"', at);
    return quote != NONE && quote < next_break_[at] ? quote : NONE;
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> next_solid_;
  std::vector<std::size_t> next_space_;
  std::vector<std::size_t> next_break_;
  std::vector<std::size_t> next_closing_;
  std::vector<bool> blank_from_;
};

// Where the name's value begins, after the fixed start of the line; NONE when the line has none.
std::size_t name_value(const Line& line) {
  constexpr std::string_view HEADER = "content-disposition:";
  if (!word_at(line.text(), 0, HEADER)) return NONE;
  const std::size_t form = line.skip_space(HEADER.size());
  if (!word_at(line.text(), form, "form-data;")) return NONE;
  const std::size_t name = line.skip_space(form + 10);
  return word_at(line.text(), name, "name=\"") ? name + 6 : NONE;
}

}  // namespace

std::optional<PartHead> read_disposition(std::string_view text) {
  const Line line(text);
  const std::size_t name = name_value(line);
  if (name == NONE) return std::nullopt;
  // The name ends at its first quote after which a file name, or the end, reads.
  for (std::size_t quote = line.next_quote_on_line(name); quote != NONE;
       quote = line.next_quote_on_line(quote + 1)) {
    const std::string name_text(text.substr(name, quote - name));
    const std::size_t file = line.after_parameter(quote + 1, "filename=\"");
    const std::size_t file_end = file == NONE ? NONE : line.closing_quote(file);
    if (file_end != NONE)
      return PartHead{name_text, std::string(text.substr(file, file_end - file))};
    if (line.ends_well(quote + 1)) return PartHead{name_text, {}};
  }
  return std::nullopt;
}

}  // namespace velmora::http_server
