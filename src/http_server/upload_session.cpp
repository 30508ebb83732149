/*
 * Takes the parts of one multipart form as they arrive, gathers each file in memory and writes it
 * to disk only after it has passed as a readable photo. begin_part closes the part before it,
 * receive fills the current one, end_of_form closes the last, and answer then reports the outcome.
 * A bad part is dropped and the form goes on; a status in stopped_with_ ends the whole upload. The
 * current part lives in current_, which is empty between parts and while a part is skipped.
 */
#include "http_server/upload_session.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

#include "core/json_write.h"
#include "core/utf8.h"
#include "core/uuid.h"
#include "http_server/diagnostics.h"
#include "http_server/events.h"
#include "http_server/file_ops.h"
#include "http_server/limits.h"
#include "http_server/saved_path.h"
#include "image_codec/image_format.h"
#include "photo_db/image_codec.h"

namespace velmora::http_server {
namespace {

constexpr std::string_view UPLOAD_FIELD = "file";
constexpr std::string_view UNKNOWN_NAME = "unknown";

// The result also ends up in the JSON of answer(), where dump() throws on invalid UTF-8.
std::string or_unknown(const std::string& name) {
  return name.empty() ? std::string(UNKNOWN_NAME) : core::utf8_lossy(name);
}

std::string os_error_marker(int os_error) {
  return os_error == 0 ? "none" : std::to_string(os_error);
}

}  // namespace

UploadSession::UploadSession(const AppState& state, std::size_t declared_length)
    : state_(state), declared_length_(declared_length) {
  out_line("Starting file upload processing...");
}

bool UploadSession::begin_part(const PartHead& part) {
  // The arrival of the next part is what ends the one before, so that one is checked and saved
  // first.
  if (!finish_part()) return false;
  const std::string name = or_unknown(part.name);
  out_line("Processing multipart field: " + name);
  if (name != UPLOAD_FIELD) {
    out_line("Skipping non-file field: " + name);
    // current_ is empty here, so receive ignores this field's content.
    return true;
  }
  FilePart file{core::new_uuid_v4(), or_unknown(part.filename), {}, {}, {}};
  out_line("Processing file: " + file.filename + " (ID: " + file.id + ")");
  file.path = saved_path(state_.upload_dir, file.id, file.filename);
  file.path_text = core::utf8_lossy(file.path.string());
  out_line("Saving file to: " + file.path_text);
  current_ = std::move(file);
  return true;
}

// Must run before the piece is parsed, since receive works out from it what the body can still
// hold. With 1000 bytes declared and pieces of 300 and 400, a part that begins in the second piece
// reserves 1000 - 300 = 700.
void UploadSession::count_body(std::size_t length) {
  body_bytes_before_piece_ = body_bytes_;
  body_bytes_ += length;
}

// A part is announced with its first byte, so that an empty part never shows on the desktop. The
// whole part is then gathered in memory: at once as much as the declared body can still hold.
bool UploadSession::receive(std::string_view content) {
  if (!current_) return true;
  FilePart& part = *current_;
  if (!part.announced) {
    emit_upload_started(*state_.app_handle, part.id, part.filename, part.path_text);
    part.announced = true;
    // The min keeps the unsigned difference from wrapping when more has come than was declared:
    // 100 declared and 150 read leaves 0.
    const std::size_t left =
        declared_length_ - std::min(declared_length_, body_bytes_before_piece_);
    if (!part.content.reserve(std::min(left, MAX_REQUEST_BODY_SIZE))) return out_of_memory();
  }
  if (!part.content.append(content.data(), content.size())) return out_of_memory();
  // The check runs once, as soon as enough bytes are there. It may reset current_ and so destroy
  // what part refers to; nothing may use part after it.
  return part.checked || part.content.size() < image_codec::FORMAT_SIGNATURE_BYTES ||
         check_signature();
}

// Nothing that is not a photo is kept: the part is dropped at once and the form read on.
bool UploadSession::check_signature() {
  current_->checked = true;
  // substr stops at the end of the content, so a shorter part is judged by the bytes it has.
  const auto leading = current_->content.view().substr(0, image_codec::FORMAT_SIGNATURE_BYTES);
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(leading.data()), leading.size());
  if (image_codec::detect_format(bytes)) return true;
  err_line("Not a photo: " + current_->filename);
  fail_part("The file is not a JPEG, PNG, GIF, BMP, WebP or TIFF photo");
  return true;
}

// current_ is kept, so that end_of_form can still report the part as failed with this cause.
bool UploadSession::out_of_memory() {
  out_of_memory_ = true;
  return false;
}

