/*
 * Converts a page from sRGB to a printer profile with Little CMS. Both profiles are opened first,
 * a transform is made from them, and the pixels are then run through it in row bands on several
 * threads. Each step hands its failure back as an error, so no partly converted image is returned.
 * Library handles are held by unique pointers, which release them on every path.
 */
#include "color_management/color_management.h"

#include <lcms2.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "color_management/color_transform.h"
#include "core/file_read.h"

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

std::string load_error(const std::string& path, const std::string& cause) {
  return "Failed to load printer ICC profile from " + path + ": " + cause;
}

core::Result<Profile> open_destination(const std::string& path) {
  auto bytes = core::read_regular_file(path);
  if (!bytes) return core::Err{load_error(path, bytes.error())};
  clear_lcms_message();
  // An empty file is not passed to the library; it becomes a null profile and takes the same error
  // path as bytes that are not a profile.
  Profile profile(bytes->empty()
                      ? nullptr
                      : cmsOpenProfileFromMemTHR(nullptr, bytes->data(),
                                                 static_cast<cmsUInt32Number>(bytes->size())));
  if (!profile) return core::Err{load_error(path, "the file is empty or not an ICC profile")};
  return profile;
}

// Takes ownership of both profiles and closes them as soon as the transform exists, since Little
// CMS does not need them afterwards.
core::Result<Transform> create_transform(Profile source, Profile destination,
                                         const std::string& path) {
  // Without this, a message left by an earlier failure on this thread could be reported as the
  // cause of this one.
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
  // Refers to the caller's pixels or to `copy`, so `copy` must stay alive until the transform has
  // finished.
  const std::vector<std::uint8_t>& input = rgb8 ? image.pixels : copy;
  // Input and output both use three bytes a pixel, so the output buffer takes its size from the
  // input.
  PixelImage converted{image.width, image.height, 3, Sample::U8,
                       std::vector<std::uint8_t>(input.size())};
  transform_pixels(transform->get(), input, converted.pixels, image.width, image.height,
                   conversion_threads(image.height));
  return converted;
}

}  // namespace velmora::color_management
