/*
 * Finds this machine's local IPv4 address, builds the address a phone opens, and turns text into a
 * QR code as a PNG data URL. The local address comes from asking the system which source address
 * it picked for a connected UDP socket. For the picture, qr_code_data_url runs render_qr,
 * encode_png and the base64 step in turn and stops at the first error, with a prefix that tells
 * which step failed.
 */
#include "http_server/phone_qr.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <png.h>
#include <sys/socket.h>
#include <unistd.h>

#include <qrcodegen.hpp>

#include "core/base64.h"
#include "http_server/access_token.h"

namespace velmora::http_server {
namespace {

// Owns one UDP socket and closes it on leaving the scope, so local_ip_address can return early at
// any step. Copying is barred because two owners would close the same descriptor. A failed
// creation leaves a negative fd, which the caller must check.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

sockaddr_in ipv4(const char* address, std::uint16_t port) {
  sockaddr_in socket_address{};
  socket_address.sin_family = AF_INET;
  socket_address.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &socket_address.sin_addr);
  return socket_address;
}

bool bind_any(const Socket& socket) {
  // Port 0 lets the system pick a free port.
  const sockaddr_in any = ipv4("0.0.0.0", 0);
  return ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
}

bool connect_probe(const Socket& socket) {
  // inet_pton needs a null-terminated string, which a string_view does not promise; the temporary
  // string lives until the call returns.
  const sockaddr_in probe = ipv4(std::string(ROUTE_PROBE_ADDRESS).c_str(), 80);
  return ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&probe), sizeof probe) == 0;
}

}  // namespace

std::optional<std::string> local_ip_address() {
  const Socket socket;
  if (socket.fd() < 0 || !bind_any(socket) || !connect_probe(socket)) return std::nullopt;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  // Connecting has replaced the wildcard address with the source address of the chosen route, and
  // that is what is read back here.
  if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return std::nullopt;
  }
  char text[INET_ADDRSTRLEN];
  if (::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) == nullptr) return std::nullopt;
  return std::string(text);
}

// The host and token are inserted without escaping, so they must already be fit for a URL.
std::string phone_address(const std::optional<std::string>& host, std::string_view token) {
  return "http://" + host.value_or("localhost") + ":" + std::to_string(PHONE_UPLOAD_PORT) + "/?" +
         std::string(TOKEN_PARAMETER) + "=" + std::string(token);
}

core::Result<QrPicture> render_qr(std::string_view text) {
  using qrcodegen::QrCode;
  using qrcodegen::QrSegment;
  // The QR library throws when the text is too long for the largest version; the catch turns that
  // into an error result.
  try {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // Level M as asked: no raising of the level where the version would allow it.
    const QrCode code = QrCode::encodeSegments({QrSegment::makeBytes(bytes)}, QrCode::Ecc::MEDIUM,
                                               QrCode::MIN_VERSION, QrCode::MAX_VERSION, -1, false);
    // The quiet zone is added on both sides. The smallest code has 21 modules, so 21 + 2 * 4 = 29
    // modules and a side of 29 * 8 = 232 pixels.
    const int modules = code.getSize() + 2 * QR_QUIET_ZONE_MODULES;
    QrPicture picture{modules * QR_MODULE_PIXELS, {}};
    picture.pixels.assign(static_cast<std::size_t>(picture.side) * picture.side, 255);
    for (int row = 0; row < picture.side; ++row) {
      for (int column = 0; column < picture.side; ++column) {
        // Outside the code getModule answers light, which draws the quiet zone.
        const int x = column / QR_MODULE_PIXELS - QR_QUIET_ZONE_MODULES;
        // Pixel rows 0 to 31 give -4 to -1, the quiet zone; row 32 is the first row of module 0.
        const int y = row / QR_MODULE_PIXELS - QR_QUIET_ZONE_MODULES;
        if (code.getModule(x, y)) {
          picture.pixels[static_cast<std::size_t>(row) * picture.side + column] = 0;
        }
      }
    }
    return picture;
  } catch (const std::exception& error) {
    return core::Err{std::string(error.what())};
  }
}

// libpng is asked twice: first for the size of the buffer, then for the picture itself. One byte
// per pixel makes the row stride equal to the side.
core::Result<std::vector<std::uint8_t>> encode_png(const QrPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.side);
  image.height = static_cast<png_uint_32>(picture.side);
  image.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  const int stride = picture.side;
  if (!png_image_write_get_memory_size(image, size, 0, picture.pixels.data(), stride, nullptr)) {
    return core::Err{std::string(image.message)};
  }
  std::vector<std::uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, picture.pixels.data(), stride,
                                 nullptr)) {
    return core::Err{std::string(image.message)};
  }
  // The second call sets size to the bytes really written, so the buffer is cut to that length.
  png.resize(size);
  return png;
}

core::Result<std::string> qr_code_data_url(std::string_view text) {
  auto picture = render_qr(text);
  if (!picture) return core::Err{"Failed to generate QR code: " + picture.error()};
  auto png = encode_png(*picture);
  if (!png) return core::Err{"Failed to encode PNG: " + png.error()};
  return "data:image/png;base64," + core::base64::encode(*png);
}

}  // namespace velmora::http_server
