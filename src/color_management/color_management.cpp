#include "color_management/color_management.h"

#include <fcntl.h>
#include <lcms2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include "color_management/color_transform.h"
#include "core/fs_error.h"

namespace velmora::color_management {
namespace {

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

std::string load_error(const std::string& path, const std::string& cause) {
  return "Failed to load printer ICC profile from " + path + ": " + cause;
}

// The whole file, or the system's description of why it cannot be read.
core::Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
  const OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  const int fd = file.fd;
  if (fd < 0) return core::Err{core::errno_text(errno)};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return core::Err{core::errno_text(errno)};
  std::vector<std::uint8_t> bytes;
  try {
    bytes.reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
  } catch (const std::bad_alloc&) {
    return core::Err{core::errno_text(ENOMEM)};
  }
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return core::Err{core::errno_text(errno)};
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

core::Result<Profile> open_destination(const std::string& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return core::Err{load_error(path, bytes.error())};
  clear_lcms_message();
  Profile profile(bytes->empty()
                      ? nullptr
                      : cmsOpenProfileFromMemTHR(nullptr, bytes->data(),
                                                 static_cast<cmsUInt32Number>(bytes->size())));
  if (!profile) return core::Err{load_error(path, "the file is empty or not an ICC profile")};
  return profile;
}

core::Result<Transform> create_transform(Profile source, Profile destination,
                                         const std::string& path) {
  clear_lcms_message();
  // No cache, so that one transform can serve several threads with the same output.
  Transform transform(cmsCreateTransformTHR(nullptr, source.get(), TYPE_RGB_8, destination.get(),
                                            TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
  destination.reset();
  source.reset();
  if (!transform) {
    std::string cause = take_lcms_message();
    if (cause.empty()) cause = "the transform could not be created";
    return core::Err{"Failed to create color transform: " + path + ": " + cause};
  }
  return transform;
}

}  // namespace

core::Result<PixelImage> apply_printer_profile(const PixelImage& image, const std::string& path) {
  Profile source(cmsCreate_sRGBProfileTHR(nullptr));
  if (!source) {
    return core::Err{
        std::string("Failed to create color transform: the sRGB profile could not be "
                    "created")};
  }
  auto destination = open_destination(path);
  if (!destination) return core::Err{std::move(destination).error()};
  auto transform = create_transform(std::move(source), std::move(*destination), path);
  if (!transform) return core::Err{std::move(transform).error()};

  // An 8-bit RGB page is read in place; any other layout is brought to it first.
  const bool rgb8 = image.channels == 3 && image.sample == Sample::U8;
  const std::vector<std::uint8_t> copy = rgb8 ? std::vector<std::uint8_t>{} : to_rgb8(image);
  const std::vector<std::uint8_t>& input = rgb8 ? image.pixels : copy;
  PixelImage converted{image.width, image.height, 3, Sample::U8,
                       std::vector<std::uint8_t>(input.size())};
  transform_pixels(transform->get(), input, converted.pixels, image.width, image.height,
                   conversion_threads(image.height));
  return converted;
}

}  // namespace velmora::color_management
