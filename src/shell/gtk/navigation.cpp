/*
 * Sorts a web view's navigations into those that load in place, those handed to the desktop and
 * those dropped. attach_navigation_policy ties the decision callback to the view, together with a
 * heap-allocated target that the signal connection owns. The callback first tests the address
 * against the application's origin, and only a foreign one can reach hand_to_system, which checks
 * the window's grant, the scheme and the allowed prefixes before opening it.
 */
#include "shell/gtk/navigation.h"

#include <cstdio>
#include <string_view>

#include "shell/gtk/gtk_app.h"
#include "shell/gtk/origin.h"
#include "shell/gtk/shell_services.h"

namespace velmora::shell::gtk {
namespace {

// The window is held weakly so that the signal handler does not keep it alive; the shell is a
// plain pointer and must outlive the connection.
struct PolicyTarget {
  GtkShell* shell;
  std::weak_ptr<ShellWindow> window;
};

// Alt, Meta or Super cancels the request: Ctrl+click gives true, Ctrl+Alt+click false. A
// navigation that no mouse button started reports button 0 and so gives false.
bool wants_new_context(WebKitNavigationAction* action) {
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  const bool ctrl_or_shift = (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
  const bool alt_or_meta = (modifiers & (GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK)) != 0;
  return ctrl_or_shift && !alt_or_meta && webkit_navigation_action_get_mouse_button(action) == 1;
}

void hand_to_system(PolicyTarget& target, const char* uri) {
  auto window = target.window.lock();
  if (!window || !window->config().shell_services) return;
  // The scheme test comes first because it also turns away a null address, which link_allowed
  // could not take as a string view.
  if (!opens_externally(uri) || !link_allowed(uri, target.shell->context().link_prefixes)) return;
  if (auto status = target.shell->open_url(uri); !status) {
    std::fprintf(stderr, "velmora: cannot open %s: %s\n", uri, status.error().c_str());
  }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  // A response decision is not a navigation decision, so the cast below would not hold for it;
  // FALSE leaves it to WebKit.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto& target = *static_cast<PolicyTarget*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // A new-window request for the application's own origin is dropped as well, not loaded in
    // place.
    if (!is_app_origin(uri)) hand_to_system(target, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (is_app_origin(uri)) return FALSE;
  if (wants_new_context(action)) hand_to_system(target, uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Returning no widget tells WebKit that no second view is created.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

bool opens_externally(const char* uri) {
  if (uri == nullptr) return false;
  const std::string_view text(uri);
  // The colon belongs to each prefix, so "https:" matches and "httpsx:" does not.
  for (std::string_view scheme : {"http:", "https:", "mailto:", "tel:"}) {
    if (text.starts_with(scheme)) return true;
  }
  return false;
}

void attach_navigation_policy(WebKitWebView* view, GtkShell& shell,
                              std::weak_ptr<ShellWindow> window) {
  g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(on_decide_policy),
      new PolicyTarget{&shell, std::move(window)},
      [](gpointer data, GClosure*) { delete static_cast<PolicyTarget*>(data); }, GConnectFlags{});
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace velmora::shell::gtk
