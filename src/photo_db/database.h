#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_text.h"
#include "core/times.h"
#include "photo_db/catalog.h"
#include "photo_db/errors.h"
#include "photo_db/image_codec.h"
#include "photo_db/pending_additions.h"
#include "photo_db/photo.h"
#include "photo_db/sqlite.h"
#include "photo_db/stored_files.h"

namespace velmora::photo_db {

// A file to import as read from its path: the name, the bytes and the format text.
struct ImportFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::string format;
};

// Reads a file to import; it needs no library, so it runs before the library lock is taken and a
// slow read holds up no other library operation. A file that is not a regular one, or is over the
// size limit of a whole-file read, is an IO error.
DbResult<ImportFile> read_import_file(const std::string& path);

// The part of an addition that needs no library: the photo's bytes, name and format text, the
// stored extension chosen, the photo decoded and its thumbnail made. It runs before the library
// lock is taken, so a large decode holds up no other library operation.
struct PreparedPhoto {
  std::string original_name;
  std::vector<std::uint8_t> data;
  std::string format;
  std::string extension;
  Thumbnail thumbnail;
};
DbResult<PreparedPhoto> prepare_photo(std::string original_name, std::vector<std::uint8_t> data,
                                      std::string format);
DbResult<PreparedPhoto> prepare_import(ImportFile file);
// The upload's data decoded from base64 ("Invalid image data" otherwise), then prepared.
DbResult<PreparedPhoto> prepare_upload(PhotoUploadRequest request);

// A prepared photo's stored files, written under a new identifier that is recorded as pending
// first. The names are new, so the files are written without the library lock; unless the row
// goes in (`keep`), they are removed again, and the record ends, when this is destroyed.
class StagedPhoto {
 public:
  StagedPhoto(const PendingAdditions& pending, const std::filesystem::path& photos_dir,
              const PreparedPhoto& photo);
  StagedPhoto(const StagedPhoto&) = delete;
  StagedPhoto& operator=(const StagedPhoto&) = delete;
  ~StagedPhoto();

  // Records the identifier, then writes the photo file and the thumbnail.
  DbStatus write();
  void keep() { files_->keep(); }

  const PreparedPhoto& photo() const { return photo_; }
  const std::string& id() const { return id_; }
  const std::filesystem::path& file_path() const { return file_path_; }
  const std::filesystem::path& thumbnail_path() const { return thumbnail_path_; }

 private:
  const PendingAdditions& pending_;
  const PreparedPhoto& photo_;
  std::string id_;
  std::filesystem::path file_path_;
  std::filesystem::path thumbnail_path_;
  bool recorded_ = false;
  std::optional<NewFiles> files_{std::in_place};
};

// What the start-up's look at the photos folder found.
struct FolderSweep {
  std::size_t removed = 0;   // files of additions a crash cut short, removed
  std::size_t unlisted = 0;  // photo files that no row names, left where they are
};

// The photo library: one SQLite connection and the folder of stored photos and thumbnails. It is
// used by one thread at a time, behind the library lock of PhotoDbState.
class PhotoDatabase {
 public:
  // Opens (or creates) the database, creates the photos folder, the schema and the missing
  // default rows.
  static DbResult<PhotoDatabase> open(const std::filesystem::path& db_path,
                                      const std::filesystem::path& photos_dir);

  PhotoDatabase(PhotoDatabase&&) noexcept = default;
  PhotoDatabase& operator=(PhotoDatabase&&) = delete;

  const std::filesystem::path& photos_dir() const { return photos_dir_; }

  // Schema and seed rows.
  DbStatus init_tables();
  DbStatus seed_default_frame_sizes();
  DbStatus seed_default_mat_boards();

  // Photo records.
  DbResult<PhotoList> get_all_photos();
  // The same listing as its reply's JSON text, written row by row without holding the rows.
  DbResult<core::JsonText> get_all_photos_json();
  DbResult<Photo> get_photo_by_id(std::string_view id);

  const PendingAdditions& pending_additions() const { return pending_; }

  // Import: the row of a staged photo, its `upload_time` the moment of the insert.
  DbResult<Photo> add_staged(const StagedPhoto& staged);
  // Stages the prepared photo and adds it.
  DbResult<Photo> add_prepared(const PreparedPhoto& photo);
  DbResult<Photo> add_photo(const std::string& original_name, std::span<const std::uint8_t> data,
                            const std::string& format);
  DbResult<Photo> import_photo_from_path(const std::string& path);

  // Removes the files of additions recorded as pending that no row names (none when `fresh`, a
  // database just created), forgets the record, and counts the photo files no row names.
  DbResult<FolderSweep> sweep_photos_folder(bool fresh);

  // Removal and usage records.
  DbStatus delete_photo(std::string_view id);
  DbResult<std::uint32_t> delete_all_photos();
  DbStatus record_photo_selection(std::string_view id);
  DbStatus record_print_operation(const PrintRecordRequest& request);

  // Frame-size catalogue.
  DbResult<std::vector<FrameSize>> get_all_frame_sizes();
  DbResult<FrameSize> create_frame_size(const FrameSizeCreateRequest& request);
  DbResult<FrameSize> update_frame_size(const FrameSizeUpdateRequest& request);
  DbStatus delete_frame_size(std::string_view id);

  // Mat-board catalogue.
  DbResult<std::vector<MatBoard>> get_all_mat_boards();
  DbResult<MatBoard> create_mat_board(const MatBoardCreateRequest& request);
  DbResult<MatBoard> update_mat_board(const MatBoardUpdateRequest& request);
  DbStatus delete_mat_board(std::string_view id);

 private:
  PhotoDatabase(Connection conn, std::filesystem::path photos_dir, PendingAdditions pending)
      : conn_(std::move(conn)), photos_dir_(std::move(photos_dir)), pending_(std::move(pending)) {}

  // Deletes a catalogue row unless it is a default one, which is refused with `refusal`.
  DbStatus delete_custom_row(std::string_view table, std::string_view id, std::string_view refusal);
  DbResult<std::vector<float>> mat_board_widths(std::string_view board_id);
  DbStatus insert_mat_board_widths(std::string_view board_id, const std::vector<float>& widths);
  DbStatus write_mat_board_update(const MatBoardUpdateRequest& request);

  Connection conn_;
  std::filesystem::path photos_dir_;
  PendingAdditions pending_;           // beside the database: the folder "photos.db-pending"
  std::size_t last_listing_size_ = 0;  // the length of the last listing's text
};

}  // namespace velmora::photo_db
