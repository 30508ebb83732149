/*
 * Works out per-user folders from an environment lookup that the caller passes in. An XDG variable
 * wins over HOME, and the identifier is appended to whichever root was found.
 */
#include "shell/folders.h"

#include <cstdlib>

namespace velmora::shell {
namespace {

struct Base {
  const char* variable;
  const char* below_home;
};

Base base_of(Folder which) {
  switch (which) {
    case Folder::Data:
      return {"XDG_DATA_HOME", ".local/share"};
    case Folder::Config:
      return {"XDG_CONFIG_HOME", ".config"};
    case Folder::Cache:
    case Folder::Log:
      return {"XDG_CACHE_HOME", ".cache"};
  }
  // Reached only by a value outside the enumerators, which is treated as data.
  return {"XDG_DATA_HOME", ".local/share"};
}

// Unset, empty and relative values all count as missing: XDG_CACHE_HOME set to "cache" falls
// through to HOME.
std::optional<std::filesystem::path> absolute(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  std::filesystem::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

core::Result<std::filesystem::path> resolve_folder(Folder which, const std::string& identifier,
                                                   const EnvLookup& env) {
  const Base base = base_of(which);
  std::filesystem::path root;
  if (auto xdg = absolute(env(base.variable))) {
    root = *xdg;
  } else if (auto home = absolute(env("HOME"))) {
    root = *home / base.below_home;
  } else {
    return core::Err{std::string("cannot resolve the folder: neither ") + base.variable +
                     " nor HOME is an absolute path"};
  }
  auto folder = root / identifier;
  // With HOME=/home/u, no XDG value and the identifier "app", this gives /home/u/.cache/app/logs.
  if (which == Folder::Log) folder /= "logs";
  return folder;
}

std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace velmora::shell
