#pragma once

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_server/content_buffer.h"
#include "http_server/multipart_parser.h"
#include "http_server/state.h"

namespace velmora::http_server {

// One request's walk through its multipart form. The form's reader pushes parts: a part ends when
// the next one begins or the form ends, and only then is its content checked and saved.
class UploadSession {
 public:
  UploadSession(const AppState& state, std::size_t declared_length);

  // The readers' callbacks; false stops reading at once. `count_body` is told of every piece of
  // the body as it arrives, before the form's reader sees it.
  bool count_body(std::size_t length);
  bool begin_part(const PartHead& part);
  bool receive(std::string_view content);
  // The reader has returned; `complete` when the form ended properly.
  void end_of_form(bool complete);
  void answer(httplib::Response& response) const;

 private:
  struct FilePart {
    std::string id;
    std::string filename;
    std::filesystem::path path;
    std::string path_text;
    ContentBuffer content;
  };

  bool finish_part();
  bool save(const FilePart& part);
  void record(const FilePart& part);
  bool stop_with(int status);
  bool out_of_memory();

  const AppState& state_;
  std::size_t declared_length_;
  std::optional<FilePart> current_;
  std::size_t body_bytes_ = 0;
  std::size_t body_bytes_before_piece_ = 0;
  bool body_over_limit_ = false;
  bool out_of_memory_ = false;
  std::vector<UploadedFile> saved_;
  std::int32_t file_count_ = 0;
  std::optional<int> stopped_with_;
};

}  // namespace velmora::http_server
