// The field accept: the operator's typing into the input fields of a screen image.
//
// Every screen accept of the system (the message line, the forms, the abort notice's answer)
// runs through acceptFields. The fields are visited in table order, which is screen order.
// The bell that starts every accept is the caller's; the accept itself never sounds it.
#pragma once

#include <span>

#include "common/screen_image.h"
#include "platform/terminal.h"

namespace t4 {

// Accepts input into `fields` of `image` until the operator presses Enter. Each field first
// shows the image's text; typed characters overtype it and are stored as typed. A full field
// moves on to the start of the next (after the last: the first). Tab and Shift-Tab move to the
// next and previous field, wrapping at both ends; Left and Right move one position and cross
// into the neighbouring field; Up and Down go to the nearest field on the row above or below;
// Backspace moves left within the field and blanks that position; Delete blanks the position
// under the cursor. Home and End go to the first and last position of the field; Ctrl-K (and
// Ctrl-End) blanks the field from the cursor to its end, Ctrl-U the whole field with the cursor
// to its first position: these never leave the field. Any other key is ignored. Positions
// outside the fields never change. While the accept runs, its fields are shown marked (the
// terminal's input field attribute); when Enter ends it they are shown unmarked again.
void acceptFields(Terminal& terminal, ScreenImage& image, std::span<const ScreenFieldPos> fields);

}  // namespace t4
