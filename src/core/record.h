#pragma once

#include <string_view>
#include <tuple>

namespace velmora::core {

// A record is a plain struct that lists its fields, in declared order, for the JSON reader and
// writer:
//
//   struct PrintRecordRequest {
//     std::string photo_id;
//     std::optional<std::int32_t> score;
//     static constexpr std::string_view record_name = "PrintRecordRequest";
//     static constexpr auto fields() {
//       return std::tuple{field("photo_id", &PrintRecordRequest::photo_id),
//                         field("score", &PrintRecordRequest::score)};
//     }
//   };
template <class Member>
struct Field {
  std::string_view name;
  Member member;
};

template <class Member>
constexpr Field<Member> field(std::string_view name, Member member) {
  return {name, member};
}

template <class T>
concept Record = requires {
  { T::record_name } -> std::convertible_to<std::string_view>;
  T::fields();
};

template <Record T>
constexpr std::size_t field_count() {
  return std::tuple_size_v<decltype(T::fields())>;
}

}  // namespace velmora::core
