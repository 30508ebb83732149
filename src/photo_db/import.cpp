/*
 * Turns a photo's bytes, from an upload, a path or a caller, into a stored file, a thumbnail file
 * and a database row. The work has two halves. Preparing chooses the extension and makes the
 * thumbnail in memory, without touching the database or the library's folder. Adding then takes a
 * prepared photo through StagedPhoto: first a pending record, then both files, then the row, and
 * last keep(). A failure on the way is returned to the caller while the staged object's destructor
 * clears up.
 */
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
  // Both "JPEG" and "jpg" settle on "jpg" here; an unlisted format text such as "heic" falls
  // through to the name.
  if (auto extension = naming::normalize_extension(format)) return *extension;
  // The name is cut to its last component first, so that a dot in a folder does not count:
  // "a.png/photo" has no extension and is decided by content.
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
  // A missing extension counts as "jpg", which is a known one, so such a name is settled without
  // looking at the content.
  const std::string text = ascii_lower(extension.value_or("jpg"));
  if (naming::is_known_extension(text)) return text;
  // Detection is asked separately because extension_from_content also answers "jpg" for content it
  // cannot place. "scan.dat" with PNG content gives "png"; with undetected content it stays "dat".
  if (detect_format(data)) return naming::extension_from_content(data);
  return text;
}

}  // namespace

DbResult<PreparedPhoto> prepare_photo(std::string original_name, std::vector<std::uint8_t> data,
                                      std::string format) {
  // Must run before the return statement, which moves the name, bytes and format away.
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
  // A path that ends in no usable component, such as "/" or "..", still imports, under the name
  // "unknown".
  const auto name = naming::file_name(path);
  // Worked out before the next line moves the bytes into the result.
  std::string format = format_of_import(name, *bytes);
  return ImportFile{name.value_or("unknown"), std::move(*bytes), std::move(format)};
}

// Only chooses the identifier and the two paths; nothing is written yet. Both names must keep the
// form naming::is_library_file_name accepts, or the folder sweep would pass them over. Members
// initialise in declaration order, so id_ has to be declared before the paths built from it.
StagedPhoto::StagedPhoto(const PendingAdditions& pending, const std::filesystem::path& photos_dir,
                         const PreparedPhoto& photo)
    : pending_(pending),
      photo_(photo),
      id_(core::new_uuid_v4()),
      file_path_(photos_dir / (id_ + "." + photo.extension)),
      thumbnail_path_(photos_dir / ("thum_" + id_ + ".jpg")) {}

// The files go before the record ends, so a crash in between leaves no file it does not name.
StagedPhoto::~StagedPhoto() {
  files_.reset();
  // recorded_ stays false when begin() failed, and then there is no record to end.
  if (recorded_) pending_.end(id_);
}

DbStatus StagedPhoto::write() {
  // The record comes before either file, so that after a crash the sweep can tell this addition's
  // files from photos the database merely lost.
  if (auto recorded = pending_.begin(id_); !recorded) return recorded;
  recorded_ = true;
  if (auto saved = files_->write(file_path_, photo_.data, false); !saved) return saved;
  return files_->write(thumbnail_path_, photo_.thumbnail.jpeg, true);
}

DbResult<Photo> PhotoDatabase::add_staged(const StagedPhoto& staged) {
  const PreparedPhoto& photo = staged.photo();
  auto inserted = conn_.run(
      "INSERT INTO photos (id, original_name, file_path, thumbnail_path, file_size, upload_time, "
      "width, height, format) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      staged.id(), capped_text(photo.original_name), core::utf8_lossy(staged.file_path().string()),
      core::utf8_lossy(staged.thumbnail_path().string()),
      static_cast<std::int64_t>(photo.data.size()), core::format_stored_time(core::UtcTime::now()),
      std::int32_t{photo.thumbnail.width}, std::int32_t{photo.thumbnail.height},
      capped_text(photo.format));
  if (!inserted) return fail(std::move(inserted).error());
  // Read back so that the caller gets the row as stored, for instance with its capped texts.
  return get_photo_by_id(staged.id());
}

DbResult<Photo> PhotoDatabase::add_prepared(const PreparedPhoto& photo) {
  StagedPhoto staged(pending_, photos_dir_, photo);
  if (auto written = staged.write(); !written) return fail(std::move(written).error());
  auto added = add_staged(staged);
  // Reached only once the row is in; on an earlier return the files go first and the record after
  // them, as staged leaves scope.
  if (added) staged.keep();
  return added;
}

DbResult<Photo> PhotoDatabase::add_photo(const std::string& original_name,
                                         std::span<const std::uint8_t> data,
                                         const std::string& format) {
  // The span is copied because a prepared photo owns its bytes.
  auto prepared = prepare_photo(original_name, {data.begin(), data.end()}, format);
  if (!prepared) return fail(std::move(prepared).error());
  return add_prepared(*prepared);
}

DbResult<Photo> PhotoDatabase::import_photo_from_path(const std::string& path) {
  auto file = read_import_file(path);
  if (!file) return fail(std::move(file).error());
  // For "a.JPEG" the format read from the path is "jpeg", which the row keeps, while the stored
  // file's extension becomes "jpg".
  auto prepared = prepare_import(std::move(*file));
  if (!prepared) return fail(std::move(prepared).error());
  return add_prepared(*prepared);
}

}  // namespace velmora::photo_db
