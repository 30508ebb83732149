#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "shell/app.h"
#include "shell/call.h"
#include "shell/delivery.h"

namespace velmora::testing {

// A window that records the operations asked of it; `fail_with` makes every operation fail.
class FakeWindow : public shell::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  core::Status show() override { return record("show"); }
  core::Status hide() override { return record("hide"); }
  core::Status set_focus() override { return record("set_focus"); }
  core::Status close() override { return record("close"); }
  core::Status minimize() override { return record("minimize"); }
  core::Status unminimize() override { return record("unminimize"); }
  core::Status maximize() override;
  core::Status unmaximize() override;
  core::Result<bool> is_maximized() override;
  core::Status set_decorations(bool decorations) override;
  core::Status eval(const std::string& script) override;

  std::vector<std::string> operations() const;
  // Waits (a few seconds at most) until `count` operations were recorded, for requests made by
  // tasks; answers the operations then recorded.
  std::vector<std::string> await_operations(std::size_t count) const;
  std::optional<std::string> fail_with;
  bool maximized = false;
  bool decorations = true;

 private:
  core::Status record(std::string operation);

  std::string label_;
  mutable std::mutex mutex_;
  mutable std::condition_variable recorded_;
  std::vector<std::string> operations_;
};

struct EmittedEvent {
  std::string name;
  nlohmann::ordered_json payload;
};

// The application handle for tests: windows by label, folders under a private temporary root,
// recorded events and links, scripted file dialogs.
class FakeApp : public shell::App {
 public:
  FakeApp();
  ~FakeApp() override;

  std::shared_ptr<shell::Window> window(std::string_view label) override;
  core::Result<std::filesystem::path> folder(shell::Folder which) override;
  shell::StateRegistry& state() override { return registry_; }
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override;
  // Answers `next_picked_files` at once, or, while `hold_dialogs`, keeps the dialog open.
  void pick_files(const shell::FileFilter& filter, bool multiple, shell::PickedFiles done) override;
  core::Status open_url(const std::string& url) override;

  std::shared_ptr<FakeWindow> add_window(const std::string& label);
  // The window is gone, as after the user closed it.
  void remove_window(const std::string& label);
  // A folder that cannot be resolved.
  void unresolvable(shell::Folder which);
  const std::filesystem::path& root() const { return root_; }

  std::vector<EmittedEvent> events() const;
  // The events once `done` holds for them, for events emitted by tasks; the events then recorded
  // when it has not within 30 s.
  using EventsDone = std::function<bool(const std::vector<EmittedEvent>&)>;
  std::vector<EmittedEvent> await_events(const EventsDone& done) const;
  // The events once at least `count` have been emitted, as above.
  std::vector<EmittedEvent> await_events(std::size_t count) const;
  std::vector<std::string> opened_urls() const;
  std::vector<shell::FileFilter> dialog_filters() const;
  std::vector<std::string> next_picked_files;  // answered by the next dialogs
  bool hold_dialogs = false;
  std::size_t open_dialogs() const;
  // Closes every dialog held open, each answering `picked`.
  void close_dialogs(const std::vector<std::string>& picked);
  std::optional<std::string> open_url_failure;
  // Called with each event's name as it is emitted, before it is recorded, on the emitting thread.
  std::function<void(std::string_view event)> on_emit;

 private:
  std::filesystem::path root_;
  shell::StateRegistry registry_;
  mutable std::mutex mutex_;
  mutable std::condition_variable emitted_;
  std::map<std::string, std::shared_ptr<FakeWindow>, std::less<>> windows_;
  std::vector<shell::Folder> unresolvable_;
  std::vector<EmittedEvent> events_;
  std::vector<std::string> opened_urls_;
  std::vector<shell::FileFilter> dialog_filters_;
  std::vector<shell::PickedFiles> open_dialogs_;
};

// What a call was answered with, and on which thread.
struct Answer {
  bool resolved = false;
  nlohmann::ordered_json value;  // the reply when resolved (parsed, when given as JSON text)
  std::string rejection;         // the text when rejected
  std::thread::id thread;
  std::optional<std::string> json_text;  // the reply's text, when the command wrote it itself
};

// A responder whose answer can be awaited; answering twice fails the test.
class RecordingResponder : public shell::Responder {
 public:
  explicit RecordingResponder(std::promise<Answer> promise) : promise_(std::move(promise)) {}
  void resolve(nlohmann::ordered_json value) override;
  // The text must be one JSON value, which the answer also holds parsed.
  void resolve(core::JsonText reply) override;
  void reject(std::string text) override;

 private:
  std::promise<Answer> promise_;
  bool answered_ = false;
};

// A call ready for the dispatcher, and the future of its answer.
struct PendingCall {
  shell::Call call;
  std::future<Answer> answer;
};
PendingCall make_call(std::string command, shell::Payload args,
                      std::shared_ptr<shell::Window> window = nullptr);

// Delivers a call as the shell does and waits (up to 30 s) for its answer.
Answer call_and_wait(const shell::CommandHandler& handler, shell::App& app, std::string command,
                     shell::Payload args, std::shared_ptr<shell::Window> window = nullptr);

}  // namespace velmora::testing
