#include <cairo-pdf.h>
#include <cairo.h>

#include "printing/spooler.h"

namespace velmora::printing::spooler {

// The PDF surface writing straight into the job's open document request.
struct Document::Stream {
  http_t* http = nullptr;  // the job's open document request
  cairo_surface_t* pdf = nullptr;
  cairo_t* cr = nullptr;
  cairo_surface_t* picture = nullptr;
  Bitmap bitmap;  // kept until the document is finished: the surface refers to its bytes
  bool write_failed = false;

  ~Stream() {
    if (cr != nullptr) cairo_destroy(cr);
    if (pdf != nullptr) cairo_surface_destroy(pdf);
    if (picture != nullptr) cairo_surface_destroy(picture);
  }
};

namespace {

cairo_status_t write_to_job(void* closure, const unsigned char* data, unsigned int length) {
  auto* stream = static_cast<Document::Stream*>(closure);
  if (cupsWriteRequestData(stream->http, reinterpret_cast<const char*>(data), length) !=
      HTTP_STATUS_CONTINUE) {
    stream->write_failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

int add(const char* name, const char* value, int count, cups_option_t** options) {
  return cupsAddOption(name, value, count, options);
}

// A listed media with its own size and margins.
int listed_media_options(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, cups_size_t media,
                         int count, cups_option_t** out) {
  return cupsAddDestMediaOptions(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &media, count, out);
}

// A size the queue does not list: exactly that size, edge to edge.
int custom_media_options(const DeviceContext& device, int count, cups_option_t** out) {
  const std::string media_col = "{media-size={x-dimension=" + std::to_string(device.media_width()) +
                                " y-dimension=" + std::to_string(device.media_length()) +
                                "} media-bottom-margin=0 media-left-margin=0 "
                                "media-right-margin=0 media-top-margin=0}";
  return add("media-col", media_col.c_str(), count, out);
}

// Paper and no scaling (the page is already at the sheet's size). Colour mode, copies, quality
// and media type stay the queue's own defaults, as the user set them. The scheduler's filters
// honour print-scaling; CUPS 2.4.2's IPP backend does not pass it on to the printer, whose own
// default then applies on the device.
int job_options(const DeviceContext& device, http_t* http, cups_dest_t* dest, cups_dinfo_t* info,
                const std::optional<cups_size_t>& listed, JobOptions options, cups_option_t** out) {
  int count = 0;
  if (listed) {
    count = listed_media_options(http, dest, info, *listed, count, out);
  } else if (device.media_width() > 0) {
    count = custom_media_options(device, count, out);
  }
  count = add("print-scaling", "none", count, out);
  count = add("fit-to-page", "false", count, out);
  // The filters would otherwise apply their own colour management on top of ours.
  if (options.colour_converted) count = add("cm-calibration", "true", count, out);
  return count;
}

}  // namespace

std::unique_ptr<Document> Document::start(DeviceContext& device, const std::string& title,
                                          JobOptions options) {
  cups_option_t* opts = nullptr;
  http_t* http = device.http();
  const int count =
      job_options(device, http, device.dest_, device.info_, device.listed_media_, options, &opts);
  std::unique_ptr<Document> document(new Document());
  document->device_ = &device;
  const ipp_status_t created = cupsCreateDestJob(http, device.dest_, device.info_,
                                                 &document->job_id_, title.c_str(), count, opts);
  cupsFreeOptions(count, opts);
  if (created > IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED || document->job_id_ <= 0) return nullptr;
  if (cupsStartDestDocument(http, device.dest_, device.info_, document->job_id_, title.c_str(),
                            CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
    // A job without its document would wait for one until the scheduler gives up on it.
    cupsCancelDestJob(http, device.dest_, document->job_id_);
    return nullptr;
  }
  document->stream_ = std::make_unique<Stream>();
  Stream& stream = *document->stream_;
  stream.http = http;
  stream.pdf = cairo_pdf_surface_create_for_stream(write_to_job, &stream, device.sheet_width_pt_,
                                                   device.sheet_height_pt_);
  cairo_pdf_surface_set_metadata(stream.pdf, CAIRO_PDF_METADATA_TITLE, title.c_str());
  return document;
}

Document::~Document() = default;

bool Document::start_page() {
  if (cairo_surface_status(stream_->pdf) != CAIRO_STATUS_SUCCESS) return false;
  stream_->cr = cairo_create(stream_->pdf);
  if (cairo_status(stream_->cr) != CAIRO_STATUS_SUCCESS) return false;
  // One user unit is one device pixel, the origin the printable area's top-left corner.
  cairo_scale(stream_->cr, 72.0 / device_->dpi_x_, 72.0 / device_->dpi_y_);
  cairo_translate(stream_->cr, device_->offset_x_, device_->offset_y_);
  return true;
}

int Document::draw(Bitmap bitmap, int left, int top, int width, int height) {
  if (width == 0 || height == 0 || bitmap.width == 0 || bitmap.height == 0) return 0;
  Stream& stream = *stream_;
  stream.bitmap = std::move(bitmap);
  const Bitmap& picture = stream.bitmap;
  if (picture.bgrx.empty() && picture.jpeg.empty()) return 0;
  // Without pixels the JPEG alone is the picture, carried by a surface of one pixel scaled to the
  // rectangle: the document is byte for byte the one a surface of the JPEG's size gives, and
  // cairo never copies a page-sized surface (as it does when it lets go of one it has drawn).
  const bool jpeg_only = picture.bgrx.empty();
  const int surface_width = jpeg_only ? 1 : static_cast<int>(picture.width);
  const int surface_height = jpeg_only ? 1 : static_cast<int>(picture.height);
  stream.picture = jpeg_only ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)
                             : cairo_image_surface_create_for_data(
                                   stream.bitmap.bgrx.data(), CAIRO_FORMAT_RGB24, surface_width,
                                   surface_height, surface_width * 4);
  if (cairo_surface_status(stream.picture) != CAIRO_STATUS_SUCCESS) return 0;
  if (!picture.jpeg.empty() &&
      cairo_surface_set_mime_data(stream.picture, CAIRO_MIME_TYPE_JPEG, picture.jpeg.data(),
                                  picture.jpeg.size(), nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
    return 0;
  }
  cairo_t* cr = stream.cr;
  cairo_save(cr);
  cairo_translate(cr, left, top);
  cairo_scale(cr, static_cast<double>(width) / surface_width,
              static_cast<double>(height) / surface_height);
  cairo_set_source_surface(cr, stream.picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return 0;
  return static_cast<int>(picture.height);
}

bool Document::end_page() {
  if (stream_->cr == nullptr) return false;
  cairo_show_page(stream_->cr);
  return cairo_status(stream_->cr) == CAIRO_STATUS_SUCCESS;
}

bool Document::end_document() {
  if (stream_->cr != nullptr) {
    cairo_destroy(stream_->cr);
    stream_->cr = nullptr;
  }
  cairo_surface_finish(stream_->pdf);
  const bool written =
      cairo_surface_status(stream_->pdf) == CAIRO_STATUS_SUCCESS && !stream_->write_failed;
  const ipp_status_t finished =
      cupsFinishDestDocument(device_->http(), device_->dest_, device_->info_);
  return written && finished <= IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED;
}

}  // namespace velmora::printing::spooler
