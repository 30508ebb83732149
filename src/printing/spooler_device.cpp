#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "printing/spooler.h"

namespace velmora::printing::spooler {
namespace {

// Sizes in hundredths of a millimetre, as CUPS gives media.
constexpr double kHundredthsPerInch = 2540.0;
constexpr double kPointsPerInch = 72.0;
// How close a listed media must be to the job's paper to stand for it.
constexpr int kMediaTolerance = 50;

bool near(int a, int b) { return std::abs(a - b) <= kMediaTolerance; }

bool usable(const Paper& paper) {
  const auto fine = [](float mm) { return std::isfinite(mm) && mm > 0.0f && mm < 100000.0f; };
  return fine(paper.width_mm) && fine(paper.height_mm);
}

// The sheet as the page sees it: turned when the page is landscape on portrait media, which the
// filters then turn a quarter clockwise onto the paper (the page's left edge on the paper's top).
cups_size_t as_page(cups_size_t media, bool turned) {
  if (!turned) return media;
  cups_size_t page = media;
  page.width = media.length;
  page.length = media.width;
  page.left = media.top;
  page.top = media.right;
  page.right = media.bottom;
  page.bottom = media.left;
  return page;
}

// The queue of exactly that name as the scheduler lists it (with the user's saved options), or
// null. Asked through the list: libcups's lookup of one name falls back to a search over a
// connection of its own, which no bound reaches.
cups_dest_t* named_dest(http_t* http, const std::string& queue) {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http, &dests);
  cups_dest_t* copy = nullptr;
  if (cups_dest_t* found = cupsGetDest(queue.c_str(), nullptr, count, dests)) {
    cupsCopyDest(found, 0, &copy);
  }
  cupsFreeDests(count, dests);
  return copy;
}

}  // namespace

std::unique_ptr<DeviceContext> DeviceContext::open(const std::string& queue,
                                                   std::optional<Paper> paper) {
  auto connection = Connection::open();
  if (!connection) return nullptr;
  std::unique_ptr<DeviceContext> device(new DeviceContext(std::move(*connection)));
  device->dest_ = named_dest(device->http(), queue);
  if (device->dest_ == nullptr) return nullptr;
  device->info_ = cupsCopyDestInfo(device->http(), device->dest_);
  if (device->info_ == nullptr) return nullptr;
  if (device->read_resolution()) device->choose_media(paper);
  return device;
}

DeviceContext::~DeviceContext() {
  if (info_ != nullptr) cupsFreeDestInfo(info_);
  if (dest_ != nullptr) cupsFreeDests(1, dest_);
}

bool DeviceContext::read_resolution() {
  ipp_attribute_t* resolution = cupsFindDestDefault(http(), dest_, info_, "printer-resolution");
  if (resolution == nullptr) {
    resolution = cupsFindDestSupported(http(), dest_, info_, "printer-resolution");
  }
  if (resolution == nullptr || ippGetValueTag(resolution) != IPP_TAG_RESOLUTION) return false;
  ipp_res_t units = IPP_RES_PER_INCH;
  int y = 0;
  const int x = ippGetResolution(resolution, 0, &y, &units);
  const double scale = units == IPP_RES_PER_CM ? 2.54 : 1.0;
  dpi_x_ = static_cast<int>(std::lround(x * scale));
  dpi_y_ = static_cast<int>(std::lround(y * scale));
  return dpi_x_ > 0 && dpi_y_ > 0;
}

bool DeviceContext::in_custom_range(int width, int length) const {
  ipp_attribute_t* media = cupsFindDestSupported(http(), dest_, info_, "media");
  std::optional<pwg_media_t> smallest, largest;
  for (int i = 0; i < ippGetCount(media); ++i) {
    const char* name = ippGetString(media, i, nullptr);
    if (name == nullptr) continue;
    const bool min = std::strncmp(name, "custom_min_", 11) == 0;
    if (!min && std::strncmp(name, "custom_max_", 11) != 0) continue;
    if (const pwg_media_t* size = pwgMediaForPWG(name)) (min ? smallest : largest) = *size;
  }
  return smallest && largest && width >= smallest->width && width <= largest->width &&
         length >= smallest->length && length <= largest->length;
}

void DeviceContext::choose_media(std::optional<Paper> paper) {
  cups_size_t media{};
  bool found = false;
  bool turned = false;
  if (paper && !usable(*paper)) {
    // No sheet of that size exists on any queue; the queue's default would stand in for it.
    takes_paper_ = false;
    return;
  }
  if (paper) {
    const int width = static_cast<int>(std::lround(double{paper->width_mm} * 100.0));
    const int length = static_cast<int>(std::lround(double{paper->height_mm} * 100.0));
    const int count = cupsGetDestMediaCount(http(), dest_, info_, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count && !found; ++i) {
      if (!cupsGetDestMediaByIndex(http(), dest_, info_, i, CUPS_MEDIA_FLAGS_DEFAULT, &media)) {
        continue;
      }
      const bool upright = near(media.width, width) && near(media.length, length);
      turned = !upright && near(media.width, length) && near(media.length, width);
      found = upright || turned;
    }
    if (found) {
      listed_media_ = media;
    } else if (!in_custom_range(std::min(width, length), std::max(width, length))) {
      takes_paper_ = false;
      return;
    } else {
      // A custom size: exactly the page's own size, upright, edge to edge.
      media = cups_size_t{};
      media.width = std::min(width, length);
      media.length = std::max(width, length);
      turned = width > length;
      found = true;
    }
  }
  if (!found) {
    // The queue's own default: the user's saved choice, else the printer's.
    const char* name = cupsGetOption("media", dest_->num_options, dest_->options);
    if (name == nullptr) {
      if (auto* attr = cupsFindDestDefault(http(), dest_, info_, "media")) {
        name = ippGetString(attr, 0, nullptr);
      }
    }
    if (name == nullptr ||
        !cupsGetDestMediaByName(http(), dest_, info_, name, CUPS_MEDIA_FLAGS_DEFAULT, &media)) {
      if (!cupsGetDestMediaDefault(http(), dest_, info_, CUPS_MEDIA_FLAGS_DEFAULT, &media)) {
        return;
      }
    }
    listed_media_ = media;
  }
  media_width_ = media.width;
  media_length_ = media.length;
  const cups_size_t page = as_page(media, turned);
  horzres_ = static_cast<int>(
      std::lround((page.width - page.left - page.right) / kHundredthsPerInch * dpi_x_));
  vertres_ = static_cast<int>(
      std::lround((page.length - page.top - page.bottom) / kHundredthsPerInch * dpi_y_));
  offset_x_ = static_cast<double>(std::lround(page.left / kHundredthsPerInch * dpi_x_));
  offset_y_ = static_cast<double>(std::lround(page.top / kHundredthsPerInch * dpi_y_));
  sheet_width_pt_ = page.width / kHundredthsPerInch * kPointsPerInch;
  sheet_height_pt_ = page.length / kHundredthsPerInch * kPointsPerInch;
}

}  // namespace velmora::printing::spooler
