#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_server/content_buffer.h"
#include "http_server/http_message.h"
#include "http_server/multipart_parser.h"
#include "http_server/state.h"

namespace velmora::http_server {

// One request's walk through its multipart form. The form's reader pushes parts: a part ends when
// the next one begins or the form ends, and only then is it saved. A part is announced with its
// first byte, after which it always ends with exactly one event: saved, or failed with the reason.
// Every call blocks on files: make them on the pool for blocking work.
class UploadSession {
 public:
  UploadSession(const AppState& state, std::size_t declared_length);

  // The readers' callbacks; false stops reading at once. `count_body` is told of every piece of
  // the body as it arrives, before the form's reader sees it.
  void count_body(std::size_t length);
  bool begin_part(const PartHead& part);
  bool receive(std::string_view content);
  // The form has been read as far as it goes: to its end when `complete`, else cut off, for the
  // body's reason when the body failed.
  void end_of_form(bool complete, const std::optional<std::string>& body_failure);
  Response answer() const;

 private:
  struct FilePart {
    std::string id;
    std::string filename;
    std::filesystem::path path;
    std::string path_text;
    ContentBuffer content;
    bool announced = false;
    bool checked = false;
  };

  bool finish_part();
  bool check_signature();
  bool readable_photo(const FilePart& part);
  bool save(const FilePart& part);
  void record(const FilePart& part);
  void fail_part(const std::string& reason);
  bool stop_with(int status, const std::string& reason);
  bool out_of_memory();

  const AppState& state_;
  std::size_t declared_length_;
  std::optional<FilePart> current_;
  std::size_t body_bytes_ = 0;
  std::size_t body_bytes_before_piece_ = 0;
  bool out_of_memory_ = false;
  std::vector<UploadedFile> saved_;
  std::int32_t file_count_ = 0;
  std::optional<int> stopped_with_;
};

}  // namespace velmora::http_server
