#include "startup/caller.h"

#include "startup/startup_texts.h"

namespace t4 {

namespace {
// Only the accept-screen operation looks at the screen name, and CALLER never asks for it.
constexpr std::string_view ScreenName = "PRINTT4S";
}  // namespace

CALLER::CALLER(Console& console, SCREENER& screener, SLIPMENU& menu)
    : console_(console), screener_(screener), menu_(menu) {
  request_.set(request::ScreenName, ScreenName);
}

void CALLER::call() {
  commandLine_.assign(console_.readLine());
  console_.writeLine(startup::OpeningLine);
  fillNotice();
  screen("DS");
  screen("AM");  // whatever is typed into the answer fields is not looked at
  menu_.call();
  for (const auto& line : startup::ClosingLines) console_.writeLine(line.view());
}

void CALLER::screen(std::string_view operation) {
  request_.set(request::OperationCode, operation);
  screener_.call(request_, image_);
}

void CALLER::fillNotice() {
  image_.fillAll(' ');
  int row = 1;
  for (std::string_view text : startup::NoticeBody) image_.set(screenRow(row++), text);
  image_.put(imagePos(startup::NoticePrompt.row, startup::NoticePrompt.column),
             startup::NoticePrompt.text);
}

}  // namespace t4
