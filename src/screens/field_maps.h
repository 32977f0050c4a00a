// The input fields of the message line and of the three forms, in screen order.
//
// Each entry carries the image position of its first character as a cross-check of its row
// and column; the callers read the typed text back from their image at exactly these places.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/screen_image.h"

namespace t4 {

// One input field of a form: its name (the record field it feeds), place and length.
struct FormField {
  std::string_view name;
  ScreenFieldPos pos;
  std::size_t imagePosition;  // first character, as 80 x (row - 1) + (column - 1)
};

// Message line ("AM", every screen): the answer and the key field; column 72 is no input.
inline constexpr FormField MessageLineFields[] = {
    {"Answer", {25, 71, 1}, 1990},
    {"Key", {25, 73, 5}, 1992},
};

// "PRMAKET2": the stage-1 start screen.
inline constexpr FormField PRMAKET2Fields[] = {
    {"DriveLetter", {9, 55, 1}, 694},
};

// "PRINTT4S": the stage-2 run settings.
inline constexpr FormField PRINTT4SFields[] = {
    {"DriveLetter", {7, 50, 1}, 529},
    {"Province", {9, 48, 4}, 687},
    {"CompanyName", {15, 15, 31}, 1134},
    {"SourceDeductionAccount", {17, 29, 9}, 1308},
};

// "PRMAKET1": the T4 data entry screen, named after the T4 record fields they feed.
inline constexpr FormField PRMAKET1Fields[] = {
    {"Surname", {6, 11, 25}, 410},
    {"Address1", {6, 51, 20}, 450},
    {"FirstName", {7, 11, 25}, 490},
    {"Address2", {7, 51, 20}, 530},
    {"SecondInitial", {8, 11, 1}, 570},
    {"Address3", {8, 51, 20}, 610},
    {"Sin", {9, 11, 9}, 650},
    {"PostCode", {9, 51, 7}, 690},
    {"GrossPay", {11, 21, 10}, 820},
    {"Tax", {11, 60, 10}, 859},
    {"Commissions", {12, 21, 10}, 900},
    {"QuebecPension", {12, 60, 10}, 939},
    {"CppExempt", {13, 21, 1}, 980},
    {"CanadaPension", {13, 60, 10}, 1019},
    {"UicExempt", {14, 21, 1}, 1060},
    {"UicPremiums", {14, 60, 10}, 1099},
    {"UicInsurable", {15, 60, 10}, 1179},
    {"Board", {16, 21, 10}, 1220},
    {"Housing", {17, 21, 10}, 1300},
    {"Auto", {18, 21, 10}, 1380},
    {"DpspPayments", {18, 60, 10}, 1419},
    {"LoanInterest", {19, 21, 10}, 1460},
    {"CharitableDonations", {19, 60, 10}, 1499},
    {"MedicalTravel", {20, 21, 10}, 1540},
    {"UnionDues", {20, 60, 10}, 1579},
    {"OtherTravel", {21, 21, 10}, 1620},
    {"RppContributions", {21, 60, 10}, 1659},
    {"OtherBenefits", {22, 21, 10}, 1700},
    {"RppNumber", {22, 60, 12}, 1739},
};

// A map is sound when every field fits on its row, lies where its image position says, and
// the fields follow one another in screen order without overlapping.
template <std::size_t N>
consteval bool soundFieldMap(const FormField (&map)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    const FormField& f = map[i];
    if (f.pos.length == 0 || !fitsOnRow(f.pos)) return false;
    if (imagePos(f.pos.row, f.pos.column) != f.imagePosition) return false;
    if (i > 0 && map[i - 1].imagePosition + map[i - 1].pos.length > f.imagePosition) return false;
  }
  return true;
}
static_assert(soundFieldMap(MessageLineFields));
static_assert(soundFieldMap(PRMAKET2Fields));
static_assert(soundFieldMap(PRINTT4SFields));
static_assert(soundFieldMap(PRMAKET1Fields));
static_assert(std::size(PRMAKET1Fields) == 29);

// The positions of a map in table order, as the accept takes them.
template <std::size_t N>
consteval std::array<ScreenFieldPos, N> fieldPositions(const FormField (&map)[N]) {
  std::array<ScreenFieldPos, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = map[i].pos;
  return out;
}
inline constexpr auto MessageLineFieldMap = fieldPositions(MessageLineFields);
inline constexpr auto PRMAKET2FieldMap = fieldPositions(PRMAKET2Fields);
inline constexpr auto PRINTT4SFieldMap = fieldPositions(PRINTT4SFields);
inline constexpr auto PRMAKET1FieldMap = fieldPositions(PRMAKET1Fields);

// The field called `name` in `map`; a name that is not there does not compile.
template <std::size_t N>
consteval Field formField(const FormField (&map)[N], std::string_view name) {
  for (const auto& f : map)
    if (f.name == name) return f.pos.field();
  throw "no field of that name in this form";
}

// The fields that callers read back, by name.
namespace message_line {
inline constexpr Field Answer = formField(MessageLineFields, "Answer");
inline constexpr Field Key = formField(MessageLineFields, "Key");
// The stretch that "AM" empties before its accept: both fields and column 72 between them.
inline constexpr Field Fields{Answer.offset, Key.end() - Answer.offset};
}  // namespace message_line
static_assert(message_line::Fields.offset == 1990 && message_line::Fields.width == 7);

}  // namespace t4
