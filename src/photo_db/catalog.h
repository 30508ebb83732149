/*
 * Defines the records of the frame-size and mat-board catalogues, and the requests that create and
 * update their entries. Every record is a plain struct that lists its members in fields(), pairing
 * a text name with a member pointer, so generic code can walk a record without knowing its type.
 * The requests are the arguments of the catalogue commands; they carry only what a caller may
 * choose.
 */
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "core/record.h"
#include "core/times.h"

namespace velmora::photo_db {

// One entry of the frame-size catalogue.
struct FrameSize {
  std::string id;
  std::string name;
  float width_inches = 0;
  float height_inches = 0;
  // Kept beside the inches as values of their own: nothing in the struct holds the two pairs in
  // step, so code that changes one has to set the other.
  float width_mm = 0;
  float height_mm = 0;
  std::string description;
  core::UtcTime created_at;
  bool is_custom = false;

  static constexpr std::string_view record_name = "FrameSize";
  // A member missing from this list still compiles but stays unseen by code that goes through
  // fields(), so a new member needs an entry here as well.
  static constexpr auto fields() {
    using core::field;
    return std::tuple{field("id", &FrameSize::id),
                      field("name", &FrameSize::name),
                      field("width_inches", &FrameSize::width_inches),
                      field("height_inches", &FrameSize::height_inches),
                      field("width_mm", &FrameSize::width_mm),
                      field("height_mm", &FrameSize::height_mm),
                      field("description", &FrameSize::description),
                      field("created_at", &FrameSize::created_at),
                      field("is_custom", &FrameSize::is_custom)};
  }
};

// Lacks the id, the millimetres, the creation time and the custom flag of a FrameSize; whatever
// makes an entry from it has to supply them.
struct FrameSizeCreateRequest {
  std::string name;
  float width_inches = 0;
  float height_inches = 0;
  std::string description;

  static constexpr std::string_view record_name = "FrameSizeCreateRequest";
  static constexpr auto fields() {
    using core::field;
    return std::tuple{field("name", &FrameSizeCreateRequest::name),
                      field("width_inches", &FrameSizeCreateRequest::width_inches),
                      field("height_inches", &FrameSizeCreateRequest::height_inches),
                      field("description", &FrameSizeCreateRequest::description)};
  }
};

// Carries the id of the entry and a full set of values. The members are not optional, so a request
// cannot say that one of them stays as it was.
struct FrameSizeUpdateRequest {
  std::string id;
  std::string name;
  float width_inches = 0;
  float height_inches = 0;
  std::string description;

  static constexpr std::string_view record_name = "FrameSizeUpdateRequest";
  static constexpr auto fields() {
    using core::field;
    return std::tuple{field("id", &FrameSizeUpdateRequest::id),
                      field("name", &FrameSizeUpdateRequest::name),
                      field("width_inches", &FrameSizeUpdateRequest::width_inches),
                      field("height_inches", &FrameSizeUpdateRequest::height_inches),
                      field("description", &FrameSizeUpdateRequest::description)};
  }
};

// One entry of the mat-board catalogue; the widths are in inches.
struct MatBoard {
  std::string id;
  std::string name;
  std::string color;
  float thickness_mm = 0;
  // The type sets no order and no least count: an empty list and repeated widths are both
  // representable.
  std::vector<float> available_widths;
  core::UtcTime created_at;
  bool is_custom = false;

  static constexpr std::string_view record_name = "MatBoard";
  static constexpr auto fields() {
    using core::field;
    return std::tuple{field("id", &MatBoard::id),
                      field("name", &MatBoard::name),
                      field("color", &MatBoard::color),
                      field("thickness_mm", &MatBoard::thickness_mm),
                      field("available_widths", &MatBoard::available_widths),
                      field("created_at", &MatBoard::created_at),
                      field("is_custom", &MatBoard::is_custom)};
  }
};

struct MatBoardCreateRequest {
  std::string name;
  std::string color;
  float thickness_mm = 0;
  std::vector<float> available_widths;

  static constexpr std::string_view record_name = "MatBoardCreateRequest";
  static constexpr auto fields() {
    using core::field;
    return std::tuple{field("name", &MatBoardCreateRequest::name),
                      field("color", &MatBoardCreateRequest::color),
                      field("thickness_mm", &MatBoardCreateRequest::thickness_mm),
                      field("available_widths", &MatBoardCreateRequest::available_widths)};
  }
};

// The widths are the whole list, not a change to it: an empty vector means no widths, not
// unchanged ones.
struct MatBoardUpdateRequest {
  std::string id;
  std::string name;
  std::string color;
  float thickness_mm = 0;
  std::vector<float> available_widths;

  static constexpr std::string_view record_name = "MatBoardUpdateRequest";
  static constexpr auto fields() {
    using core::field;
    return std::tuple{field("id", &MatBoardUpdateRequest::id),
                      field("name", &MatBoardUpdateRequest::name),
                      field("color", &MatBoardUpdateRequest::color),
                      field("thickness_mm", &MatBoardUpdateRequest::thickness_mm),
                      field("available_widths", &MatBoardUpdateRequest::available_widths)};
  }
};

}  // namespace velmora::photo_db
