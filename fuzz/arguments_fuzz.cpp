// Command arguments as the page may send them: any JSON value, read as every argument type and
// record the commands take. Reading must answer a value or an explanation, never throw, and the
// rejection built from the explanation must be well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "core/json_read.h"
#include "core/utf8.h"
#include "photo_db/catalog.h"
#include "photo_db/photo.h"
#include "printing/print_settings.h"
#include "shell/rejections.h"

namespace {

using velmora::core::json_read::Json;

template <class T>
void read_as(const Json& value) {
  auto read = velmora::core::json_read::read<T>(value);
  if (read) return;
  const auto text = velmora::shell::rejections::invalid_argument("command", "key", read.error());
  if (!velmora::core::is_valid_utf8(text)) std::abort();
}

void read_as_every_type(const Json& value) {
  read_as<std::string>(value);
  read_as<bool>(value);
  read_as<std::uint16_t>(value);
  read_as<std::int32_t>(value);
  read_as<std::int64_t>(value);
  read_as<float>(value);
  read_as<velmora::photo_db::PhotoUploadRequest>(value);
  read_as<velmora::photo_db::PrintRecordRequest>(value);
  read_as<velmora::photo_db::FrameSizeCreateRequest>(value);
  read_as<velmora::photo_db::FrameSizeUpdateRequest>(value);
  read_as<velmora::photo_db::MatBoardCreateRequest>(value);
  read_as<velmora::photo_db::MatBoardUpdateRequest>(value);
  read_as<velmora::printing::PrintSettings>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses: parse the rest as JSON, as the bridge does, or take the rest as one
  // string value, well-formed or not, as other callers of the reader may hold.
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    const Json value = Json::parse(rest, nullptr, false);
    if (value.is_discarded()) return 0;
    read_as_every_type(value);
    if (value.is_structured()) {
      for (const auto& item : value) read_as_every_type(item);
    }
  } else {
    read_as_every_type(Json(rest));
  }
  return 0;
}
