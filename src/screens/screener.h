// SCREENER: the screen form handler, the only way the units show a form or read input.
#pragma once

#include <string_view>

#include "abort/abortprg.h"
#include "common/records.h"
#include "common/screen_image.h"
#include "platform/clock.h"
#include "platform/terminal.h"

namespace t4 {

class SCREENER {
 public:
  SCREENER(Terminal& terminal, Clock& clock, ABORTPRG& abortHandler);
  // Carries out the operation of `request` ("DS", "CS", "DM", "AM", "AS") on `image`.
  void call(const ScreenRequest& request, ScreenImage& image);

 private:
  void displayScreen(const ScreenRequest& request);
  void clearScreen(const ScreenRequest& request);
  void displayMessage(const ScreenRequest& request);
  void acceptMessage(const ScreenRequest& request);
  void acceptScreen(const ScreenRequest& request);
  void cannotFigureOperation(const ScreenRequest& request);
  void cannotIdentifyScreen(const ScreenRequest& request);

  Terminal& terminal_;
  Clock& clock_;
  ABORTPRG& abort_;
  ScreenImage working_;  // the caller's image while an operation runs on it
};

// A request block from an operation code and a screen name.
inline ScreenRequest makeRequest(std::string_view operation, std::string_view screenName) {
  ScreenRequest r;
  r.set(request::OperationCode, operation);
  r.set(request::ScreenName, screenName);
  return r;
}

}  // namespace t4
