/*
 * Writes a diagnostic line to stdout or stderr and flushes it at once.
 */
#include "http_server/diagnostics.h"

#include <cstdio>
#include <string>

namespace velmora::http_server {
namespace {

void write_line(std::FILE* stream, std::string_view text) {
  // Text and newline are joined first so that one fwrite carries both.
  std::string line(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

}  // namespace

void out_line(std::string_view text) { write_line(stdout, text); }
void err_line(std::string_view text) { write_line(stderr, text); }

}  // namespace velmora::http_server
