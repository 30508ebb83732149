#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace velmora::http_server {

// The phone address always names the port the page starts the server on.
inline constexpr std::uint16_t PHONE_UPLOAD_PORT = 9181;
inline constexpr int QR_MODULE_PIXELS = 8;
// Readers need four light modules around the code to find it.
inline constexpr int QR_QUIET_ZONE_MODULES = 4;
// A documentation address (TEST-NET-1): connecting a UDP socket to it sends nothing and only
// makes the system choose the default route.
inline constexpr std::string_view ROUTE_PROBE_ADDRESS = "192.0.2.1";

// The local IPv4 address of the adapter that carries the default route; nothing after any failure.
std::optional<std::string> local_ip_address();

// "http://{host}:9181/?token={token}", the host "localhost" when none is given.
std::string phone_address(const std::optional<std::string>& host, std::string_view token);

// A square 8-bit greyscale picture: dark modules 0, light 255, inside its quiet zone.
struct QrPicture {
  int side = 0;
  std::vector<std::uint8_t> pixels;  // row by row
};

// The QR code of the text's bytes at level M, smallest version, mask by the penalty rules.
core::Result<QrPicture> render_qr(std::string_view text);
core::Result<std::vector<std::uint8_t>> encode_png(const QrPicture& picture);

// "data:image/png;base64,..." of the text's QR code, or the command's error text.
core::Result<std::string> qr_code_data_url(std::string_view text);

}  // namespace velmora::http_server
