#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "shell/app.h"

namespace velmora::bench {

// The application handle of the benchmarks: every per-user folder is one folder, there are no
// windows, events are dropped and dialogs answer nothing.
class BenchApp : public shell::App {
 public:
  explicit BenchApp(std::filesystem::path data) : data_(std::move(data)) {}
  std::shared_ptr<shell::Window> window(std::string_view) override { return nullptr; }
  core::Result<std::filesystem::path> folder(shell::Folder) override { return data_; }
  shell::StateRegistry& state() override { return registry_; }
  void emit(std::string_view, const nlohmann::ordered_json&) override {}
  void pick_files(const shell::FileFilter&, bool, shell::PickedFiles done) override { done({}); }
  core::Status open_url(const std::string&) override { return {}; }

 private:
  std::filesystem::path data_;
  shell::StateRegistry registry_;
};

}  // namespace velmora::bench
