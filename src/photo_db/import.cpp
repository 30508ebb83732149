#include "core/base64.h"
#include "core/file_read.h"
#include "core/times.h"
#include "core/utf8.h"
#include "core/uuid.h"
#include "photo_db/database.h"
#include "photo_db/image_codec.h"
#include "photo_db/naming.h"
#include "photo_db/stored_files.h"
#include "photo_db/text.h"
#include "photo_db/text_limits.h"

namespace velmora::photo_db {
namespace {

// The format text when it names an extension, else the name's own extension, else the content.
std::string choose_extension(const std::string& original_name, std::span<const std::uint8_t> data,
                             const std::string& format) {
  if (auto extension = naming::normalize_extension(format)) return *extension;
  if (const auto name = naming::file_name(original_name)) {
    if (const auto text = naming::extension_of(*name)) {
      if (auto extension = naming::normalize_extension(*text)) return *extension;
    }
  }
  return naming::extension_from_content(data);
}

// The format text of an imported file: its known extension as written (lower-cased), else the
// extension of the detected content, else the extension text itself.
std::string format_of_import(const std::optional<std::string>& name,
                             std::span<const std::uint8_t> data) {
  std::optional<std::string> extension;
  if (name) extension = naming::extension_of(*name);
  const std::string text = ascii_lower(extension.value_or("jpg"));
  if (naming::is_known_extension(text)) return text;
  if (detect_format(data)) return naming::extension_from_content(data);
  return text;
}

}  // namespace

DbResult<PreparedPhoto> prepare_photo(std::string original_name, std::vector<std::uint8_t> data,
                                      std::string format) {
  std::string extension = choose_extension(original_name, data, format);
  // The whole decode, resampling and encoding happen before any file is written, so content that
  // turns out damaged half-way leaves nothing behind.
  auto thumbnail = make_thumbnail(data);
  if (!thumbnail) return fail(PhotoDbError::image(std::move(thumbnail).error()));
  return PreparedPhoto{std::move(original_name), std::move(data), std::move(format),
                       std::move(extension), std::move(*thumbnail)};
}

DbResult<PreparedPhoto> prepare_import(ImportFile file) {
  return prepare_photo(std::move(file.name), std::move(file.bytes), std::move(file.format));
}

DbResult<PreparedPhoto> prepare_upload(PhotoUploadRequest request) {
  auto bytes = core::base64::decode(request.data);
  if (!bytes) return fail(PhotoDbError::invalid_image_data());
  return prepare_photo(std::move(request.original_name), std::move(*bytes),
                       std::move(request.format));
}

DbResult<ImportFile> read_import_file(const std::string& path) {
  auto bytes = core::read_regular_file(path);
  if (!bytes) return fail(PhotoDbError::io(std::move(bytes).error()));
  const auto name = naming::file_name(path);
  std::string format = format_of_import(name, *bytes);
  return ImportFile{name.value_or("unknown"), std::move(*bytes), std::move(format)};
}

// The identifier is recorded as pending before the first file is written and cleared once the
// row is in or the files are removed again, so a crash in between leaves names the next start-up
// knows to be unfinished.
DbResult<Photo> PhotoDatabase::add_prepared(const PreparedPhoto& photo) {
  const std::string id = core::new_uuid_v4();
  const core::UtcTime upload_time = core::UtcTime::now();
  const auto file_path = photos_dir_ / (id + "." + photo.extension);
  const auto thumbnail_path = photos_dir_ / ("thum_" + id + ".jpg");
  if (auto recorded = pending_.begin(id); !recorded) return fail(std::move(recorded).error());
  auto added = insert_files_and_row(photo, id, upload_time, file_path, thumbnail_path);
  pending_.clear();
  if (!added) return fail(std::move(added).error());
  return get_photo_by_id(id);
}

DbStatus PhotoDatabase::insert_files_and_row(const PreparedPhoto& photo, const std::string& id,
                                             core::UtcTime upload_time,
                                             const std::filesystem::path& file_path,
                                             const std::filesystem::path& thumbnail_path) {
  NewFiles files;
  if (auto saved = files.write(file_path, photo.data, false); !saved) return saved;
  if (auto saved = files.write(thumbnail_path, photo.thumbnail.jpeg, true); !saved) return saved;
  auto inserted = conn_.run(
      "INSERT INTO photos (id, original_name, file_path, thumbnail_path, file_size, upload_time, "
      "width, height, format) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, capped_text(photo.original_name), core::utf8_lossy(file_path.string()),
      core::utf8_lossy(thumbnail_path.string()), static_cast<std::int64_t>(photo.data.size()),
      core::format_stored_time(upload_time), std::int32_t{photo.thumbnail.width},
      std::int32_t{photo.thumbnail.height}, capped_text(photo.format));
  if (!inserted) return inserted;
  files.keep();
  return {};
}

DbResult<Photo> PhotoDatabase::add_photo(const std::string& original_name,
                                         std::span<const std::uint8_t> data,
                                         const std::string& format) {
  auto prepared = prepare_photo(original_name, {data.begin(), data.end()}, format);
  if (!prepared) return fail(std::move(prepared).error());
  return add_prepared(*prepared);
}

DbResult<Photo> PhotoDatabase::import_photo_from_path(const std::string& path) {
  auto file = read_import_file(path);
  if (!file) return fail(std::move(file).error());
  auto prepared = prepare_import(std::move(*file));
  if (!prepared) return fail(std::move(prepared).error());
  return add_prepared(*prepared);
}

}  // namespace velmora::photo_db
