// Captions of the printed fields of a T4 slip form, for the preview's --captions pages.
//
// The table follows the slip layout of the printing unit (its ten slip lines placed on form
// lines 1, 4, 7, 10 and 11-16 of the 24-line form); it is kept here so that the preview does not
// depend on the printing unit. A test checks it against the printing unit's table.
#pragma once

#include <array>
#include <string_view>

#include "preview/lst_pages.h"

namespace t4::preview {

struct SlipCaption {
  int formLine;  // line of the 24-line form, from 1
  int column;    // first print position
  int width;     // print positions
  std::string_view caption;
};

inline constexpr std::array<SlipCaption, 32> SlipCaptions{{
    {1, 1, 9, "Gross pay"},        // GrossPay
    {1, 11, 7, "CPP"},             // CanadaPension
    {1, 18, 6, "QPP"},             // QuebecPension
    {1, 25, 7, "UIC premiums"},    // UicPremiums
    {1, 32, 8, "RPP"},             // RppContributions
    {1, 41, 9, "Tax"},             // Tax
    {1, 51, 8, "UIC insurable"},   // UicInsurable
    {1, 60, 8, "Reserved"},        // ReservedAmount2
    {1, 69, 2, "CPP exempt"},      // CppExempt
    {1, 72, 2, "UIC exempt"},      // UicExempt
    {4, 12, 8, "Board+Housing"},   // Board plus Housing
    {4, 21, 8, "Travel"},          // MedicalTravel plus OtherTravel
    {4, 30, 8, "Auto"},            // Auto
    {4, 38, 9, "Loan"},            // LoanInterest
    {4, 56, 9, "Other benefits"},  // OtherBenefits
    {4, 65, 9, "Commissions"},     // Commissions
    {7, 1, 8, "Union dues"},       // UnionDues
    {7, 10, 8, "Charitable"},      // CharitableDonations
    {7, 27, 11, "RPP number"},     // RppNumber
    {7, 38, 8, "DPSP"},            // DpspPayments
    {7, 47, 4, "Province"},        // Province (run setting)
    {7, 53, 11, "SIN"},            // Sin
    {11, 2, 18, "Surname"},        // Surname
    {11, 21, 15, "First name"},    // FirstName
    {11, 37, 1, "Initial"},        // SecondInitial
    {12, 2, 25, "Address"},        // Address1
    {12, 43, 31, "Company"},       // CompanyName (run setting)
    {13, 2, 25, "Address"},        // Address2
    {14, 2, 25, "Address"},        // Address3
    {14, 43, 9, "Account"},        // AccountNumber (run setting)
    {14, 59, 5, "Key"},            // Key
    {15, 2, 7, "Post code"},       // PostCode
}};

// Where a caption stands: above its field; below it on the form's first line; left of it, in the
// margin, when print on the line above would cover it (the stacked name and address lines).
enum class CaptionPlace { Above, Below, Left };

constexpr bool overlaps(const SlipCaption& a, const SlipCaption& b) {
  return a.column < b.column + b.width && b.column < a.column + a.width;
}

constexpr CaptionPlace captionPlace(const SlipCaption& caption) {
  if (caption.formLine == 1) return CaptionPlace::Below;
  for (const SlipCaption& other : SlipCaptions)
    if (other.formLine == caption.formLine - 1 && overlaps(other, caption))
      return CaptionPlace::Left;
  return CaptionPlace::Above;
}

// A caption in the margin needs the print positions left of its field free on its line.
constexpr bool leftCaptionsHaveRoom() {
  for (const SlipCaption& c : SlipCaptions) {
    if (captionPlace(c) != CaptionPlace::Left) continue;
    for (const SlipCaption& other : SlipCaptions)
      if (other.formLine == c.formLine && other.column < c.column) return false;
  }
  return true;
}
static_assert(leftCaptionsHaveRoom());

// Captions in form order, each within the form and clear of the next one on its line.
constexpr bool captionsFit() {
  for (std::size_t k = 0; k < SlipCaptions.size(); ++k) {
    const SlipCaption& c = SlipCaptions[k];
    if (c.formLine < 1 || c.formLine > SlipFormLength) return false;
    if (c.width < 1 || c.column < 1 || c.column + c.width - 1 > FormColumns) return false;
    if (k + 1 < SlipCaptions.size()) {
      const SlipCaption& next = SlipCaptions[k + 1];
      if (next.formLine == c.formLine && next.column < c.column + c.width) return false;
    }
  }
  return true;
}
static_assert(captionsFit());

}  // namespace t4::preview
