/*
 * Remembers which thread runs the event loop and queues work for it as one-shot GLib sources.
 */
#include "shell/gtk/main_thread.h"

#include <thread>

namespace velmora::shell::gtk {
namespace {

// Matches no running thread until mark_main_thread is called.
std::thread::id main_thread_id;

gboolean run_posted(gpointer data) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
  (*work)();
  return G_SOURCE_REMOVE;
}

}  // namespace

void mark_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }

void post_to_main(std::function<void()> work) {
  // This priority runs ahead of GTK's redrawing and ordinary idle work.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(work)),
                  nullptr);
}

}  // namespace velmora::shell::gtk
