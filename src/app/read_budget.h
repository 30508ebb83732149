#pragma once

#include <cstdint>
#include <string>

#include "runtime/async_budget.h"

namespace velmora::lib {

// A whole-file read holds the file and its base64 text at once; all the reads running together
// hold at most this many bytes, the others wait their turn without holding a thread. It leaves
// room for one read of the largest file a read takes.
inline constexpr std::uint64_t READ_BUDGET_BYTES = std::uint64_t{1280} << 20;

// The budget every whole-file read reserves from. Bytes a read kept for the page to fetch
// (shell/kept_bytes.h) stay counted in it until fetched; those still unfetched give way, oldest
// first, to any read that would not fit beside them.
runtime::AsyncBudget& read_budget();

// The size a read of `path` will find, as far as it can be known before (0 when there is no such
// file: the read then fails without holding anything).
std::uint64_t size_before_read(const std::string& path);

}  // namespace velmora::lib
