/*
 * Stands in for the application shell in tests, recording what commands ask of windows, dialogs,
 * links and events and letting a test script failures and answers. Recorded lists are guarded by
 * the object's mutex, and a condition variable wakes the await methods, which give up after a time
 * limit. Dialog and emit callbacks run with the mutex released, while the predicate given to
 * `await_events` runs with it held. `call_and_wait` delivers a call whose responder owns a
 * promise, then waits on the matching future.
 */
#include "support/fake_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace velmora::testing {

core::Status FakeWindow::record(std::string operation) {
  std::lock_guard guard(mutex_);
  // A failing operation leaves no trace in `operations_`, so a test sees the operations that
  // succeeded and not the attempts.
  if (fail_with) return core::Err{*fail_with};
  operations_.push_back(std::move(operation));
  recorded_.notify_all();
  return {};
}

core::Status FakeWindow::maximize() {
  auto status = record("maximize");
  // The flag follows the recorded result, so a scripted failure leaves the window state as it was.
  if (status) maximized = true;
  return status;
}

core::Status FakeWindow::unmaximize() {
  auto status = record("unmaximize");
  if (status) maximized = false;
  return status;
}

// The query is not recorded, so a command that asks for the state before changing it adds just the
// change to `operations()`.
core::Result<bool> FakeWindow::is_maximized() {
  std::lock_guard guard(mutex_);
  if (fail_with) return core::Err{*fail_with};
  return maximized;
}

core::Status FakeWindow::set_decorations(bool value) {
  auto status = record(value ? "set_decorations(true)" : "set_decorations(false)");
  if (status) decorations = value;
  return status;
}

core::Status FakeWindow::eval(const std::string& script) { return record("eval:" + script); }

std::vector<std::string> FakeWindow::await_operations(std::size_t count) const {
  std::unique_lock lock(mutex_);
  // The wait's result is dropped on purpose: after a timeout the shorter list is returned, and the
  // caller's comparison shows what is missing.
  recorded_.wait_for(lock, std::chrono::seconds(10), [&] { return operations_.size() >= count; });
  return operations_;
}

std::vector<std::string> FakeWindow::operations() const {
  std::lock_guard guard(mutex_);
  return operations_;
}

FakeApp::FakeApp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
  // `mkdtemp` replaces the trailing X characters in place, so it needs a writable buffer, and
  // `root_` can be set only after it has run.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create a temporary folder";
  root_ = pattern;
}

FakeApp::~FakeApp() {
  std::error_code ignored;
  // The overload taking an error code is used so that a failed removal does not throw out of the
  // destructor.
  std::filesystem::remove_all(root_, ignored);
}

std::shared_ptr<shell::Window> FakeApp::window(std::string_view label) {
  std::lock_guard guard(mutex_);
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

std::shared_ptr<FakeWindow> FakeApp::add_window(const std::string& label) {
  auto created = std::make_shared<FakeWindow>(label);
  std::lock_guard guard(mutex_);
  windows_[label] = created;
  return created;
}

void FakeApp::remove_window(const std::string& label) {
  std::lock_guard guard(mutex_);
  windows_.erase(label);
}

core::Result<std::filesystem::path> FakeApp::folder(shell::Folder which) {
  std::lock_guard guard(mutex_);
  for (const auto folder : unresolvable_) {
    if (folder == which) return core::Err{std::string("unknown path")};
  }
  switch (which) {
    case shell::Folder::Data:
      return root_ / "data";
    case shell::Folder::Config:
      return root_ / "config";
    case shell::Folder::Cache:
      return root_ / "cache";
    case shell::Folder::Log:
      // Logs lie inside the cache folder, so clearing the cache folder in a test takes the logs
      // with it.
      return root_ / "cache" / "logs";
  }
  return core::Err{std::string("unknown folder")};
}

void FakeApp::unresolvable(shell::Folder which) {
  std::lock_guard guard(mutex_);
  unresolvable_.push_back(which);
}

void FakeApp::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  // Called before the lock is taken, because the mutex is not recursive and a callback that reads
  // `events()` would otherwise deadlock. At this point the event is not yet in that list.
  if (on_emit) on_emit(event);
  std::lock_guard guard(mutex_);
  events_.push_back({std::string(event), payload});
  emitted_.notify_all();
}

