/*
 * Checks how print settings are read from JSON, given either as an object with named keys or as a
 * bare array taken by position. A complete object serves as the base, and small helpers return
 * altered copies of it, so a case shows just what it changes. The first test looks at acceptance
 * and at how the error text begins, the second at the values that come out.
 */
#include "printing/print_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/json_read.h"

namespace velmora::printing {
namespace {

using nlohmann::json;

json full_settings() {
  return {{"printer_name", "test-ipp"},
          {"paper_width_mm", 215.9},
          {"paper_height_mm", 279.4},
          {"photo_width_mm", 127},
          {"photo_height_mm", 177.8},
          {"border_mm", 25.4},
          {"color_mode", "RGB"},
          {"orientation", "Portrait"},
          {"fit_mode", "Fill"},
          {"brightness", 0},
          {"contrast", 0},
          {"saturation", 0},
          {"dpi", 300},
          {"printer_dpi_x", 600},
          {"printer_dpi_y", 600},
          {"printer_icc_path", "/p.icc"}};
}

// The value is taken by copy, so the caller's object stays whole. Erasing a key that is not there
// does nothing, so a misspelt key would leave the record complete without a warning.
json without(json value, const std::vector<std::string>& keys) {
  for (const auto& key : keys) value.erase(key);
  return value;
}

json with(json value, const std::string& key, json field) {
  value[key] = std::move(field);
  return value;
}

// Parentheses turn the vector into an array of its elements; braces could wrap it in one more
// array.
json as_array(std::vector<json> values) { return json(values); }

// The sixteen positions follow the order of the keys in full_settings. The six nulls stand at the
// two photo sizes and the last four places, the same fields that an object may leave out.
std::vector<json> array_values() {
  return {"test-ipp", 215.9, 279.4, nullptr, nullptr, 25.4,    "RGB",   "Portrait",
          "Fill",     0,     0,     0,       nullptr, nullptr, nullptr, nullptr};
}

TEST(PrintSettings, ReadsTheRecordByTheCallingConvention) {
  struct Case {
    std::string label;
    json value;
    std::string error;  // empty: accepted; else the start of the reader's explanation
  };
  auto fifteen = array_values();
  fifteen.pop_back();
  auto seventeen = array_values();
  seventeen.push_back(nullptr);
  // A number counts by its JSON type, not its value: 5 passes, yet 5.0 and 1e1 are floating point
  // and fail in an integer field. 2147483648 is one more than the largest signed 32-bit integer,
  // so there the type is right and the value is not.
  const std::vector<Case> cases = {
      {"all sixteen keys and the front end's own",
       with(full_settings(), "print_brightness_compensation", 15), ""},
      {"optional keys left out",
       without(full_settings(), {"photo_width_mm", "photo_height_mm", "dpi", "printer_dpi_x",
                                 "printer_dpi_y", "printer_icc_path"}),
       ""},
      {"profile path null", with(full_settings(), "printer_icc_path", nullptr), ""},
      {"brightness 5", with(full_settings(), "brightness", 5), ""},
      {"brightness 5.0", with(full_settings(), "brightness", 5.0),
       "PrintSettings, field `brightness`: invalid type: floating point 5"},
      {"brightness 1e1", with(full_settings(), "brightness", json::parse("1e1")),
       "PrintSettings, field `brightness`: invalid type: floating point"},
      {"integer beyond 32 bits", with(full_settings(), "contrast", 2147483648LL),
       "PrintSettings, field `contrast`: invalid value"},
      {"paper width as a string", with(full_settings(), "paper_width_mm", "216"),
       "PrintSettings, field `paper_width_mm`: invalid type: string"},
      {"border missing", without(full_settings(), {"border_mm"}),
       "PrintSettings: missing field `border_mm`"},
      {"empty object", json::object(), "PrintSettings: missing field `printer_name`"},
      {"sixteen values with nulls", as_array(array_values()), ""},
      {"fifteen values", as_array(fifteen), "PrintSettings: invalid length 15"},
      {"seventeen values", as_array(seventeen), "PrintSettings: invalid length 17"},
      {"neither object nor array", json("settings"), "invalid type: string \"settings\""},
  };
  for (const auto& c : cases) {
    const auto read = core::json_read::read<PrintSettings>(c.value);
    if (c.error.empty()) {
      EXPECT_TRUE(read.ok()) << c.label << ": " << (read.ok() ? "" : read.error());
    } else {
      ASSERT_FALSE(read.ok()) << c.label;
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test and the message may go on after it.
      EXPECT_EQ(read.error().rfind(c.error, 0), 0u) << c.label << " gave: " << read.error();
    }
  }
}

TEST(PrintSettings, KeepsTheValuesAsTheBackEndUsesThem) {
  // The whole number 216 goes into a float field, so the rule against mixing number types holds in
  // one direction only.
  const auto read = core::json_read::read<PrintSettings>(
      with(without(full_settings(), {"dpi", "printer_icc_path"}), "paper_width_mm", 216));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->paper_width_mm, 216.0f);
  // The f suffix matters: 279.4 has no exact binary form, and the float that was read would differ
  // from the double 279.4.
  EXPECT_EQ(read->paper_height_mm, 279.4f);
  EXPECT_EQ(read->photo_width_mm, 127.0f);
  EXPECT_FALSE(read->dpi.has_value());
  EXPECT_FALSE(read->printer_icc_path.has_value());
  EXPECT_EQ(read->printer_dpi_x, 600);

  // 1e300 is finite as a double but far above the largest float, about 3.4e38. It is accepted and
  // becomes infinity, so a record that reads well can still hold an unusable paper size.
  const auto huge =
      core::json_read::read<PrintSettings>(with(full_settings(), "paper_height_mm", 1e300));
  ASSERT_TRUE(huge.ok());
  EXPECT_TRUE(std::isinf(huge->paper_height_mm));

  const auto array = core::json_read::read<PrintSettings>(as_array(array_values()));
  ASSERT_TRUE(array.ok());
  EXPECT_EQ(array->printer_name, "test-ipp");
  EXPECT_EQ(array->orientation, "Portrait");
  EXPECT_FALSE(array->photo_width_mm.has_value());
}

}  // namespace
}  // namespace velmora::printing
