/*
 * Builds ICC profiles with Little CMS and writes them to a given path. The matrix and grey
 * profiles come from ready-made constructors, while the printer profile is put together tag by tag
 * from two transforms sampled into lookup tables. Every writer ends in save, which takes over the
 * profile handle and throws if the file could not be written.
 */
#include "icc_fixtures.h"

#include <lcms2.h>

#include <algorithm>
#include <stdexcept>

namespace velmora::testing {
namespace {

// Closes the handle whether or not saving worked, so callers must not use it afterwards. A null
// handle counts as a failed save, which spares the writers a check of their own.
void save(cmsHPROFILE profile, const std::filesystem::path& path) {
  const bool saved = profile != nullptr && cmsSaveProfileToFile(profile, path.c_str());
  if (profile != nullptr) cmsCloseProfile(profile);
  if (!saved) throw std::runtime_error("could not write the profile " + path.string());
}

// Lab (16-bit connection-space encoding) to printer RGB: sRGB values pulled towards a warmer,
// slightly compressed gamut, as a printer's table would be.
int lab_to_printer(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), in, out, 1);
  // Red is squeezed from 0–65535 to 1024–64511, as 65535 * 31 / 32 is 63487. Blue ends at 57343
  // and green stays. The products are computed as int, so they do not wrap at 16 bits.
  out[0] = static_cast<cmsUInt16Number>(std::min(65535, out[0] * 31 / 32 + 1024));
  out[2] = static_cast<cmsUInt16Number>(out[2] * 7 / 8);
  return 1;
}

// Plain sRGB to Lab: the shift of red and blue in lab_to_printer is not undone, so a round trip
// through the profile does not return the same colour.
int printer_to_lab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), in, out, 1);
  return 1;
}

// Fills a grid of 17 × 17 × 17 = 4913 nodes by calling the sampler with the transform as cargo.
// The results are stored in the table, so the transform is needed only during this call. The
// caller frees the pipeline, and its stages go with it.
cmsPipeline* sampled(cmsSAMPLER16 sampler, cmsHTRANSFORM transform) {
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
  cmsStageSampleCLut16bit(table, sampler, transform, 0);
  // Curves around the table: the layout the version 4 lookup-table tags store.
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  cmsPipelineInsertStage(pipeline, cmsAT_END, table);
  // Null curves stand for identity curves, so the table alone decides the colours.
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  return pipeline;
}

}  // namespace

void write_matrix_rgb_profile(const std::filesystem::path& path) {
  // Chromaticities of red, green and blue. Red and blue are those of sRGB; green, at 0.21, 0.71
  // instead of 0.30, 0.60, makes the gamut wider.
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(gamma);
  save(profile, path);
}

void write_clut_printer_profile(const std::filesystem::path& path) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM to_rgb =
      cmsCreateTransform(lab, TYPE_Lab_16, srgb, TYPE_RGB_16, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  cmsHTRANSFORM to_lab =
      cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  // Set before the tags are written, because Little CMS picks the lookup-table format from the
  // profile's version at that moment.
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigRgbData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsPipeline* forward = sampled(printer_to_lab, to_lab);
  cmsPipeline* backward = sampled(lab_to_printer, to_rgb);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  // All three rendering intents share one table, so the choice of intent does not change the table
  // used. Writing a tag copies the pipeline, which is why both can be freed before the save.
  for (auto tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag}) {
    cmsWriteTag(profile, tag, forward);
  }
  for (auto tag : {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag}) {
    cmsWriteTag(profile, tag, backward);
  }
  cmsPipelineFree(forward);
  cmsPipelineFree(backward);
  cmsDeleteTransform(to_rgb);
  cmsDeleteTransform(to_lab);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  save(profile, path);
}

void write_grey_profile(const std::filesystem::path& path) {
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
  cmsFreeToneCurve(gamma);
  save(profile, path);
}

}  // namespace velmora::testing