void UploadSession::end_of_form(bool complete, const std::optional<std::string>& body_failure) {
  if (stopped_with_) return;
  // A form that breaks off loses only its unfinished part; files saved earlier stay, and answer
  // still reports them with 200.
  if (complete) {
    if (!finish_part()) return;
  } else if (current_) {
    const std::string cause = body_failure     ? *body_failure
                              : out_of_memory_ ? "not enough memory for the part"
                                               : "the multipart form could not be read to its end";
    err_line("Error reading file " + current_->filename + ": " + cause);
    fail_part(cause);
  }
  out_line("Finished processing multipart fields. Total files: " + std::to_string(file_count_));
}

// The part's one closing event, when it was announced; the part is done with either way.
void UploadSession::fail_part(const std::string& reason) {
  if (current_ && current_->announced) {
    emit_upload_failed(*state_.app_handle, current_->id, current_->filename, reason);
  }
  current_.reset();
}

// Returns false so that callers can pass it straight on. The part is gone afterwards, so a reason
// must not refer to text inside it.
bool UploadSession::stop_with(int status, const std::string& reason) {
  stopped_with_ = status;
  fail_part(reason);
  return false;
}

bool UploadSession::finish_part() {
  if (!current_) return true;
  const FilePart& part = *current_;
  const std::size_t size = part.content.size();
  out_line("Read " + std::to_string(size) + " bytes from file: " + part.filename);
  if (size == 0) {
    err_line("Empty file: " + part.filename);
    current_.reset();
    return true;
  }
  // Reached by a part too short for receive to have checked it. The check may drop the part, hence
  // the second look at current_ before part is used again.
  if (!part.checked) check_signature();
  if (!current_) return true;
  if (size > MAX_UPLOAD_FILE_SIZE) {
    const std::string line = "File too large: " + std::to_string(size) +
                             " bytes (max: " + std::to_string(MAX_UPLOAD_FILE_SIZE) + ")";
    err_line(line);
    return stop_with(413, line);
  }
  if (!readable_photo(part)) return true;
  // Asked after the decoding, just before the save, so that a stop during the decoding still keeps
  // the file from being written.
  if (state_.stopped->load()) return stop_with(503, std::string(SERVER_STOPPED));
  if (!save(part)) return false;
  record(part);
  current_.reset();
  return true;
}

// Decoded as the library decodes it when the desktop takes it in, thumbnail and all: what it would
// refuse (damaged, cut short, over the decoding limit) is neither kept nor announced as received,
// and the phone hears that it failed. The thumbnail itself is not kept.
bool UploadSession::readable_photo(const FilePart& part) {
  const auto content = part.content.view();
  auto checked = photo_db::make_thumbnail(
      std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
  if (checked) return true;
  err_line("Not a readable photo: " + part.filename + ": " + checked.error());
  fail_part("The photo cannot be read: " + checked.error());
  // False means only that this part was dropped; finish_part turns it into true and the form goes
  // on.
  return false;
}

bool UploadSession::save(const FilePart& part) {
  const auto& folder = state_.upload_dir;
  // Repeated for each file, since the folder may have been removed after the server started.
  if (auto created = create_folder(folder); !created) {
    const std::string line = "Failed to create upload directory " +
                             core::utf8_lossy(folder.string()) + ": " + created.error().text;
    err_line(line);
    return stop_with(500, line);
  }
  if (auto written = write_whole_file(part.path, part.content.view()); !written) {
    const FileError& error = written.error();
    const std::string line =
        "Failed to save file " + part.filename + " to " + part.path_text + ": " + error.text;
    err_line(line);
    err_line("Error details: kind=" + error.kind +
             ", raw_os_error=" + os_error_marker(error.os_error));
    return stop_with(500, line);
  }
  out_line("Successfully saved file: " + part.path_text + " (" +
           std::to_string(part.content.size()) + " bytes)");
  return true;
}

// The file enters the registry before it is announced, so whoever reacts to the event by asking
// for the list finds it there.
void UploadSession::record(const FilePart& part) {
  UploadedFile file{part.id, part.filename, part.path_text, core::UtcTime::now()};
  state_.uploaded_files->insert(file);
  out_line("Added file " + file.id + " to uploaded files registry");
  saved_.push_back(file);
  ++file_count_;
  emit_uploaded(*state_.app_handle, file.id, file.filename, file.file_path);
}

// The phone learns what it sent, never where the desktop keeps it.
Response UploadSession::answer() const {
  // A stop outweighs earlier successes: after two saved files and one too large the answer is a
  // bare 413, though the two stay saved. With no stop and nothing saved it is 400.
  if (stopped_with_ || file_count_ == 0) return Response::empty(stopped_with_.value_or(400));
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const auto& file : saved_) {
    auto record = sorted_keys(core::json_write::write(file));
    record.erase("file_path");
    files.push_back(std::move(record));
  }
  nlohmann::ordered_json summary = {
      {"file_count", file_count_},
      {"files", std::move(files)},
      {"message", "Successfully uploaded " + std::to_string(file_count_) + " file(s)"},
      {"success", true}};
  return Response::text(200, summary.dump(), "application/json");
}

}  // namespace velmora::http_server
