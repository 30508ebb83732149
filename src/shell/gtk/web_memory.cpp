#include "shell/gtk/web_memory.h"

namespace velmora::shell::gtk {
namespace {

constexpr guint kLimitMb = 1200;
constexpr double kReleaseCachesAt = 0.33;
constexpr double kReleaseAllAt = 0.95;
constexpr double kLookEverySeconds = 120.0;

}  // namespace

WebKitMemoryPressureSettings* web_process_memory_settings() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, kLimitMb);
  // Each threshold must stay below the strict one as it is set, so the strict one goes first.
  webkit_memory_pressure_settings_set_strict_threshold(settings, kReleaseAllAt);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, kReleaseCachesAt);
  webkit_memory_pressure_settings_set_kill_threshold(settings, 0);
  webkit_memory_pressure_settings_set_poll_interval(settings, kLookEverySeconds);
  return settings;
}

}  // namespace velmora::shell::gtk
