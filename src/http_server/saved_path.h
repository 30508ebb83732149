#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::http_server {

inline constexpr std::string_view DEFAULT_EXTENSION = "jpg";

// The extension of the name the phone sent: the text after the last dot of its last component,
// "/" and "\" both separating components. "jpg" when the component has no dot, only a leading
// one, or is "..". An extension that cannot be part of a file name as the reported path gives it
// (a control character, invalid UTF-8, too long for the file system) is "jpg" as well.
std::string upload_extension(std::string_view filename);

// Where an upload is saved: directly in the upload folder, whatever the name.
std::filesystem::path saved_path(const std::filesystem::path& upload_dir, std::string_view id,
                                 std::string_view filename);

}  // namespace velmora::http_server
