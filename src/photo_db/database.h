#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_text.h"
#include "photo_db/catalog.h"
#include "photo_db/errors.h"
#include "photo_db/photo.h"
#include "photo_db/sqlite.h"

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

  // Import.
  DbResult<Photo> add_photo(const std::string& original_name, std::span<const std::uint8_t> data,
                            const std::string& format);
  DbResult<Photo> import_photo_from_path(const std::string& path);
  DbResult<Photo> add_photo(const ImportFile& file);
  DbResult<Photo> upload_photo(PhotoUploadRequest request);

  // Removes the files in the photos folder that carry a name the library gives its files but
  // that no row names, the leftovers of an addition cut short; answers how many were removed.
  DbResult<std::size_t> remove_orphan_files();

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
  PhotoDatabase(Connection conn, std::filesystem::path photos_dir)
      : conn_(std::move(conn)), photos_dir_(std::move(photos_dir)) {}

  // Deletes a catalogue row unless it is a default one, which is refused with `refusal`.
  DbStatus delete_custom_row(std::string_view table, std::string_view id, std::string_view refusal);
  DbResult<std::vector<float>> mat_board_widths(std::string_view board_id);
  DbStatus insert_mat_board_widths(std::string_view board_id, const std::vector<float>& widths);
  DbStatus write_mat_board_update(const MatBoardUpdateRequest& request);

  Connection conn_;
  std::filesystem::path photos_dir_;
  std::size_t last_listing_size_ = 0;  // the length of the last listing's text
};

}  // namespace velmora::photo_db
