/*
 * Decides whether a file can serve as a printer profile by trying it out: it reads the file, opens
 * it with Little CMS, requires RGB colours and builds an actual transform from sRGB, which is then
 * discarded. Each step needs the one before it, and the first to fail returns a message of its
 * own.
 */
#include "color_management/profile_check.h"

#include <lcms2.h>

#include "color_management/color_transform.h"
#include "core/file_read.h"

namespace velmora::color_management {
namespace {

constexpr const char* kChooseAnother = "; choose an RGB printer profile";

std::string space_name(cmsColorSpaceSignature space) {
  switch (space) {
    case cmsSigCmykData:
      return "CMYK";
    case cmsSigGrayData:
      return "grey";
    case cmsSigLabData:
      return "Lab";
    case cmsSigXYZData:
      return "XYZ";
    default:
      return "non-RGB";
  }
}

// Little CMS's handles closed on every road out.
struct Handles {
  // Null means not opened, so the destructor can run after any step; the transform is deleted
  // before the profiles it was built from.
  cmsHPROFILE source = nullptr;
  cmsHPROFILE profile = nullptr;
  cmsHTRANSFORM transform = nullptr;
  ~Handles() {
    if (transform != nullptr) cmsDeleteTransform(transform);
    if (profile != nullptr) cmsCloseProfile(profile);
    if (source != nullptr) cmsCloseProfile(source);
  }
};

}  // namespace

core::Status check_printer_profile(const std::string& path) {
  auto bytes = core::read_regular_file(path);
  if (!bytes) return core::Err{"the profile " + path + " cannot be read: " + bytes.error()};
  Handles handles;
  // A message left by earlier work must not turn up as this profile's cause below.
  clear_lcms_message();
  // An empty file skips the open, which leaves the handle null and gives the same answer as a file
  // that is not a profile.
  if (!bytes->empty()) {
    handles.profile = cmsOpenProfileFromMemTHR(nullptr, bytes->data(),
                                               static_cast<cmsUInt32Number>(bytes->size()));
  }
  if (handles.profile == nullptr) {
    return core::Err{"the file " + path + " is not an ICC profile" + kChooseAnother};
  }
  const cmsColorSpaceSignature space = cmsGetColorSpace(handles.profile);
  // Tested before the transform is tried, so that a CMYK file is refused by name and not with a
  // general conversion error.
  if (space != cmsSigRgbData) {
    return core::Err{"the profile " + path + " is a " + space_name(space) + " profile" +
                     kChooseAnother};
  }
  // The conversion the print makes, so that what passes here converts there.
  handles.source = cmsCreate_sRGBProfileTHR(nullptr);
  if (handles.source != nullptr) {
    handles.transform = cmsCreateTransformTHR(nullptr, handles.source, TYPE_RGB_8, handles.profile,
                                              TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  }
  if (handles.transform == nullptr) {
    std::string cause = take_lcms_message();
    if (cause.empty()) cause = "it cannot be used for output";
    return core::Err{"the profile " + path + " cannot take a print's colours (" + cause + ")" +
                     kChooseAnother};
  }
  return {};
}

}  // namespace velmora::color_management