void FakeApp::pick_files(const shell::FileFilter& filter, bool multiple, shell::PickedFiles done) {
  std::vector<std::string> picked;
  {
    std::lock_guard guard(mutex_);
    // The filter is recorded for held dialogs too, so `dialog_filters()` also covers those still
    // open.
    dialog_filters_.push_back(filter);
    if (hold_dialogs) {
      open_dialogs_.push_back(std::move(done));
      return;
    }
    picked = next_picked_files;
  }
  // A single-choice dialog keeps just the first scripted path: three paths with `multiple` false
  // become one, and an empty list stays empty.
  if (!multiple && picked.size() > 1) picked.resize(1);
  done(std::move(picked));
}

std::size_t FakeApp::open_dialogs() const {
  std::lock_guard guard(mutex_);
  return open_dialogs_.size();
}

void FakeApp::close_dialogs(const std::vector<std::string>& picked) {
  std::vector<shell::PickedFiles> closing;
  {
    std::lock_guard guard(mutex_);
    // Swapping the list out lets the callbacks run unlocked. A dialog that a callback opens lands
    // in the emptied list and stays open until the next call.
    closing.swap(open_dialogs_);
  }
  for (auto& done : closing) done(picked);
}

core::Status FakeApp::open_url(const std::string& url) {
  std::lock_guard guard(mutex_);
  if (open_url_failure) return core::Err{*open_url_failure};
  opened_urls_.push_back(url);
  return {};
}

std::vector<EmittedEvent> FakeApp::events() const {
  std::lock_guard guard(mutex_);
  return events_;
}

std::vector<EmittedEvent> FakeApp::await_events(const EventsDone& done) const {
  std::unique_lock lock(mutex_);
  // The predicate runs with `mutex_` held, so it must judge by its argument and not call the
  // locking methods of this object.
  emitted_.wait_for(lock, std::chrono::seconds(30), [&] { return done(events_); });
  return events_;
}

std::vector<EmittedEvent> FakeApp::await_events(std::size_t count) const {
  return await_events([count](const auto& events) { return events.size() >= count; });
}

std::vector<std::string> FakeApp::opened_urls() const {
  std::lock_guard guard(mutex_);
  return opened_urls_;
}

std::vector<shell::FileFilter> FakeApp::dialog_filters() const {
  std::lock_guard guard(mutex_);
  return dialog_filters_;
}

void RecordingResponder::resolve(nlohmann::ordered_json value) {
  // A fatal assertion returns from this function, so a second answer never reaches `set_value`,
  // which would throw on a promise already satisfied.
  ASSERT_FALSE(answered_) << "a call was answered twice";
  answered_ = true;
  promise_.set_value({true, std::move(value), "", std::this_thread::get_id(), std::nullopt});
}

void RecordingResponder::resolve(core::JsonText reply) {
  ASSERT_FALSE(answered_) << "a call was answered twice";
  answered_ = true;
  // With exceptions turned off, bad text gives a discarded value instead of a throw. The promise
  // is still fulfilled below, so the waiter gets an answer and does not run into its timeout.
  auto value = nlohmann::ordered_json::parse(reply.text, nullptr, false);
  EXPECT_FALSE(value.is_discarded()) << "the reply is not JSON text: " << reply.text;
  promise_.set_value(
      {true, std::move(value), "", std::this_thread::get_id(), std::move(reply.text)});
}

void RecordingResponder::reject(std::string text) {
  ASSERT_FALSE(answered_) << "a call was answered twice";
  answered_ = true;
  promise_.set_value({false, nullptr, std::move(text), std::this_thread::get_id(), std::nullopt});
}

PendingCall make_call(std::string command, shell::Payload args,
                      std::shared_ptr<shell::Window> window) {
  std::promise<Answer> promise;
  // The future must be taken before the promise is moved into the responder.
  auto answer = promise.get_future();
  shell::Call call{std::move(command), std::move(args), std::move(window),
                   std::make_unique<RecordingResponder>(std::move(promise))};
  return {std::move(call), std::move(answer)};
}

Answer call_and_wait(const shell::CommandHandler& handler, shell::App& app, std::string command,
                     shell::Payload args, std::shared_ptr<shell::Window> window) {
  auto pending = make_call(std::move(command), std::move(args), std::move(window));
  shell::deliver_call(handler, app, std::move(pending.call));
  if (pending.answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the call was not answered";
    // The default answer has `resolved` false and an empty rejection, so the test goes on with the
    // failure already noted instead of blocking in `get()`.
    return {};
  }
  return pending.answer.get();
}

}  // namespace velmora::testing
