#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "shell/app.h"

namespace velmora::http_server {

// The object with its keys written sorted by name, as the upload events and the upload reply
// carry them.
nlohmann::ordered_json sorted_keys(const nlohmann::ordered_json& object);

// "file-upload-started": a "file" part has begun with its first byte.
void emit_upload_started(shell::App& app, const std::string& id, const std::string& filename,
                         const std::string& path);
// "file-uploaded": the file is saved and registered.
void emit_uploaded(shell::App& app, const std::string& id, const std::string& filename,
                   const std::string& path);
// "file-upload-failed": an announced part ended without being saved; `error` is the one-line
// reason.
void emit_upload_failed(shell::App& app, const std::string& id, const std::string& filename,
                        const std::string& error);

}  // namespace velmora::http_server
