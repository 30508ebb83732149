#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// How a photo's stored file extension and format text are chosen from its name and content.
namespace velmora::photo_db::naming {

// "jpg"/"jpeg" -> "jpg", "png", "bmp", "gif", "tif"/"tiff" -> "tif", "webp"; compared after
// lower-casing ASCII letters. Other texts give nothing.
std::optional<std::string> normalize_extension(std::string_view text);

// True for the eight texts normalize_extension accepts, as given (already lower-cased).
bool is_known_extension(std::string_view lowered);

// The extension for the format detected in the content: "png", "gif", "webp", "tif", "bmp", and
// "jpg" for JPEG and for content whose format is not detected.
std::string extension_from_content(std::span<const std::uint8_t> data);

// The last path component, "/" and "\" both separating; nothing for a root or "..".
std::optional<std::string> file_name(std::string_view path);

// The text after the last "." of a file name, unless that "." starts the name ("" for a name
// ending in "."); nothing when there is no such ".".
std::optional<std::string> extension_of(std::string_view name);

// True for the names the library gives its stored files: "{id}.{ext}" with one of the stored
// extensions and "thum_{id}.jpg", the identifier a lower-case version-4 UUID.
bool is_library_file_name(std::string_view name);

}  // namespace velmora::photo_db::naming
