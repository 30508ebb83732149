#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::http_server {

inline constexpr std::size_t MAX_REQUEST_BODY_SIZE = 31'457'280;  // 30 MiB, every route
inline constexpr std::size_t MAX_UPLOAD_FILE_SIZE = 20'971'520;   // 20 MiB; exactly this passes
inline constexpr std::string_view UPLOAD_FOLDER_NAME = "upload";
inline constexpr std::string_view LISTENING_ADDRESS = "0.0.0.0";
inline constexpr std::size_t MAX_REQUEST_HEAD_SIZE = 16'384;  // request line and headers
inline constexpr int LISTEN_BACKLOG = 512;
// Why a request still being served when its server was stopped ends unfinished.
inline constexpr std::string_view SERVER_STOPPED = "the upload server was stopped";

}  // namespace velmora::http_server
