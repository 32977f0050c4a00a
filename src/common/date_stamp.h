// The date and time stamp of a shown screen: row 1, columns 67 to 80, YY/MM/DD-HH:MM.
#pragma once

#include "common/amount.h"
#include "common/screen_image.h"
#include "platform/clock.h"

namespace t4 {

namespace date_stamp {
inline constexpr ScreenText Template{1, 67, "  /  /  -  :  "};  // the template and 2 spaces
inline constexpr ScreenFieldPos Year{1, 67, 2};                 // last two digits
inline constexpr ScreenFieldPos Month{1, 70, 2};
inline constexpr ScreenFieldPos Day{1, 73, 2};
inline constexpr ScreenFieldPos Hours{1, 76, 2};
inline constexpr ScreenFieldPos Minutes{1, 79, 2};
static_assert(fitsOnRow(Template) && Template.column + 13 == ScreenColumns);
static_assert(fitsOnRow(Minutes) && Minutes.column + 1 == ScreenColumns);
}  // namespace date_stamp

// Writes the stamp of `when` into row 1, columns 67 to 80 of `image`.
inline void stampDateTime(ScreenImage& image, const DateTime& when) {
  image.put(imagePos(date_stamp::Template.row, date_stamp::Template.column),
            date_stamp::Template.text);
  const auto two = [](int value) { return zeroPadded(static_cast<std::uint64_t>(value), 2); };
  image.set(date_stamp::Year.field(), two(when.year % 100));
  image.set(date_stamp::Month.field(), two(when.month));
  image.set(date_stamp::Day.field(), two(when.day));
  image.set(date_stamp::Hours.field(), two(when.hour));
  image.set(date_stamp::Minutes.field(), two(when.minute));
}

}  // namespace t4
