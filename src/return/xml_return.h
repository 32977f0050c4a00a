// The T4 return as it is filed electronically: one XML submission of the CRA's T619 form, a
// T619 transmittal, then the T4 return with one T4Slip per stored T4 and the T4 Summary, written
// with libxml2's text writer. What the 1992 record cannot give in the return's terms, or gives
// too wide for it, is a finding: a serious one stops the return, a minor one is said and the
// return is written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/amount.h"
#include "common/records.h"
#include "platform/files/output_file.h"
#include "return/employer_details.h"
#include "return/summary_page.h"
#include "return/t4_verdict.h"

namespace t4::employer_return {

// The largest submission the CRA takes.
inline constexpr std::uint64_t LargestSubmission = 150'000'000;
// The 1992 maximum pensionable earnings: the CPP pensionable earnings of a T4 are its gross pay
// up to them (the 1992 record keeps none).
inline constexpr Amount MaximumPensionable1992 = Amount::fromUnits(3'220'000, 2);
// The CRA's lengths of an employee's names, in characters.
inline constexpr std::size_t LongestSurname = 20;
inline constexpr std::size_t LongestFirstName = 12;
// The T619 contact's name and the transmitter's name.
inline constexpr std::size_t LongestTransmitterText = 35;
// Other information codes a T4Slip may carry; a T4 with more gets a second slip.
inline constexpr std::size_t OtherCodesPerSlip = 6;
// The submission's reference: 1 to 8 letters and digits.
inline constexpr std::size_t LongestReference = 8;

struct Finding {
  bool serious = false;
  std::string about;  // "E0001 Abernathy", "the employer's details", "the T4 Summary"
  std::string what;
};

// An address as the return has it: address lines, city, province, country, post code; ""
// for an element left out.
struct ReturnAddress {
  std::string line1;
  std::string line2;
  std::string city;
  std::string province;  // a code
  std::string postCode;
  bool unsplit = false;  // the last line could not be read as city and province
  bool empty() const { return line1.empty() && line2.empty() && city.empty() && postCode.empty(); }
};

// `lines` (UTF-8, blank ones left out of account) with the post code `postCode` (may be ""):
// the last line read as city and province when it can be (readCityLine), the others as the
// address lines, a third joined to the second after ", ".
ReturnAddress returnAddress(const std::vector<std::string>& lines, std::string_view postCode);

// A reference as --reference gives one: "" when it may be used, else what is wrong.
std::string referenceProblem(std::string_view reference);

// Who files: the details the return takes from the employer.
struct Filer {
  std::string bn;             // 15 characters
  std::string transmitterBn;  // the employer's BN unless another is given
  std::string name;
  ReturnAddress address;
  std::string province;  // the province of employment, a code
  std::string contact;
  std::string areaCode;
  std::string phone;  // 555-0100
  std::string extension;
  std::string email;
  std::string language;  // E or F
  std::string reference;
};

// The filer from `details`, each detail that is missing or not of the return's form a serious
// finding, each text cut to the return's length a minor one.
Filer filerOf(const EmployerDetails& details, std::string reference,
              std::vector<Finding>& findings);

// What is to be said of the stored T4 `record`, checked with `verdict`: a T4 with serious
// errors, without a surname, with an amount the return cannot carry (below zero or too wide
// for its element) is serious; no SIN, a name cut to the CRA's length, an initial that is no
// letter, an address that does not split, an RPP number that is not one, DPSP payments, minor.
void findingsOfSlip(const T4InformationRecord& record, const T4Verdict& verdict,
                    std::vector<Finding>& findings);

// The findings of the T4 Summary's totals (an amount too wide for its element).
void findingsOfTotals(const SummaryFigures& figures, Amount uicRate,
                      std::vector<Finding>& findings);

// What a slip or a summary reports (rpt_tcd): an original, an amendment of one filed, or the
// cancellation of one filed (a slip only).
enum class ReportType : char { Original = 'O', Amended = 'A', Cancelled = 'C' };

// The note of an amended summary (fileramendmentnote): at most this many characters.
inline constexpr std::size_t LongestAmendmentNote = 2000;

// What the T4 Summary reports beside its figures: an original by default.
struct SummaryReport {
  ReportType type = ReportType::Original;
  std::string note;                      // an amendment's note, or ""
  std::optional<std::uint64_t> slips;    // slp_cnt: the slips written unless given
};

// A note as --note gives one: "" when it may be used, else what is wrong.
std::string amendmentNoteProblem(std::string_view note);

// The T4Slip elements that the stored T4 `record` takes: one, and one more for each six other
// information codes past the first six.
std::uint64_t slipsOf(const T4InformationRecord& record);

// Raised by a write that would make the submission larger than its limit.
class SubmissionTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes one submission to `out` as its parts are given: begin, a slip per T4 in KEY order,
// then finish, which writes the T4 Summary and ends the document (the output is committed by
// its owner). A write that fails throws FileServiceFailure (RunInterrupted once a signal has
// arrived); one past `largest` bytes, SubmissionTooLarge.
class SubmissionWriter {
 public:
  SubmissionWriter(files::OutputFile& out, const Filer& filer,
                   std::uint64_t largest = LargestSubmission);
  ~SubmissionWriter();
  SubmissionWriter(const SubmissionWriter&) = delete;
  SubmissionWriter& operator=(const SubmissionWriter&) = delete;

  void begin();
  // Every T4 given must be one whose findings hold nothing serious.
  void slip(const T4InformationRecord& record, ReportType type = ReportType::Original);
  void finish(const SummaryFigures& figures, Amount uicRate, const SummaryReport& report = {});

  std::uint64_t slips() const { return slips_; }  // T4Slip elements written
  std::uint64_t bytes() const;

 private:
  struct Sink;
  class Elements;
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<Elements> xml_;
  const Filer& filer_;
  std::uint64_t slips_ = 0;
};

}  // namespace t4::employer_return
