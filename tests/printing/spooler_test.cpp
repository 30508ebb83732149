/*
 * Prints through a CUPS scheduler with test queues and checks the outcome: the returned status,
 * the trace text, the job's attributes and the PDF that arrived. The helper print sends a page and
 * waits for its job, and other helpers read the document with pdfinfo, pdfimages or a Ghostscript
 * rendering. Tests of refusals compare the queue's last job id before and after. The scheduler is
 * shared between the tests, so one that changes a queue or the server address has to put it back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "icc_fixtures.h"
#include "printing/page_image.h"
#include "printing/print_check.h"
#include "printing/printer_cups.h"
#include "printing/printing_cups.h"
#include "printing/trace_format.h"
#include "silent_scheduler.h"
#include "test_cups.h"
#include "test_images.h"

namespace velmora::printing {
namespace {

namespace fs = std::filesystem;
using testing::TestCups;

// The orientation follows from the sizes: 279.4 x 215.9 gives Landscape, and a square sheet stays
// Portrait. The photo height is left unset, which is why the trace shows the photo as
// Some(127.0)xNonemm.
PrintSettings settings_for(float width_mm, float height_mm) {
  PrintSettings settings;
  settings.printer_name = "test-ipp";
  settings.paper_width_mm = width_mm;
  settings.paper_height_mm = height_mm;
  settings.photo_width_mm = 127.0f;
  settings.border_mm = 25.4f;
  settings.color_mode = "RGB";
  settings.orientation = width_mm > height_mm ? "Landscape" : "Portrait";
  settings.fit_mode = "Fill";
  return settings;
}

// When no new job appeared, job_id is 0 and file is empty, so a test can tell a refusal from a
// print without asking the scheduler again.
struct Printed {
  core::Status status;
  std::string trace;
  int job_id = 0;
  fs::path file;  // what the printer received
};

// The printer's newest document and when it was written.
std::pair<fs::path, fs::file_time_type> newest_received() {
  // The time goes with the path so that a document rewritten under the same name still counts as
  // new. An empty pair stands for no document yet.
  const auto file = TestCups::get().newest_printer_file();
  if (!file) return {};
  return {*file, fs::last_write_time(*file)};
}

// Prints and waits until the printer has the job's document.
Printed print(const std::vector<std::uint8_t>& page, const PrintSettings& settings,
              const std::string& queue = "test-ipp") {
  // The queue argument has to match the printer named in the settings for a job to be found: the
  // settings decide where the page goes, the argument decides where its job id is looked up.
  auto& cups = TestCups::get();
  const int before = cups.last_job_id(queue);
  const auto received_before = newest_received();
  std::ostringstream trace;
  auto status = print_photo_cups(testing::base64_of(page), settings, trace);
  Printed printed{std::move(status), trace.str(), 0, {}};
  printed.job_id = cups.last_job_id(queue);
  // CUPS numbers its jobs upwards, so a last id above the earlier one means that this call made a
  // job. It relies on nothing else printing to the queue meanwhile.
  if (printed.job_id > before) {
    EXPECT_EQ(cups.wait_for_job(printed.job_id, queue), IPP_JSTATE_COMPLETED);
    if (queue == "test-ipp") {
      const auto received = newest_received();
      // Else the newest document is an earlier test's, and every check below misleads.
      EXPECT_NE(received, received_before)
          << "the printer kept no document of job " << printed.job_id;
      printed.file = received.first;
    } else {
      // For queues other than test-ipp the document is fetched by job id, so no comparison with an
      // earlier file is needed.
      printed.file = cups.job_document(printed.job_id);
    }
  } else {
    printed.job_id = 0;
  }
  return printed;
}

// "Page size: 612 x 792 pts" and friends.
std::string pdf_info(const fs::path& file, const std::string& key) {
  const std::string info = testing::run_program({"pdfinfo", file.string()});
  // The key must follow the start of the text or a newline, so it matches a label at the head of a
  // line and not a word inside a value. The second group is the value up to the line's end:
  // "Pages: 1" gives "1". The key enters the pattern as it is, so characters special to regular
  // expressions would have to be escaped.
  const std::regex line("(^|\n)" + key + ":\\s*([^\n]*)");
  std::smatch match;
  // A missing key gives an empty string, which then fails the caller's comparison instead of
  // throwing.
  return std::regex_search(info, match, line) ? match[2].str() : "";
}

// The fields stay as the text pdfimages prints, so tests compare and join them without converting.
struct PdfImage {
  std::string width, height, encoding, x_ppi, y_ppi;
};

std::vector<PdfImage> pdf_images(const fs::path& file) {
  std::istringstream lines(testing::run_program({"pdfimages", "-list", file.string()}));
  std::vector<PdfImage> images;
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);  // the two heading lines
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string field; fields >> field;) f.push_back(field);
    // Counted from 0, the columns are 3 width, 4 height, 8 encoding, 12 and 13 the two
    // resolutions. Requiring 14 fields keeps the highest index, 13, in range and skips lines that
    // are not image rows.
    if (f.size() >= 14) images.push_back({f[3], f[4], f[8], f[12], f[13]});
  }
  return images;
}

// The document's first image as the JPEG it carries (empty when it carries none).
std::vector<std::uint8_t> embedded_jpeg(const fs::path& file) {
  const fs::path extracted = fs::path(TestCups::get().value("CUPS_TEST_HOME")) / "extracted";
  // With -j, pdfimages writes a JPEG stream out as it is stored, which is what makes a byte
  // comparison with the page meaningful. The two 1s limit it to the first sheet.
  testing::run_program(
      {"pdfimages", "-j", "-f", "1", "-l", "1", file.string(), extracted.string()});
  // An image stored in another form is written with a different extension, so this file is then
  // absent and the read below yields no bytes.
  const fs::path first = extracted.string() + "-000.jpg";
  std::ifstream in(first, std::ios::binary);
  std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  // Left in place, this file would be read by a later call whose own document carries no JPEG.
  fs::remove(first);
  return bytes;
}

// A newline at the very end adds no empty last element, so the size of the result is the number of
// lines written.
std::vector<std::string> trace_lines(const std::string& trace) {
  std::vector<std::string> lines;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A queue that is missing gives a text unlike the statuses the tests expect, so the comparison
// fails with a readable message.
std::string status_of(const std::vector<PrinterInfo>& printers, const std::string& name) {
  for (const auto& printer : printers) {
    if (printer.name == name) return printer.status;
  }
  return "(not listed)";
}

class Spooler : public ::testing::Test {
 protected:
  // Obtains the shared scheduler before the test body runs. Some bodies go straight to the query
  // functions, as the one for the printer's resolution does, and do not ask for it themselves.
  void SetUp() override { TestCups::get(); }
};

// Letter is 8.5 x 11 inches, so at 600 dpi the sheet takes 5100 x 6600 pixels, exactly the size of
// this page, and 612 x 792 points in the PDF. Nothing has to be scaled, and the PDF must report
// 600 ppi on both axes.
TEST_F(Spooler, LetterPageAtTheQueueResolutionPrintsPixelForPixel) {
  const auto page = testing::jpeg_of(testing::pattern_rgb(5100, 6600));
  const Printed printed = print(page, settings_for(215.9f, 279.4f));
  ASSERT_TRUE(printed.status.ok()) << printed.status.error();
  ASSERT_FALSE(printed.file.empty());
  EXPECT_EQ(pdf_info(printed.file, "Page size").rfind("612 x 792 pts", 0), 0u);
  EXPECT_EQ(pdf_info(printed.file, "Title"), "Photo Print");
  EXPECT_EQ(pdf_info(printed.file, "Pages"), "1");
  const auto images = pdf_images(printed.file);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width, "5100");
  EXPECT_EQ(images[0].height, "6600");
  EXPECT_EQ(images[0].encoding, "jpeg");
  EXPECT_EQ(images[0].x_ppi, "600");
  EXPECT_EQ(images[0].y_ppi, "600");
  // The page's own JPEG went into the job byte for byte, not pixels encoded anew.
  EXPECT_LE(fs::file_size(printed.file), page.size() * 11 / 10);
  EXPECT_TRUE(embedded_jpeg(printed.file) == page);

  auto& cups = TestCups::get();
  EXPECT_EQ(cups.job_attribute(printed.job_id, "job-name"), "Photo Print");
  EXPECT_EQ(cups.job_attribute(printed.job_id, "print-scaling"), "none");
  // No profile was given, so the job must not claim that its colours are already managed; the test
  // with a converted page expects "true" here.
  EXPECT_EQ(cups.job_attribute(printed.job_id, "cm-calibration"), "");
  // IPP gives media sizes in hundredths of a millimetre, so 215.9 mm appears as 21590.
  EXPECT_NE(cups.job_attribute(printed.job_id, "media-col").find("x-dimension=21590"),
            std::string::npos);

  const std::vector<std::string> expected = {
      "Decoded image data size: " + std::to_string(page.size()) + " bytes",
      "Loaded image: 5100x6600, color type: Rgb8",
      "No printer ICC profile specified, using original image",
      "Printing to printer: test-ipp",
      "Print settings: Paper 215.9x279.4mm, Photo Some(127.0)xNonemm, Border 25.4mm",
      "Creating printer DC with orientation: Portrait",
      "Original image pixel format: RGBA, size: 5100x6600",
  };
  const auto lines = trace_lines(printed.trace);
  // Seven lines are in expected, two show pixel bytes and ten are in rest. The count is asserted
  // first because the indexes and ranges below depend on it.
  ASSERT_EQ(lines.size(), 19u) << printed.trace;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), expected);
  // The first pixels of the page as a whole decode gives them.
  const auto head = color_management::first_pixels(decode_page(page)->image, 4);
  // Four pixels of four channels make the sixteen bytes. They are compared in both channel orders,
  // so red and blue swapped in one of them would show.
  EXPECT_EQ(lines[7],
            "First 16 bytes (RGBA): " + first_bytes_text(color_management::to_rgba8(head)));
  EXPECT_EQ(lines[8], "After BGRA conversion, first 16 bytes: " +
                          first_bytes_text(color_management::to_bgra8(head)));
  // Letter at 600 dpi on margins of 6.35 mm left and right, 1.02 mm top and 11.68 mm bottom.
  const std::vector<std::string> rest = {
      "Received image size: 5100x6600 pixels",
      "Printer DPI: 600x600",
      "Target paper size: 215.9x279.4mm",
      "Calculated print size: 5100x6600 pixels (based on paper size and printer DPI)",
      "Drawing image at position: (-150, -24), size: 5100x6600",
      "StretchDIBits parameters:",
      "  Destination: (-150, -24), size: 5100x6600",
      "  Source: (0, 0), size: 5100x6600",
      "  Page size: 4800x6300",
      "StretchDIBits succeeded, lines copied: 6600",
  };
  // At 600 dpi, 6.35 mm is 150 pixels and 1.02 mm is 24, hence the position (-150, -24): drawing
  // starts at the sheet's corner, outside the printable area. The page size is what the margins
  // leave: 5100 - 2 x 150 = 4800 across, and 6600 - 24 - 276 = 6300 down.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 9, lines.end()), rest);
}

// One pixel of difference on an axis is tolerated: 2401 x 3599 is off by one both ways and is
// drawn at that size, while 2402 is off by two and is drawn at 2400. The 1200 x 1800 page covers
// the same 4 inches with half the pixels, so the PDF reports 300 ppi.
TEST_F(Spooler, PageWithinOnePixelKeepsItsSizeAndOtherwiseIsStretched) {
  struct Case {
    std::uint32_t width, height;
    std::string drawn;  // the size line of the trace
    std::string x_ppi;
  };
  // 4 x 6 inches at 600 dpi is 2400 x 3600 pixels.
  const std::vector<Case> cases = {
      {2401, 3599, "2401x3599", "600"},
      {2402, 3600, "2400x3600", "600"},
      {1200, 1800, "2400x3600", "300"},
  };
  for (const auto& c : cases) {
    const auto page = testing::png_of(testing::pattern_rgb(c.width, c.height));
    const Printed printed = print(page, settings_for(101.6f, 152.4f));
    ASSERT_TRUE(printed.status.ok()) << printed.status.error();
    EXPECT_NE(printed.trace.find("Calculated print size: " + c.drawn + " pixels"),
              std::string::npos)
        << c.width << "x" << c.height;
    EXPECT_EQ(pdf_info(printed.file, "Page size").rfind("288 x 432 pts", 0), 0u);
    const auto images = pdf_images(printed.file);
    ASSERT_EQ(images.size(), 1u);
    // The image keeps the page's own width even when it is drawn at another size: stretching
    // happens by placing it larger or smaller, not by computing new pixels.
    EXPECT_EQ(images[0].width, std::to_string(c.width));
    EXPECT_EQ(images[0].x_ppi, c.x_ppi) << c.width << "x" << c.height;
  }
}

// The sheet rendered by Ghostscript, one byte of grey a pixel.
struct Render {
  int width = 0, height = 0;
  std::string pixels;
  // Pixels lie row after row, so the index is y * width + x, and callers must keep both inside the
  // sheet. The cast is needed because char may be signed: white, 255, would then read as -1 and
  // count as dark.
  bool dark(int x, int y) const { return static_cast<unsigned char>(pixels[y * width + x]) < 128; }
};

// Ghostscript writes a binary PGM, whose header is parsed here: the format mark, comment lines,
// width, height and depth. The resolution sets the size of the result: a Letter sheet at 10 dpi
// becomes 85 x 110 pixels.
Render render(const fs::path& pdf, int dpi) {
  const fs::path out = fs::path(TestCups::get().value("CUPS_TEST_HOME")) / "render.pgm";
  testing::run_program({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw",
                        "-r" + std::to_string(dpi), "-o", out.string(), pdf.string()});
  std::ifstream in(out, std::ios::binary);
  std::string magic;
  Render render;
  int depth = 0;
  in >> magic >> std::ws;
  while (in.peek() == '#') in.ignore(1 << 20, '\n');  // comment lines
  in >> render.width >> render.height >> depth;
  // One whitespace byte divides the header from the pixels. Skipping all whitespace instead could
  // swallow grey values that happen to equal a blank or a newline.
  in.get();
  render.pixels.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(out);
  return render;
}

// The page is landscape but travels on the portrait Letter sheet, so the PDF's page size and the
// media width are those of the upright sheet, while the image inside keeps its 6600 x 5100 pixels.
TEST_F(Spooler, LandscapePagePrintsWholeOnItsPaper) {
  // The left third of the page dark: 2200 of 6600 pixels.
  auto picture = testing::pattern_rgb(6600, 5100);
  for (std::size_t i = 0; i < picture.pixels.size(); i += 3) {
    // i counts bytes and a pixel has three, so i / 3 is the pixel's number and the remainder by
    // 6600 is its column.
    const bool left = (i / 3) % 6600 < 2200;
    for (std::size_t c = 0; c < 3; ++c) picture.pixels[i + c] = left ? 0 : 255;
  }
  const auto page = testing::jpeg_of(picture);
  const Printed printed = print(page, settings_for(279.4f, 215.9f));
  ASSERT_TRUE(printed.status.ok()) << printed.status.error();
  // On the Letter sheet, turned by the filters, at the printer's resolution: not shrunk.
  EXPECT_EQ(pdf_info(printed.file, "Page size").rfind("612 x 792 pts", 0), 0u);
  const auto images = pdf_images(printed.file);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width, "6600");
  EXPECT_EQ(images[0].height, "5100");
  EXPECT_EQ(images[0].x_ppi, "600");
  EXPECT_EQ(images[0].y_ppi, "600");
  EXPECT_NE(TestCups::get().job_attribute(printed.job_id, "media-col").find("x-dimension=21590"),
            std::string::npos);
  EXPECT_NE(printed.trace.find("Drawing image at position: (-24, -150)"), std::string::npos)
      << printed.trace;
  // Turned a quarter clockwise onto the portrait sheet, the page's left edge lies along the
  // paper's top, whose margin (1.02 mm, 24 pixels) is the page's left margin. The picture starts
  // at the sheet's edge all the same, so the dark band runs from the very top to 2200 pixels
  // (93.1 mm, 36.7 rows at 10 dpi).
  const Render sheet = render(printed.file, 10);
  ASSERT_EQ(sheet.width, 85);
  ASSERT_EQ(sheet.height, 110);
  EXPECT_TRUE(sheet.dark(42, 0));
  // Column 42 is the middle of the 85. The band ends inside row 36; row 37, next to that boundary,
  // is not tested.
  EXPECT_TRUE(sheet.dark(42, 36));
  EXPECT_FALSE(sheet.dark(42, 38));
  EXPECT_FALSE(sheet.dark(42, 109));
}

TEST_F(Spooler, ConvertedPageTellsTheFiltersNotToManageColourAgain) {
  const fs::path profile = fs::path(TestCups::get().value("CUPS_TEST_HOME")) / "printer.icc";
  testing::write_clut_printer_profile(profile);
  PrintSettings settings = settings_for(101.6f, 152.4f);
  settings.printer_icc_path = profile.string();
  const Printed printed = print(testing::jpeg_of(testing::pattern_rgb(2400, 3600)), settings);
  // Deleted before the assertions, because a failing ASSERT leaves the test at once and the file
  // would remain. By now print has waited for the job.
  fs::remove(profile);
  ASSERT_TRUE(printed.status.ok()) << printed.status.error();
  EXPECT_NE(printed.trace.find("Color conversion completed successfully"), std::string::npos);
  // The converted page carries this mark in its job; without it the filters could apply a colour
  // correction of their own to pixels that already suit the printer.
  EXPECT_EQ(TestCups::get().job_attribute(printed.job_id, "cm-calibration"), "true");
  const auto images = pdf_images(printed.file);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width, "2400");
}

TEST_F(Spooler, PrintsThePrinterCannotMakeAsAskedAreRefusedBeforeAnyJob) {
  const fs::path home = TestCups::get().value("CUPS_TEST_HOME");
  const fs::path text = home / "notes.icc";
  std::ofstream(text) << "not a profile\n";
  const fs::path grey = home / "grey.icc";
  testing::write_grey_profile(grey);
  struct Case {
    std::string label;
    float width_mm, height_mm;
    std::optional<fs::path> profile;
    std::string error;
  };
  // The profile cases fail in three ways: the file is absent, it is no profile, or it is one for
  // which no colour transform can be made. The paper cases show that turning 150 x 200 mm does not
  // help, and that the message keeps the order of the sizes as asked.
  const std::vector<Case> cases = {
      {"missing profile", 101.6f, 152.4f, home / "missing.icc",
       "Failed to load printer ICC profile from " + (home / "missing.icc").string() +
           ": No such file or directory (error code 2)"},
      {"text as profile", 101.6f, 152.4f, text,
       "Failed to load printer ICC profile from " + text.string() +
           ": the file is empty or not an ICC profile"},
      {"grey profile", 101.6f, 152.4f, grey, "Failed to create color transform: " + grey.string()},
      {"paper the queue lacks", 150.0f, 200.0f, std::nullopt,
       "Failed to print: printer test-ipp does not take 150 × 200 mm paper"},
      {"the same paper turned", 200.0f, 150.0f, std::nullopt,
       "Failed to print: printer test-ipp does not take 200 × 150 mm paper"},
  };
  auto& cups = TestCups::get();
  const auto page = testing::jpeg_of(testing::pattern_rgb(64, 64));
  for (const auto& c : cases) {
    PrintSettings settings = settings_for(c.width_mm, c.height_mm);
    settings.printer_name = " test-ipp\t";  // the queue named without the blanks
    if (c.profile) settings.printer_icc_path = c.profile->string();
    const int before = cups.last_job_id();
    std::ostringstream trace;
    const auto status = print_photo_cups(testing::base64_of(page), settings, trace);
    ASSERT_FALSE(status.ok()) << c.label;
    EXPECT_EQ(status.error().rfind(c.error, 0), 0u) << c.label << " gave " << status.error();
    // An unchanged id rules out a job that was created and then cancelled, which the error text
    // alone would not show.
    EXPECT_EQ(cups.last_job_id(), before) << c.label;
  }
  fs::remove(text);
  fs::remove(grey);
}

// In points, 150 mm is 150 / 25.4 x 72 = 425.197 and 200 mm is 566.929, the numbers expected from
// the PDF. The image is that paper at 600 dpi, 3543 x 4724 pixels. The same size is refused on
// test-ipp, so here it is the queue's own range that admits it.
TEST_F(Spooler, CustomPaperWithinTheQueuesRangePrintsOnThatPaper) {
  PrintSettings settings = settings_for(150.0f, 200.0f);
  settings.printer_name = "test-custom";
  const Printed printed =
      print(testing::jpeg_of(testing::pattern_rgb(3543, 4724)), settings, "test-custom");
  ASSERT_TRUE(printed.status.ok()) << printed.status.error();
  EXPECT_EQ(pdf_info(printed.file, "Page size").rfind("425.197 x 566.929 pts", 0), 0u)
      << pdf_info(printed.file, "Page size");
  EXPECT_NE(TestCups::get()
                .job_attribute(printed.job_id, "media-col")
                .find("x-dimension=15000 y-dimension=20000"),
            std::string::npos);
}

TEST_F(Spooler, TransparencyPrintsAsPaper) {
  // 4 x 6 inches at 600 dpi: the left half opaque black, the right half transparent with black
  // stored under it.
  struct Case {
    std::string label;
    color_management::Sample sample;
    int channels;
  };
  for (const Case& c :
       std::vector<Case>{{"RGBA", color_management::Sample::U8, 4},
                         {"grey and alpha, 16 bits", color_management::Sample::U16, 2}}) {
    const std::size_t bytes = color_management::bytes_per_sample(c.sample);
    color_management::PixelImage page{2400, 3600, c.channels, c.sample, {}};
    // All zeros means black and fully transparent in both layouts; the loop below then makes the
    // left half opaque by changing nothing but its alpha.
    page.pixels.assign(std::size_t{2400} * 3600 * c.channels * bytes, 0);
    for (std::size_t pixel = 0; pixel < std::size_t{2400} * 3600; ++pixel) {
      if (pixel % 2400 >= 1200) continue;
      // Alpha is the last channel of a pixel. In the 16-bit grey page, pixel 1 has its alpha at
      // sample 1 x 2 + 1 = 3, which starts at byte 6.
      std::uint8_t* alpha = page.pixels.data() + (pixel * c.channels + c.channels - 1) * bytes;
      // Filling each byte with 0xFF gives the largest value for one-byte and two-byte samples
      // alike, whatever the byte order.
      std::fill_n(alpha, bytes, 0xFF);
    }
    const Printed printed = print(testing::png_of(page), settings_for(101.6f, 152.4f));
    ASSERT_TRUE(printed.status.ok()) << c.label << ": " << printed.status.error();
    const Render sheet = render(printed.file, 10);
    ASSERT_EQ(sheet.width, 40) << c.label;
    // The halves meet at column 20 of 40, so columns 10 and 30 lie in the middle of each.
    EXPECT_TRUE(sheet.dark(10, 30)) << c.label;
    EXPECT_FALSE(sheet.dark(30, 30)) << c.label;
    // Being lighter than the threshold is not enough: the sheet must be pure white here, or some
    // of the black stored under the transparent pixels has come through.
    EXPECT_EQ(static_cast<unsigned char>(sheet.pixels[30 * sheet.width + 30]), 255) << c.label;
  }
}

// A white page with a black band one inch inside each edge of the sheet, one inch wide.
color_management::PixelImage inset_band(std::uint32_t width, std::uint32_t height) {
  // The page stands for a Letter sheet whatever its pixel count, so an inch is worked out for each
  // axis: 5100 x 3300 gives 600 pixels across and 300 down.
  const std::uint32_t inch_x = static_cast<std::uint32_t>(width / 8.5);
  const std::uint32_t inch_y = height / 11;
  color_management::PixelImage page{width, height, 3, color_management::Sample::U8, {}};
  page.pixels.assign(std::size_t{width} * height * 3, 255);
  // Both loops start and stop one inch inside the sheet, so the outer inch stays white and the
  // test inside needs only to tell the band from the white middle.
  for (std::uint32_t y = inch_y; y < height - inch_y; ++y) {
    for (std::uint32_t x = inch_x; x < width - inch_x; ++x) {
      const bool band =
          x < inch_x * 2 || x >= width - inch_x * 2 || y < inch_y * 2 || y >= height - inch_y * 2;
      if (band) std::fill_n(page.pixels.data() + (std::size_t{y} * width + x) * 3, 3, 0);
    }
  }
  return page;
}

// The dark pixels' distances from the left, top, right and bottom edges of the sheet, in pixels.
std::array<int, 4> dark_margins(const Render& sheet) {
  // These starting values give a defined answer for a sheet without a dark pixel: the full width
  // for left and right and the full height for top and bottom, which cannot pass for a one-inch
  // margin.
  int left = sheet.width, top = sheet.height, right = -1, bottom = -1;
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      if (!sheet.dark(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      // Rows are visited from the top down, so the latest dark row is also the lowest and no
      // maximum is needed.
      bottom = y;
    }
  }
  return {left, top, sheet.width - 1 - right, sheet.height - 1 - bottom};
}

// The drawing position is the left and top margin in the queue's own pixels, negated. 6.35 mm is
// 150 at 600 dpi and 300 at 1200 dpi; 1.02 mm is 24 at 600, 12 at 300 and 48 at 1200. The queue
// with unequal resolutions shows that each axis uses its own.
TEST_F(Spooler, SheetSizedPagesLandWhereTheyWereComposedWhateverTheMargins) {
  struct Case {
    std::string queue;
    std::uint32_t width, height;  // the page; the last one is stretched to the sheet
    std::string position;         // the trace's drawing position
  };
  // Letter; margins of 6.35 mm left and right, 1.02 mm top and 11.68 mm bottom.
  const std::vector<Case> cases = {
      {"test-ipp", 5100, 6600, "(-150, -24)"},
      {"test-600x300", 5100, 3300, "(-150, -12)"},
      {"test-1200", 2550, 3300, "(-300, -48)"},
  };
  for (const auto& c : cases) {
    PrintSettings settings = settings_for(215.9f, 279.4f);
    settings.printer_name = c.queue;
    const Printed printed =
        print(testing::jpeg_of(inset_band(c.width, c.height)), settings, c.queue);
    ASSERT_TRUE(printed.status.ok()) << c.queue << ": " << printed.status.error();
    EXPECT_NE(printed.trace.find("Drawing image at position: " + c.position), std::string::npos)
        << c.queue << "\n"
        << printed.trace;
    // The band's outer edge one inch from every edge of the sheet: 100 pixels at 100 dpi.
    const auto margins = dark_margins(render(TestCups::get().job_document(printed.job_id), 100));
    // A left margin that was not taken off would show plainly: 6.35 mm is 25 pixels at 100 dpi, so
    // the band would start at 125.
    EXPECT_EQ(margins, (std::array<int, 4>{100, 100, 100, 100})) << c.queue;
  }
}

TEST_F(Spooler, APrinterThatScalesByItselfReceivesThePageUnscaledAtItsComposedSize) {
  auto& cups = TestCups::get();
  const fs::path received = cups.value("CUPS_TEST_SCALING_JOBS");
  // This printer's documents are looked for in a folder of their own, so the newest file there is
  // noted before printing and has to differ afterwards.
  const auto before = cups.newest_printer_file(received);
  PrintSettings settings = settings_for(215.9f, 279.4f);
  settings.printer_name = "test-scaling";
  // Letter at 600 dpi on margins of 6.35 mm all round.
  const Printed printed = print(testing::jpeg_of(inset_band(5100, 6600)), settings, "test-scaling");
  ASSERT_TRUE(printed.status.ok()) << printed.status.error();
  EXPECT_NE(printed.trace.find("Drawing image at position: (-150, -150)"), std::string::npos)
      << printed.trace;
  EXPECT_EQ(cups.job_attribute(printed.job_id, "print-scaling"), "none");
  // Scaling is turned off under both attribute names. A sheet shrunk to fit the margins would move
  // the band away from the 100 pixels checked below.
  EXPECT_EQ(cups.job_attribute(printed.job_id, "fit-to-page"), "false");

  // What the printer received: the sheet, with the band's outer edge one inch from every edge.
  const auto file = cups.newest_printer_file(received);
  // This fails when no file exists as well as when the newest is still the earlier one, and the
  // dereferences below need it to hold.
  ASSERT_TRUE(file && file != before);
  EXPECT_EQ(pdf_info(*file, "Page size").rfind("612 x 792 pts", 0), 0u);
  const auto images = pdf_images(*file);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width + "x" + images[0].height, "5100x6600");
  EXPECT_EQ(images[0].x_ppi + "x" + images[0].y_ppi, "600x600");
  EXPECT_EQ(dark_margins(render(*file, 100)), (std::array<int, 4>{100, 100, 100, 100}));
}

// settings_for asks for RGB on both queues, yet the page sent through test-mono arrives as
// monochrome: the queue's default decides here, not the color_mode in the settings.
TEST_F(Spooler, TheColourModeIsTheQueuesOwnDefault) {
  auto& cups = TestCups::get();
  struct Case {
    std::string queue;
    std::string mode;  // as the printer received it
  };
  // test-mono is the same printer, set to greyscale by default.
  const std::vector<Case> cases = {{"test-ipp", "color"}, {"test-mono", "monochrome"}};
  const auto page = testing::jpeg_of(testing::pattern_rgb(600, 600));
  for (const auto& c : cases) {
    PrintSettings settings = settings_for(215.9f, 279.4f);
    settings.printer_name = c.queue;
    const Printed printed = print(page, settings, c.queue);
    ASSERT_TRUE(printed.status.ok()) << c.queue << ": " << printed.status.error();
    ASSERT_GT(printed.job_id, 0) << c.queue;
    EXPECT_EQ(cups.printer_job_attribute(cups.value("CUPS_TEST_URI"), "print-color-mode"), c.mode)
        << c.queue;
  }
}

// Each queue prints the same picture twice, once as the JPEG and once as a PNG of its decoded
// pixels. The JPEG has to travel byte for byte although it is drawn at another size, and both
// prints must put the band in the same place.
TEST_F(Spooler, JpegPageStretchedToTheQueuesResolutionGoesInAsItIsAndLandsAsItsPixelsWould) {
  struct Case {
    std::string queue;
    std::string drawn, position;  // the trace's size and position of the drawing
  };
  // A Letter page at 600 dpi, drawn at twice its size on one axis or both.
  const std::vector<Case> cases = {
      {"test-1200", "10200x13200", "(-300, -48)"},
      {"test-600x300", "5100x3300", "(-150, -12)"},
  };
  const auto page = testing::jpeg_of(inset_band(5100, 6600));
  const auto pixels = decode_page(page)->image;
  const auto head = color_management::first_pixels(pixels, 4);
  // The same pixels without a JPEG to stand in for them: drawn from the decoded page.
  const auto same_pixels = testing::png_of(pixels);
  for (const auto& c : cases) {
    PrintSettings settings = settings_for(215.9f, 279.4f);
    settings.printer_name = c.queue;
    const Printed printed = print(page, settings, c.queue);
    ASSERT_TRUE(printed.status.ok()) << c.queue << ": " << printed.status.error();
    const auto images = pdf_images(printed.file);
    ASSERT_EQ(images.size(), 1u) << c.queue;
    EXPECT_EQ(images[0].width + "x" + images[0].height, "5100x6600") << c.queue;
    EXPECT_EQ(images[0].encoding, "jpeg") << c.queue;
    EXPECT_TRUE(embedded_jpeg(printed.file) == page) << c.queue;

    const auto lines = trace_lines(printed.trace);
    ASSERT_EQ(lines.size(), 19u) << printed.trace;
    EXPECT_EQ(lines[6], "Original image pixel format: RGBA, size: 5100x6600");
    EXPECT_EQ(lines[7],
              "First 16 bytes (RGBA): " + first_bytes_text(color_management::to_rgba8(head)));
    EXPECT_EQ(lines[8], "After BGRA conversion, first 16 bytes: " +
                            first_bytes_text(color_management::to_bgra8(head)));
    EXPECT_EQ(lines[9], "Received image size: 5100x6600 pixels");
    EXPECT_EQ(lines[12], "Calculated print size: " + c.drawn +
                             " pixels (based on paper size and printer DPI)");
    EXPECT_EQ(lines[13], "Drawing image at position: " + c.position + ", size: " + c.drawn);
    EXPECT_EQ(lines[16], "  Source: (0, 0), size: 5100x6600");
    // The lines copied are rows of the source, 6600 on both queues, and not rows of the drawing,
    // which are 13200 on one and 3300 on the other.
    EXPECT_EQ(lines[18], "StretchDIBits succeeded, lines copied: 6600");

    const Printed decoded = print(same_pixels, settings, c.queue);
    ASSERT_TRUE(decoded.status.ok()) << c.queue << ": " << decoded.status.error();
    // Confirms that the second print took the other path; otherwise the comparison below would set
    // a JPEG against itself. The at call throws on an empty list instead of reading beyond it.
    EXPECT_NE(pdf_images(decoded.file).at(0).encoding, "jpeg") << c.queue;
    // The band's outer edge one inch from every edge of the sheet, 300 pixels at 300 dpi, on
    // both prints.
    const auto margins = dark_margins(render(printed.file, 300));
    const auto reference = dark_margins(render(decoded.file, 300));
    // One pixel at 300 dpi, about 0.08 mm, is allowed for rounding. Comparing the prints with each
    // other shows whether the two paths agree, and comparing with 300 catches a shift that both
    // might share.
    for (std::size_t edge = 0; edge < margins.size(); ++edge) {
      EXPECT_NEAR(margins[edge], reference[edge], 1) << c.queue << " edge " << edge;
      EXPECT_NEAR(margins[edge], 300, 1) << c.queue << " edge " << edge;
    }
  }
}

TEST_F(Spooler, UnknownPrinterFailsAtTheDeviceContext) {
  PrintSettings settings = settings_for(215.9f, 279.4f);
  settings.printer_name = "  no-such-queue \t";
  // The queue argument stays at test-ipp, which is also the default printer, so the job id of 0
  // below says that the page did not end up there instead.
  const Printed printed = print(testing::jpeg_of(testing::pattern_rgb(8, 8)), settings);
  ASSERT_FALSE(printed.status.ok());
  EXPECT_EQ(printed.status.error(), "Printing failed: Failed to create printer device context");
  EXPECT_EQ(printed.job_id, 0);
  const auto lines = trace_lines(printed.trace);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[3], "Printing to printer: no-such-queue");
  // The trace stops at the step that failed: no line on sizes or drawing follows it.
  EXPECT_EQ(lines.back(), "Creating printer DC with orientation: Portrait");
}

TEST_F(Spooler, WithoutASchedulerTheCheckAndThePrintSayTheServiceIsNotReachable) {
  const std::string socket = TestCups::get().value("CUPS_TEST_ROOT") + "/run/none.sock";
  // While this object lives, requests go to a socket path on which nothing listens.
  testing::ScopedServer gone(socket);
  // Where it looked follows in brackets.
  const std::string cause = "the print service is not reachable (";
  // The check returns the bare cause, while the print puts its own heading in front of the same
  // cause, so both are built from one text.
  const auto checked = check_print(settings_for(215.9f, 279.4f));
  const std::string check_error = checked.ok() ? "printable" : checked.error();
  EXPECT_EQ(check_error, cause + "nothing answers at " + socket + ")");
  const Printed printed =
      print(testing::jpeg_of(testing::pattern_rgb(8, 8)), settings_for(215.9f, 279.4f));
  const std::string print_error = printed.status.ok() ? "printed" : printed.status.error();
  EXPECT_EQ(
      print_error.rfind("Printing failed: Failed to create printer device context: " + cause, 0),
      0u)
      << print_error;
}

// A size that no sheet has, or one beyond what the queue takes, would print on the queue's own
// paper (a blank sheet for a page scaled beyond it, an empty page for 0): refused, no job.
TEST_F(Spooler, ImpossiblePaperSizesAreRefusedBeforeAnyJob) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string queue;
    float width_mm, height_mm;
    std::string error;
  };
  // There are two kinds of refusal. Zero, negative, NaN and infinite sizes are no paper on any
  // queue; the rest are proper sizes outside what the named queue takes, and their message names
  // it. NaN needs its own care in such a check: comparisons like width <= 0 are false for it, so
  // it would slip past them.
  const std::vector<Case> cases = {
      {"test-ipp", 0.0f, 279.4f, "Failed to print: 0 × 279.4 mm is not a paper size"},
      {"test-ipp", 215.9f, 0.0f, "Failed to print: 215.9 × 0 mm is not a paper size"},
      {"test-ipp", -215.9f, 279.4f, "Failed to print: -215.9 × 279.4 mm is not a paper size"},
      {"test-ipp", nan, 279.4f, "Failed to print: nan × 279.4 mm is not a paper size"},
      {"test-ipp", 215.9f, inf, "Failed to print: 215.9 × inf mm is not a paper size"},
      {"test-ipp", 508.0f, 762.0f,
       "Failed to print: printer test-ipp does not take 508 × 762 mm paper"},
      {"test-ipp", 215.9f, 1e9f,
       "Failed to print: printer test-ipp does not take 215.9 × 1e+09 mm paper"},
      {"test-custom", 215.9f, 400.0f,
       "Failed to print: printer test-custom does not take 215.9 × 400 mm paper"},
  };
  auto& cups = TestCups::get();
  const auto page = testing::jpeg_of(testing::pattern_rgb(16, 16));
  for (const auto& c : cases) {
    // Names the case by its expected error in the output of both expectations below.
    SCOPED_TRACE(c.error);
    PrintSettings settings = settings_for(c.width_mm, c.height_mm);
    settings.printer_name = c.queue;
    const int before = cups.last_job_id(c.queue);
    std::ostringstream trace;
    const auto status = print_photo_cups(testing::base64_of(page), settings, trace);
    EXPECT_EQ(status.ok() ? "printed" : status.error(), c.error);
    EXPECT_EQ(cups.last_job_id(c.queue), before);
  }
}

TEST_F(Spooler, BadPagesFailBeforeAnyJobIsCreated) {
  struct Case {
    std::string label, image_base64, error;
  };
  const std::string jpeg = testing::base64_of(testing::jpeg_of(testing::pattern_rgb(4, 4)));
  // Four bytes become eight base64 characters, the last two being equals signs. Cutting at the
  // first of these leaves six, an incomplete final group.
  std::string unpadded = testing::base64_of({1, 2, 3, 4});
  unpadded.erase(unpadded.find('='));
  const std::string text = testing::base64_of({'n', 'o', ' ', 'i', 'm', 'a', 'g', 'e'});
  // The cases fail at successive stages: decoding the text, recognising the format, and the memory
  // limit. 12240 x 15840 is Letter at 1440 dpi; at three bytes a pixel that is about 582 million
  // bytes.
  const std::vector<Case> cases = {
      {"data-URL prefix", "data:image/jpeg;base64," + jpeg, "Failed to decode base64 image: "},
      {"missing padding", unpadded, "Failed to decode base64 image: "},
      {"no image", text, "Failed to load image: The image format could not be determined"},
      {"Letter at 1440 dpi", testing::base64_of(testing::jpeg_header_claiming(12240, 15840)),
       "Failed to load image: Memory limit exceeded"},
  };
  auto& cups = TestCups::get();
  const int before = cups.last_job_id();
  for (const auto& c : cases) {
    std::ostringstream trace;
    const auto status = print_photo_cups(c.image_base64, settings_for(215.9f, 279.4f), trace);
    ASSERT_FALSE(status.ok()) << c.label;
    EXPECT_EQ(status.error().rfind(c.error, 0), 0u) << c.label << " gave " << status.error();
  }
  PrintSettings blank = settings_for(215.9f, 279.4f);
  // The length is given because the text holds NULs: without it the string would end after the two
  // blanks. The image is a good one here, so the empty name is what fails.
  blank.printer_name = std::string("  \0\0", 4);
  std::ostringstream trace;
  const auto status = print_photo_cups(jpeg, blank, trace);
  EXPECT_EQ(status.ok() ? "" : status.error(), "Printer name is required");
  EXPECT_EQ(cups.last_job_id(), before);
}

TEST_F(Spooler, ListsTheQueueWithItsDetails) {
  const auto printers = get_printers();
  ASSERT_TRUE(printers.ok()) << printers.error();
  std::vector<std::string> names;
  for (const auto& listed : *printers) names.push_back(listed.name);
  // Sorting makes the comparison independent of the order in which the queues are listed. The
  // whole list is compared, so a queue added to the test scheduler has to be added here too.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"test-1200", "test-600x300", "test-custom", "test-ipp",
                                             "test-mono", "test-poster", "test-scaling"}));
  const auto found = std::find_if(printers->begin(), printers->end(),
                                  [](const PrinterInfo& p) { return p.name == "test-ipp"; });
  // Stops the test before an end iterator could be dereferenced.
  ASSERT_NE(found, printers->end());
  const PrinterInfo& printer = *found;
  EXPECT_EQ(printer.name, "test-ipp");
  EXPECT_EQ(printer.status, "Ready");
  EXPECT_TRUE(printer.is_default);
  EXPECT_NE(printer.driver_name.find("IPP Everywhere"), std::string::npos);
  EXPECT_EQ(printer.port_name, TestCups::get().value("CUPS_TEST_URI"));
  EXPECT_EQ(printer.location, "CI bench");
  EXPECT_EQ(printer.comment, "Test photo printer");

  const auto fallback = get_default_printer();
  // The result has two levels: the query may fail, and a query that succeeds may still find no
  // default. Both are settled before the double dereference.
  ASSERT_TRUE(fallback.ok() && fallback->has_value());
  EXPECT_EQ((*fallback)->name, "test-ipp");

  struct Case {
    std::string name;
    bool available;
  };
  // The name is taken exactly: a different case or a leading blank makes it unknown, and the
  // answer is then false and not an error. Printing is more lenient and trims blanks around the
  // name.
  for (const Case& c : std::vector<Case>{
           {"test-ipp", true}, {"TEST-IPP", false}, {" test-ipp", false}, {"other", false}}) {
    const auto available = is_printer_available(c.name);
    ASSERT_TRUE(available.ok()) << available.error();
    EXPECT_EQ(*available, c.available) << c.name;
  }
}

TEST_F(Spooler, ReportsTheResolutionOfTheQueueByItsExactName) {
  const auto dpi = get_printer_dpi("test-ipp");
  ASSERT_TRUE(dpi.ok()) << dpi.error();
  EXPECT_EQ(*dpi, (std::array<std::int32_t, 2>{600, 600}));
  struct Case {
    std::string name, error;
  };
  // A name of blanks alone counts as none given, yet " test-ipp" is looked up with its blank and
  // is not found. Changing either rule changes which of the two messages a caller sees.
  for (const Case& c : std::vector<Case>{{"   ", "Printer name is required"},
                                         {"", "Printer name is required"},
                                         {" test-ipp", "Failed to create printer device context"},
                                         {"missing", "Failed to create printer device context"}}) {
    const auto refused = get_printer_dpi(c.name);
    ASSERT_FALSE(refused.ok()) << c.name;
    EXPECT_EQ(refused.error(), c.error) << c.name;
  }
}

TEST_F(Spooler, QueueWithoutResolutionFailsBeforeAnyJob) {
  // A raw queue passes bytes to its device unchanged and knows no resolution or paper.
  testing::run_program({"lpadmin", "-p", "raw-queue", "-E", "-v", "file:///dev/null", "-m", "raw"});
  const auto dpi = get_printer_dpi("raw-queue");
  PrintSettings settings = settings_for(215.9f, 279.4f);
  settings.printer_name = "raw-queue";
  const int before = TestCups::get().last_job_id("raw-queue");
  std::ostringstream trace;
  const auto status = print_photo_cups(
      testing::base64_of(testing::jpeg_of(testing::pattern_rgb(8, 8))), settings, trace);
  const int after = TestCups::get().last_job_id("raw-queue");
  // The queue is removed before the first assertion. A failing ASSERT would otherwise leave it
  // behind, and the test that compares the complete list of queues would fail as well.
  testing::run_program({"lpadmin", "-x", "raw-queue"});
  ASSERT_FALSE(dpi.ok());
  EXPECT_EQ(dpi.error(), "Failed to get printer DPI");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Printing failed: Failed to get printer DPI");
  EXPECT_EQ(after, before);
}

TEST_F(Spooler, StoppedAndRejectingQueuesShowTheirStatus) {
  struct Case {
    std::string stop, resume, status;
  };
  const std::vector<Case> cases = {{"cupsdisable", "cupsenable", "Paused"},
                                   {"cupsreject", "cupsaccept", "Not Available"}};
  for (const auto& c : cases) {
    testing::run_program({c.stop, "test-ipp"});
    // Both answers are collected while the queue is stopped, and it is resumed before anything is
    // asserted; an early return would leave test-ipp unusable for the tests that follow.
    const auto printers = get_printers();
    const auto available = is_printer_available("test-ipp");
    testing::run_program({c.resume, "test-ipp"});
    ASSERT_TRUE(printers.ok() && available.ok());
    EXPECT_EQ(status_of(*printers, "test-ipp"), c.status);
    // A queue that is merely paused or refusing jobs counts as unavailable although it is listed.
    EXPECT_FALSE(*available) << c.status;
  }
  // Confirms that the resuming commands took effect, for this test and for the later ones.
  EXPECT_EQ(status_of(*get_printers(), "test-ipp"), "Ready");
}

TEST_F(Spooler, NoQueueIsAnEmptyListAndNoSchedulerAnError) {
  {
    // A scheduler without queues is a valid answer: an empty list, no default and an availability
    // of false. The second block expects errors instead, so a caller can tell a printer that does
    // not exist from a question that could not be asked.
    testing::ScopedServer empty(TestCups::get().value("CUPS_TEST_EMPTY_SERVER"));
    const auto printers = get_printers();
    ASSERT_TRUE(printers.ok()) << printers.error();
    EXPECT_TRUE(printers->empty());
    const auto fallback = get_default_printer();
    ASSERT_TRUE(fallback.ok());
    EXPECT_FALSE(fallback->has_value());
    const auto available = is_printer_available("test-ipp");
    ASSERT_TRUE(available.ok());
    EXPECT_FALSE(*available);
  }
  {
    testing::ScopedServer gone(TestCups::get().value("CUPS_TEST_ROOT") + "/run/none.sock");
    const auto printers = get_printers();
    ASSERT_FALSE(printers.ok());
    EXPECT_EQ(printers.error().rfind("Failed to enumerate printers: ", 0), 0u);
    // Some cause has to follow the heading; its wording is left open here.
    EXPECT_GT(printers.error().size(), std::string("Failed to enumerate printers: ").size());
    EXPECT_FALSE(is_printer_available("test-ipp").ok());
  }
}

// Far below the minutes libcups waits on a silent scheduler by itself, far above the bound.
constexpr auto kHungAnswer = std::chrono::seconds(45);

TEST_F(Spooler, ASchedulerThatNeverAnswersFailsEachQueryWithinTheBound) {
  // Declared before the object that points at it and so destroyed after it: the socket exists for
  // as long as requests are directed there.
  testing::SilentScheduler silent;
  testing::ScopedServer hung(silent.socket_path());
  const auto page = testing::png_of(testing::pattern_rgb(64, 64));
  struct Case {
    std::string label;
    std::function<std::string()> ask;  // the error, or "answered" when there was none
    std::string error;
  };
  // Generic because the queries return results of different types, of which only ok and error are
  // used.
  const auto error_of = [](const auto& result) {
    return result.ok() ? std::string("answered") : result.error();
  };
  const std::string silence = "the print service did not answer within 3 s";
  // The three listing queries share a heading, and the print adds its own before the same cause.
  // The resolution query reports a failed device context without saying why, so its message does
  // not reveal the timeout.
  const std::vector<Case> cases = {
      {"printers", [&] { return error_of(get_printers()); },
       "Failed to enumerate printers: " + silence},
      {"default printer", [&] { return error_of(get_default_printer()); },
       "Failed to enumerate printers: " + silence},
      {"availability", [&] { return error_of(is_printer_available("test-ipp")); },
       "Failed to enumerate printers: " + silence},
      {"resolution", [&] { return error_of(get_printer_dpi("test-ipp")); },
       "Failed to create printer device context"},
      {"print",
       [&] {
         std::ostringstream trace;
         return error_of(
             print_photo_cups(testing::base64_of(page), settings_for(215.9f, 279.4f), trace));
       },
       "Printing failed: Failed to create printer device context: " + silence},
      {"check", [&] { return error_of(check_print(settings_for(215.9f, 279.4f))); }, silence},
  };
  for (const auto& c : cases) {
    // The steady clock is not moved by changes to the system time, so the measured wait cannot
    // jump.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.ask(), c.error) << c.label;
    EXPECT_LT(std::chrono::steady_clock::now() - start, kHungAnswer) << c.label;
  }
  // Every query reached the silent scheduler: the failures are its silence, not a refused
  // connection.
  EXPECT_GE(silent.connections(), static_cast<int>(cases.size()));
}

}  // namespace
}  // namespace velmora::printing
