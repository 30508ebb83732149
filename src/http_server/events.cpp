/*
 * Announces the stages of an upload to the app as named events with JSON bodies. The started and
 * uploaded events share one body of id, name and path and differ in the time key added to it; the
 * failed event carries the error text and no path. The bodies pass through emit_sorted before they
 * reach the app.
 */
#include "http_server/events.h"

#include "core/times.h"

namespace velmora::http_server {
namespace {

void emit_sorted(shell::App& app, std::string_view event, const nlohmann::json& payload) {
  // nlohmann::json keeps its keys sorted; the ordered copy keeps that order on the wire.
  app.emit(event, nlohmann::ordered_json(payload));
}

nlohmann::json payload(const std::string& id, const std::string& filename,
                       const std::string& path) {
  return {{"file_id", id}, {"filename", filename}, {"file_path", path}};
}

}  // namespace

// The nlohmann::json in the middle sorts by key, in nested objects too, and the copy back keeps
// that order: {"b":1,"a":2} becomes {"a":2,"b":1}.
nlohmann::ordered_json sorted_keys(const nlohmann::ordered_json& object) {
  return nlohmann::ordered_json(nlohmann::json(object));
}

void emit_upload_started(shell::App& app, const std::string& id, const std::string& filename,
                         const std::string& path) {
  auto body = payload(id, filename, path);
  body["start_time"] = core::format_json_time(core::UtcTime::now());
  emit_sorted(app, "file-upload-started", body);
}

void emit_uploaded(shell::App& app, const std::string& id, const std::string& filename,
                   const std::string& path) {
  auto body = payload(id, filename, path);
  body["upload_time"] = core::format_json_time(core::UtcTime::now());
  emit_sorted(app, "file-uploaded", body);
}

void emit_upload_failed(shell::App& app, const std::string& id, const std::string& filename,
                        const std::string& error) {
  emit_sorted(app, "file-upload-failed",
              {{"file_id", id}, {"filename", filename}, {"error", error}});
}

}  // namespace velmora::http_server
