#pragma once

#include <cups/cups.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

// A small print spooler over the local CUPS scheduler and cairo: queues, a device context for a
// queue and the paper of a job, and a document of one page submitted as PDF. Every call talks to
// the scheduler that CUPS_SERVER (or the client configuration) names, over a connection of its
// own whose every request is bounded in time: a scheduler that stops answering costs a caller a
// few seconds, never libcups's own minutes.
namespace velmora::printing::spooler {

// The longest wait for the scheduler to take the connection.
inline constexpr std::chrono::milliseconds CONNECT_TIMEOUT{3000};
// The longest silence of the scheduler within one request, once asked. libcups first waits one
// second of its own for an early answer, so a silent scheduler fails a request after about 4 s.
inline constexpr std::chrono::milliseconds ANSWER_TIMEOUT{3000};

// One connection to the scheduler. Opening it asks the scheduler one small question, so that a
// scheduler that takes connections but never answers is found out by one request, not by each
// of the several that a libcups call may make.
class Connection {
 public:
  // The error is the cause, in words: the scheduler is not there, or it did not answer in time.
  static core::Result<Connection> open();
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&&) = delete;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  http_t* http() const { return http_; }
  // The cause of the last failed request, in words, or "" when it did not fail for silence.
  std::string failure() const;

 private:
  Connection() = default;
  static int on_silence(http_t* http, void* self);

  http_t* http_ = nullptr;
  bool timed_out_ = false;
};

// One queue as the scheduler lists it.
struct Queue {
  std::string name;
  bool is_default = false;
  int state = 0;           // printer-state
  std::string reasons;     // printer-state-reasons, comma-separated
  bool accepting = false;  // printer-is-accepting-jobs
  std::string make_and_model;
  std::string device_uri;
  std::string location;
  std::string info;
};

// The queues in the scheduler's order; none installed is an empty list. The error is the cause
// when the scheduler cannot be asked.
core::Result<std::vector<Queue>> list_queues();

// A sheet size in millimetres, width across the page.
struct Paper {
  float width_mm = 0;
  float height_mm = 0;
};

// A queue opened for one job's paper (or its default paper), with what the page needs to know of
// it. Device values are 0 when the queue does not report them.
class DeviceContext {
 public:
  // Null when there is no such queue, its capabilities cannot be read or the scheduler cannot be
  // asked.
  static std::unique_ptr<DeviceContext> open(const std::string& queue, std::optional<Paper> paper);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  int dpi_x() const { return dpi_x_; }
  int dpi_y() const { return dpi_y_; }
  // The printable area in device pixels, and its offset from the sheet's top-left corner.
  int horzres() const { return horzres_; }
  int vertres() const { return vertres_; }
  double offset_x() const { return offset_x_; }
  double offset_y() const { return offset_y_; }
  // The sheet in points, in the orientation of the page.
  double sheet_width_pt() const { return sheet_width_pt_; }
  double sheet_height_pt() const { return sheet_height_pt_; }
  // The media the job is sent on, upright, in hundredths of a millimetre (0 when unknown).
  int media_width() const { return media_width_; }
  int media_length() const { return media_length_; }
  // False when the job's paper is no size at all (not above 0, not finite) or neither a size
  // the queue lists nor within its custom size range: the scheduler would print on some other
  // paper.
  bool takes_paper() const { return takes_paper_; }

 private:
  friend class Document;
  explicit DeviceContext(Connection connection) : connection_(std::move(connection)) {}
  http_t* http() const { return connection_.http(); }
  bool read_resolution();
  void choose_media(std::optional<Paper> paper);
  bool in_custom_range(int width, int length) const;

  Connection connection_;  // every request of the device and its document goes over it
  cups_dest_t* dest_ = nullptr;
  cups_dinfo_t* info_ = nullptr;
  int dpi_x_ = 0, dpi_y_ = 0;
  int horzres_ = 0, vertres_ = 0;
  double offset_x_ = 0, offset_y_ = 0;
  double sheet_width_pt_ = 0, sheet_height_pt_ = 0;
  int media_width_ = 0, media_length_ = 0;
  bool takes_paper_ = true;
  std::optional<cups_size_t> listed_media_;  // set when the media is one the queue lists
};

// What the job asks of the filters and the printer beyond its paper.
struct JobOptions {
  bool colour_converted = false;  // the page already holds the printer's colours
};

// The picture of a draw call, `width` x `height` pixels: 32-bit pixels in B, G, R, x byte order, or
// a JPEG of that size embedded in the document as it is, or both (the JPEG stands in for them).
struct Bitmap {
  std::vector<std::uint8_t> bgrx;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> jpeg;
};

// One print job of one PDF page, streamed to the scheduler while it is drawn.
class Document {
 public:
  // Creates the job and starts its document; null when the scheduler refuses either.
  static std::unique_ptr<Document> start(DeviceContext& device, const std::string& title,
                                         JobOptions options);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  bool start_page();
  // Draws the bitmap into the rectangle (device pixels, relative to the printable area's top-left
  // corner), stretched to its size. Gives the number of source rows drawn, 0 on failure or when
  // the rectangle is empty.
  int draw(Bitmap bitmap, int left, int top, int width, int height);
  bool end_page();
  // Finishes the document, which submits the job.
  bool end_document();

  int job_id() const { return job_id_; }

  struct Stream;  // the PDF surface writing into the job

 private:
  Document() = default;

  DeviceContext* device_ = nullptr;
  int job_id_ = 0;
  std::unique_ptr<Stream> stream_;
};

}  // namespace velmora::printing::spooler
