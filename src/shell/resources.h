#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "shell/context.h"

namespace velmora::shell {

// The file that answers a request path of the application's origin: the path itself, then with
// ".html", then with "/index.html" appended, then the page host; none when even that is missing.
std::optional<EmbeddedFile> resolve_request(std::span<const EmbeddedFile> files,
                                            std::string_view request_path);

// The Content-Type a file is served with, by its extension.
std::string_view content_type(std::string_view path);

}  // namespace velmora::shell
