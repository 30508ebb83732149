#pragma once

#include <cups/cups.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

// The private CUPS scheduler of the printing tests (started by cups_test_server.sh): either the
// one the test run's fixture started (its variables in the file VELMORA_CUPS_ENV names), or one
// this process starts for itself and stops at exit. Installs CUPS_SERVER and an empty HOME, and
// removes LPDEST and PRINTER, so nothing reaches the machine's own scheduler.
class TestCups {
 public:
  static TestCups& get();

  const std::string& value(const std::string& key) const;
  std::filesystem::path jobs_folder() const { return value("CUPS_TEST_JOBS"); }
  std::string queue() const { return "test-ipp"; }

  // The highest job id of the queue so far (0 when none).
  int last_job_id(const std::string& queue = "test-ipp") const;
  // Waits until the job has ended in the scheduler; its final state.
  ipp_jstate_t wait_for_job(int job_id, const std::string& queue = "test-ipp") const;
  // The newest document the printer kept (the test-ipp printer's, or the one keeping `folder`).
  std::optional<std::filesystem::path> newest_printer_file() const;
  std::optional<std::filesystem::path> newest_printer_file(
      const std::filesystem::path& folder) const;
  // One attribute of the newest job the IPP printer at `uri` received, as text ("" when absent).
  std::string printer_job_attribute(const std::string& uri, const std::string& name) const;
  // The job's document exactly as it was submitted (the scheduler keeps it).
  std::filesystem::path job_document(int job_id) const;
  // One attribute of the job as the scheduler keeps it, as text ("" when absent).
  std::string job_attribute(int job_id, const std::string& name) const;

  ~TestCups();

 private:
  TestCups();
  std::map<std::string, std::string> values_;
  std::filesystem::path own_env_;  // set when this process started the scheduler
};

// Runs a program with arguments (no shell) and gives its standard output.
std::string run_program(const std::vector<std::string>& argv);

// Points libcups at another scheduler socket for the scope, then back.
class ScopedServer {
 public:
  explicit ScopedServer(const std::string& server);
  ~ScopedServer();

 private:
  std::string previous_;
};

}  // namespace velmora::testing
