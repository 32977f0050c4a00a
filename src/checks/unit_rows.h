// The rows of the maintenance unit's screens that the entry screen is laid out on: the body
// rows and the message line of row 25, with how much of it a message covers.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/screen_image.h"

namespace t4::checks {

// Rows the unit uses.
inline constexpr int TitleRow = 1;
inline constexpr int BodyFirstRow = 5;  // first row of every screen body
inline constexpr int BodyLastRow = 22;  // last row of the start, entry and list bodies
inline constexpr int MenuLastRow = 20;  // last row of the menu body
inline constexpr int FreeRow = 23;      // shown blank under every body
inline constexpr int SpareRow = 24;     // blank; the menu clears it
inline constexpr int MessageRow = 25;

// How much of row 25 a message covers, and with it what else it clears.
enum class MessageWidth : std::size_t {
  KeepsAnswers = 70,   // the reply and KEY fields keep what the operator typed
  Working = 79,        // the working message, shown on its own with "DM"
  ClearsAnswers = 80,  // the reply and KEY fields are cleared as well
};
inline constexpr std::size_t MessageTextLimit = 55;

struct RowMessage {
  std::string_view text;
  MessageWidth width;
  constexpr Field field() const {
    return screenField(MessageRow, 1, static_cast<std::size_t>(width));
  }
};

}  // namespace t4::checks
