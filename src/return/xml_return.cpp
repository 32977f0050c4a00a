/*
 * Turns stored T4s and their totals into the XML submission, and lists beforehand what would be
 * changed, left out or refused. SlipReader serves both jobs, so the findings and the written slip
 * come from the same decisions. SubmissionWriter runs begin(), then slip() for the T4s, then
 * finish(), which closes the elements that begin() left open. The text passes from Elements
 * through libxml2 to Sink, which counts the bytes and gathers them for the output file. A failure
 * on that path comes back as a negative result, and Elements::failed() raises it with its cause.
 */
#include "return/xml_return.h"

#include <libxml/xmlwriter.h>

#include <algorithm>
#include <optional>

#include "options/program_names.h"
#include "platform/failures.h"
#include "platform/signals/run_signals.h"
#include "return/copy_page.h"
#include "text/cp437.h"
#include "text/shown.h"
#include "text/spaces.h"
#include "text/utf8.h"

namespace t4::employer_return {
namespace {

constexpr int MoneyDecimals = 2;
constexpr std::string_view UnknownSin = "000000000";
constexpr std::size_t SinDigits = 9;
constexpr std::size_t LongestRppNumber = 7;
constexpr std::size_t LongestPostCode = 10;
constexpr const char* Canada = "CAN";
constexpr const char* TaxYear = "1992";
constexpr std::size_t SinkBuffer = 64 * 1024;

// An amount of a T4Slip's T4_AMT: the element, the record's amount, the integer digits the
// element takes, and whether the element is there when the amount is zero.
struct SlipAmount {
  const char* element;
  Field field;
  std::size_t integerDigits;
  bool required = false;
  bool pensionable = false;  // the CPP pensionable earnings, from the gross pay
};
// The rows are written in this order. The gross pay serves two elements: the employment income as
// stored, and the pensionable earnings, which amounts() limits. These and the insurable earnings
// are sent even when zero.
constexpr SlipAmount SlipAmounts[] = {
    {"empt_incamt", t4_record::GrossPay, 8},
    {"cpp_cntrb_amt", t4_record::CanadaPension, 4},
    {"qpp_cntrb_amt", t4_record::QuebecPension, 4},
    {"empe_eip_amt", t4_record::UicPremiums, 4},
    {"rpp_cntrb_amt", t4_record::RppContributions, 5},
    {"itx_ddct_amt", t4_record::Tax, 8},
    {"ei_insu_ern_amt", t4_record::UicInsurable, 5, true},
    {"cpp_qpp_ern_amt", t4_record::GrossPay, 7, true, true},
    {"unn_dues_amt", t4_record::UnionDues, 7},
    {"chrty_dons_amt", t4_record::CharitableDonations, 7},
};

// A taxable benefit or the commissions, as an other information code of OTH_INFO: one or two
// record amounts added.
struct OtherAmount {
  const char* element;
  int code;
  Field field;
  std::optional<Field> added;
};
constexpr std::size_t OtherIntegerDigits = 7;
// slip() fills OTH_INFO in this order, which decides the amounts that move to a further T4Slip
// when there are more than OtherCodesPerSlip.
constexpr OtherAmount OtherAmounts[] = {
    {"hm_brd_lodg_amt", 30, t4_record::Board, t4_record::Housing},
    {"prscb_zn_trvl_amt", 32, t4_record::OtherTravel, std::nullopt},
    {"med_trvl_amt", 33, t4_record::MedicalTravel, std::nullopt},
    {"prsnl_vhcl_amt", 34, t4_record::Auto, std::nullopt},
    {"low_int_loan_amt", 36, t4_record::LoanInterest, std::nullopt},
    {"oth_tx_ben_amt", 40, t4_record::OtherBenefits, std::nullopt},
    {"empt_cmsn_amt", 42, t4_record::Commissions, std::nullopt},
};

// A total of the T4 Summary's T4_TAMT and the integer digits its element takes.
enum class SummaryTotal { Gross, EmployeesCpp, EmployeesUic, Rpp, Tax, EmployersCpp, EmployersUic };
struct TotalElement {
  const char* element;
  SummaryTotal total;
  std::size_t integerDigits;
  std::string_view line;  // what the printed summary calls it
};
constexpr TotalElement TotalElements[] = {
    {"tot_empt_incamt", SummaryTotal::Gross, 11, "line 14"},
    {"tot_empe_cpp_amt", SummaryTotal::EmployeesCpp, 9, "line 16"},
    {"tot_empe_eip_amt", SummaryTotal::EmployeesUic, 9, "line 18"},
    {"tot_rpp_cntrb_amt", SummaryTotal::Rpp, 9, "the RPP contributions"},
    {"tot_itx_ddct_amt", SummaryTotal::Tax, 11, "line 22"},
    {"tot_empr_cpp_amt", SummaryTotal::EmployersCpp, 9, "line 27"},
    {"tot_empr_eip_amt", SummaryTotal::EmployersUic, 9, "line 19"},
};

// The RPP contributions have no line among the ReturnLines, so they are taken straight from the
// figures; the other totals come from the worked-out lines.
Amount totalOf(SummaryTotal total, const SummaryFigures& figures, const ReturnLines& lines) {
  switch (total) {
    case SummaryTotal::Gross:
      return lines.line14;
    case SummaryTotal::EmployeesCpp:
      return lines.line16;
    case SummaryTotal::EmployeesUic:
      return lines.line18;
    case SummaryTotal::Rpp:
      return figures.total(Total::RppContributions);
    case SummaryTotal::Tax:
      return lines.line22;
    case SummaryTotal::EmployersCpp:
      return lines.line27;
    case SummaryTotal::EmployersUic:
      return lines.line19;
  }
  return {};
}

std::string money(Amount amount) {
  return plainAmount(amount, MoneyDecimals);
}

// Whether `amount` fits an element of `integerDigits` integer digits without a sign.
bool fits(Amount amount, std::size_t integerDigits) {
  // The width is measured on the written text, and the 1 is the decimal point. With 4 integer
  // digits the limit is 4 + 1 + 2 = 7 characters, so 9999.99 fits and 10000.00, with 8, does not.
  // A negative amount is refused whatever its width.
  return !amount.isNegative() && money(amount).size() <= integerDigits + 1 + MoneyDecimals;
}

std::string utf8Of(std::string_view cp437) {
  return cp437ToUtf8(trimmed(cp437));
}

// The first `longest` characters of code page 437 text, in UTF-8.
std::string cutUtf8(std::string_view cp437, std::size_t longest) {
  // The cut is made before the conversion, while a character is still one byte, so no UTF-8
  // sequence can be split and the limit counts characters.
  return cp437ToUtf8(cp437.substr(0, std::min(cp437.size(), longest)));
}

bool isLetter(char32_t c) {
  // Accented Latin letters count as letters; 0xD7 and 0xF7 are the multiplication and division
  // signs that lie inside that range.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c); });
}

// Looks at the characters and the length, not at the Canadian pattern, so foreign codes can pass:
// a ZIP code of 5 digits, a dash and 4 digits has just the 10 characters allowed.
bool postCodeForm(std::string_view text) {
  return !text.empty() && text.size() <= LongestPostCode &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' ||
                  c == '-';
         });
}

// decodeUtf8 moves `at` past one character a turn, so the cut falls between characters, and a text
// of `longest` characters or fewer comes back whole.
std::string cutText(std::string_view utf8, std::size_t longest) {
  std::size_t at = 0;
  for (std::size_t characters = 0; at < utf8.size() && characters < longest; ++characters)
    decodeUtf8(utf8, at);
  return std::string(utf8.substr(0, at));
}

std::size_t charactersOf(std::string_view utf8) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < utf8.size(); ++characters) decodeUtf8(utf8, at);
  return characters;
}

// What one stored T4 gives the return; findings go to `findings` when it is given.
struct SlipContent {
  std::string surname;
  std::string firstName;
  std::string initial;
  ReturnAddress address;
  std::string sin;
  std::string key;
  bool cppExempt = false;
  bool uicExempt = false;
  std::string rppNumber;
  std::vector<std::pair<const char*, std::string>> amounts;  // T4_AMT
  std::vector<std::pair<const char*, std::string>> others;   // OTH_INFO, in code order
};

// Builds a SlipContent from one record. With a findings list it reports what it leaves out,
// shortens or replaces; with nullptr it takes the same decisions in silence, which is how slip()
// and slipsOf() use it. It holds a reference to the record, which must outlive it.
class SlipReader {
 public:
  SlipReader(const T4InformationRecord& record, std::vector<Finding>* findings)
      : record_(record), findings_(findings) {}

  SlipContent content() {
    SlipContent slip;
    names(slip);
    address(slip);
    sin(slip);
    slip.key = utf8Of(record_.get(t4_record::Key));
    // The exemption is read before amounts() runs, which needs cppExempt to work out the
    // pensionable earnings.
    slip.cppExempt = !record_.isSpaces(t4_record::CppExempt);
    slip.uicExempt = !record_.isSpaces(t4_record::UicExempt);
    rppNumber(slip);
    amounts(slip);
    return slip;
  }

  std::string about() const {
    const std::string_view surname = trimmed(record_.get(t4_record::Surname));
    return shownCp437(trimmedRight(record_.get(t4_record::Key))) +
           (surname.empty() ? "" : " " + shownCp437(surname));
  }

 private:
  const T4InformationRecord& record_;
  std::vector<Finding>* findings_;

  void say(bool serious, std::string what) {
    if (findings_) findings_->push_back({serious, about(), std::move(what)});
  }

  void names(SlipContent& slip) {
    const std::string_view surname = trimmed(record_.get(t4_record::Surname));
    const std::string_view first = trimmed(record_.get(t4_record::FirstName));
    if (surname.empty()) say(true, "no surname, which every T4 slip of the return needs");
    slip.surname = cutUtf8(surname, LongestSurname);
    slip.firstName = cutUtf8(first, LongestFirstName);
    if (surname.size() > LongestSurname)
      say(false, "the surname has " + std::to_string(surname.size()) +
                     " characters, the CRA takes " + std::to_string(LongestSurname) + ": \"" +
                     slip.surname + "\" is sent");
    if (first.size() > LongestFirstName)
      say(false, "the first name \"" + shownCp437(first) + "\" has " +
                     std::to_string(first.size()) + " characters, the CRA takes " +
                     std::to_string(LongestFirstName) + ": \"" + slip.firstName + "\" is sent");
    const std::string_view initial = trimmed(record_.get(t4_record::SecondInitial));
    if (initial.empty()) return;
    // The first character alone is used, so "J." gives J. It is judged after conversion to
    // Unicode: byte 0x82 of code page 437 becomes U+00E9, an accented e, and is kept.
    const char32_t letter = cp437ToUnicode(static_cast<unsigned char>(initial.front()));
    if (isLetter(letter)) {
      appendUtf8(slip.initial, letter);
    } else {
      say(false, "the initial \"" + shownCp437(initial) + "\" is not a letter: it is left out");
    }
  }

  void address(SlipContent& slip) {
    std::vector<std::string> lines;
    for (Field field : {t4_record::Address1, t4_record::Address2, t4_record::Address3})
      if (const std::string line = utf8Of(record_.get(field)); !line.empty()) lines.push_back(line);
    const std::string postCode = utf8Of(record_.get(t4_record::PostCode));
    // A post code of another form is handed on as empty, which lets returnAddress() take one from
    // the city line instead.
    slip.address = returnAddress(lines, postCodeForm(postCode) ? postCode : "");
    if (!postCode.empty() && !postCodeForm(postCode))
      say(false, "the post code \"" + shownUtf8(postCode) +
                     "\" is not letters, digits, blanks and dashes: it is left out");
    if (lines.empty()) {
      say(false, "no address");
    } else if (slip.address.unsplit) {
      say(false, "the address line \"" + shownUtf8(lines.back()) +
                     "\" is not read as city and province (such as \"HAMILTON ON\"): it is sent "
                     "as an address line, without city and province");
    }
  }

  void sin(SlipContent& slip) {
    std::string digits;
    // Blanks and dashes are dropped, so a number written in three groups of three is taken.
    // Exactly nine digits must then remain, or UnknownSin is sent in its place.
    for (char c : record_.get(t4_record::Sin))
      if (c != ' ' && c != '-') digits += c;
    if (digits.empty()) {
      slip.sin = UnknownSin;
      say(false, "no social insurance number: " + std::string(UnknownSin) + " is sent");
      return;
    }
    if (digits.size() != SinDigits || !allDigits(digits)) {
      slip.sin = UnknownSin;
      say(false, "the social insurance number \"" +
                     shownCp437(trimmed(record_.get(t4_record::Sin))) +
                     "\" is not 9 digits: " + std::string(UnknownSin) + " is sent");
      return;
    }
    slip.sin = digits;
  }

  void rppNumber(SlipContent& slip) {
    const std::string_view number = trimmed(record_.get(t4_record::RppNumber));
    if (number.empty()) return;
    if (allDigits(number) && number.size() <= LongestRppNumber) {
      slip.rppNumber = std::string(number);
      return;
    }
    say(false, "the RPP number \"" + shownCp437(number) + "\" is not 1 to 7 digits: it is left out");
  }

  // The text to write, or nullopt for an amount the element cannot hold. The caller then leaves
  // the element out of the slip, and a serious finding is the one sign of it, so the T4 has to go
  // through findingsOfSlip() for the loss to be noticed.
  std::optional<std::string> amountText(const char* element, Amount amount,
                                        std::size_t integerDigits) {
    if (fits(amount, integerDigits)) return money(amount);
    say(true, "the amount " + money(amount) + " of " + element +
                  (amount.isNegative() ? " is below zero, which the return cannot carry"
                                       : " is wider than the " + std::to_string(integerDigits) +
                                             " integer digits that the return takes for it"));
    return std::nullopt;
  }

  void amounts(SlipContent& slip) {
    for (const SlipAmount& a : SlipAmounts) {
      Amount amount = amountOf(record_, a.field);
      // Pensionable earnings are the gross pay up to the 1992 maximum, and zero for an exempt
      // employee. A negative gross pay also becomes zero here: the first row of the table has
      // already reported it, and this avoids a second finding for the same amount.
      if (a.pensionable)
        amount = slip.cppExempt || amount.isNegative() ? Amount()
                                                       : std::min(amount, MaximumPensionable1992);
      if (amount.isZero() && !a.required) continue;
      if (auto text = amountText(a.element, amount, a.integerDigits))
        slip.amounts.emplace_back(a.element, *text);
    }
    for (const OtherAmount& o : OtherAmounts) {
      Amount amount = amountOf(record_, o.field);
      // The sum is tested for zero, not its parts: board of 300.00 and housing of 200.00 give one
      // element of 500.00, and two amounts that cancel give none.
      if (o.added) amount = amount + amountOf(record_, *o.added);
      if (amount.isZero()) continue;
      if (auto text = amountText(o.element, amount, OtherIntegerDigits))
        slip.others.emplace_back(o.element, *text);
    }
    if (const Amount dpsp = amountOf(record_, t4_record::DpspPayments); !dpsp.isZero())
      say(false, "DPSP payments of " + money(dpsp) +
                     " have no place on a T4 slip of the return: they are not sent (they are "
                     "reported on a T4A slip)");
  }
};

}  // namespace

// Takes the last line as city and province when readCityLine() can read it; otherwise the line
// stays among the street lines and unsplit is set. The first street line becomes line1 and the
// rest are joined in line2: the lines A, B, C and "HAMILTON ON" give line1 "A", line2 "B, C", city
// HAMILTON and province ON. A post code from the caller wins over one on the city line.
ReturnAddress returnAddress(const std::vector<std::string>& lines, std::string_view postCode) {
  ReturnAddress address;
  address.postCode = std::string(postCode);
  std::vector<std::string> street = lines;
  if (!street.empty()) {
    if (const std::optional<CityLine> city = readCityLine(street.back())) {
      address.city = city->city;
      address.province = std::string(city->province);
      if (address.postCode.empty()) address.postCode = city->postCode;
      street.pop_back();
    } else {
      address.unsplit = true;
    }
  }
  if (!street.empty()) address.line1 = street[0];
  for (std::size_t k = 1; k < street.size(); ++k)
    address.line2 += (address.line2.empty() ? "" : ", ") + street[k];
  return address;
}

// Returns the end of a sentence about the reference, or an empty string when nothing is wrong with
// it. An empty reference needs its own test, because all_of accepts it.
std::string referenceProblem(std::string_view reference) {
  const bool plain = std::all_of(reference.begin(), reference.end(), [](char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
  if (reference.empty() || reference.size() > LongestReference || !plain)
    return "is not 1 to 8 letters and digits";
  return {};
}

// Gathers the employer's details for the return. Problems do not stop it: they are added to
// `findings`, as serious for a missing required detail or an unreadable telephone number, so the
// caller has to look there before using the filer.
Filer filerOf(const EmployerDetails& details, std::string reference,
              std::vector<Finding>& findings) {
  const std::string about = "the employer's details";
  Filer filer;
  std::vector<std::string> missing;
  const auto need = [&](Detail detail) {
    if (!details.has(detail)) missing.push_back(std::string(defOf(detail).option));
    return details.get(detail);
  };
  filer.name = need(Detail::Name);
  filer.bn = need(Detail::BusinessNumber);
  filer.province = need(Detail::Province);
  filer.contact = need(Detail::Contact);
  const std::string phone = need(Detail::Phone);
  filer.email = need(Detail::Email);
  if (!missing.empty()) {
    std::string list;
    for (std::size_t k = 0; k < missing.size(); ++k)
      list += (k == 0 ? "" : (k + 1 == missing.size() ? " and " : ", ")) + missing[k];
    findings.push_back({true, about,
                        "the electronic return needs " + list +
                            ": keep " + (missing.size() == 1 ? "it" : "them") + " with `" +
                            std::string(program_names::Return) +
                            " employer`"});
  }
  if (!phone.empty()) {
    if (const std::optional<PhoneParts> parts = phoneParts(phone)) {
      filer.areaCode = parts->areaCode;
      filer.phone = parts->number;
    } else {
      findings.push_back({true, about,
                          "the telephone number \"" + shownText(phone) +
                              "\" is not an area code and 7 digits: give it again with --phone, "
                              "such as 905-555-0100"});
    }
  }
  // Without a transmitter's own business number the employer counts as the transmitter. begin()
  // compares the two numbers again to decide whether the employer's name goes into the T619.
  filer.transmitterBn =
      details.has(Detail::TransmitterBn) ? details.get(Detail::TransmitterBn) : filer.bn;
  filer.extension = details.get(Detail::Extension);
  filer.language = details.has(Detail::Language) ? details.get(Detail::Language) : "E";
  filer.address = returnAddress(details.addressLines(), "");
  filer.reference = std::move(reference);
  // Warns of a text that begin() will shorten to the same limit. The filer keeps the full text,
  // which finish() writes in the T4 Summary.
  const auto cut = [&](std::string_view what, const std::string& text) {
    if (charactersOf(text) <= LongestTransmitterText) return;
    findings.push_back({false, about,
                        std::string(what) + " \"" + shownText(text) + "\" has " +
                            std::to_string(charactersOf(text)) + " characters, the T619 takes " +
                            std::to_string(LongestTransmitterText) + ": \"" +
                            cutText(text, LongestTransmitterText) + "\" is sent there"});
  };
  if (filer.transmitterBn == filer.bn) cut("the employer's name", filer.name);
  cut("the contact", filer.contact);
  if (!details.addressLines().empty() && filer.address.unsplit)
    findings.push_back({false, about,
                        "the last address line \"" + shownText(details.addressLines().back()) +
                            "\" is not read as city and province: it is sent as an address "
                            "line"});
  return filer;
}

void findingsOfSlip(const T4InformationRecord& record, const T4Verdict& verdict,
                    std::vector<Finding>& findings) {
  SlipReader reader(record, &findings);
  // A T4 without a surname is a serious error of the return: the slip's own finding names it.
  if (verdict.serious && !verdict.noSurname) {
    std::string fields;
    for (std::size_t k = 0; k < verdict.seriousFields.size(); ++k)
      fields += (k == 0 ? "" : ", ") + std::string(copyLabel(verdict.seriousFields[k]));
    findings.push_back({true, reader.about(),
                        "serious errors (" +
                            (fields.empty() ? std::string("see the error check report") : fields) +
                            "): correct the T4 in stage 1"});
  }
  // The content itself is dropped; the call is made for the findings that it adds through
  // `reader`.
  reader.content();
}

// finish() writes the totals without testing their width, so this is where one that is negative or
// too wide is caught: 9 integer digits take up to 999999999.99.
void findingsOfTotals(const SummaryFigures& figures, Amount uicRate,
                      std::vector<Finding>& findings) {
  const ReturnLines lines = returnLines(figures, uicRate, std::nullopt);
  for (const TotalElement& t : TotalElements) {
    const Amount total = totalOf(t.total, figures, lines);
    if (fits(total, t.integerDigits)) continue;
    findings.push_back({true, "the T4 Summary",
                        "the total " + money(total) + " of " + std::string(t.line) + " (" +
                            t.element + ") is " +
                            (total.isNegative() ? std::string("below zero")
                                                : "wider than the " +
                                                      std::to_string(t.integerDigits) +
                                                      " integer digits that the return takes") +
                            ": split the return"});
  }
}

// ---------------------------------------------------------------------------------------------
// The bytes of the document, gathered and handed to the output in large pieces, counted.
struct SubmissionWriter::Sink {
  files::OutputFile* out;
  std::uint64_t largest;
  std::uint64_t bytes = 0;
  // This flag and `failed` tell Elements::failed() why a call went wrong, since libxml2 passes on
  // no more than a negative result.
  bool tooLarge = false;
  bool failed = false;
  std::string buffer;

  bool flush() {
    if (buffer.empty()) return true;
    const bool written = out->write(buffer);
    // Emptied even after a failed write, so that a later flush, such as the one in close(), does
    // not send the same bytes again.
    buffer.clear();
    failed = failed || !written;
    return written;
  }
  // Called by libxml2 with a piece of output. The piece is counted before it is kept: one that
  // takes the count above `largest` is refused whole, while a count equal to `largest` still
  // passes. Returning -1 makes the text writer's call fail; returning `length` says that the piece
  // was taken in full.
  static int write(void* context, const char* bytes, int length) {
    Sink& sink = *static_cast<Sink*>(context);
    sink.bytes += static_cast<std::uint64_t>(length);
    if (sink.bytes > sink.largest) {
      sink.tooLarge = true;
      return -1;
    }
    sink.buffer.append(bytes, static_cast<std::size_t>(length));
    if (sink.buffer.size() >= SinkBuffer && !sink.flush()) return -1;
    return length;
  }
  static int close(void* context) {
    return static_cast<Sink*>(context)->flush() ? 0 : -1;
  }
};

// The text writer, each call checked: a failed call raises what its cause is.
class SubmissionWriter::Elements {
 public:
  explicit Elements(Sink& sink) : sink_(sink) {
    // A failed write is reported by this program, with its cause: libxml2 says nothing itself.
    xmlSetGenericErrorFunc(nullptr, &silent);
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(&Sink::write, &Sink::close, &sink, nullptr);
    if (buffer == nullptr) throw std::bad_alloc();
    writer_ = xmlNewTextWriter(buffer);  // owns the buffer from now on, even when it fails
    if (writer_ == nullptr) throw std::bad_alloc();
    // One element a line, without indentation: a file of 100,000 slips stays a fifth smaller,
    // and `xmllint --format` shows it indented.
    check(xmlTextWriterSetIndent(writer_, 1));
    check(xmlTextWriterSetIndentString(writer_, BAD_CAST ""));
  }
  ~Elements() { xmlFreeTextWriter(writer_); }
  Elements(const Elements&) = delete;
  Elements& operator=(const Elements&) = delete;

  void document() { check(xmlTextWriterStartDocument(writer_, "1.0", "UTF-8", nullptr)); }
  void start(const char* name) { check(xmlTextWriterStartElement(writer_, BAD_CAST name)); }
  void attribute(const char* name, const char* value) {
    check(xmlTextWriterWriteAttribute(writer_, BAD_CAST name, BAD_CAST value));
  }
  void end() { check(xmlTextWriterEndElement(writer_)); }
  // An element with its text; none for empty text.
  void text(const char* name, const char* value) {
    if (*value == '\0') return;
    check(xmlTextWriterWriteElement(writer_, BAD_CAST name, BAD_CAST value));
  }
  void text(const char* name, const std::string& value) { text(name, value.c_str()); }
  // The text goes through two buffers: xmlTextWriterFlush() pushes libxml2's into the sink, and
  // the sink's flush() then hands its own to the file. In the reverse order the end of the
  // document would still be in memory on return. The file is not committed here; that is left to
  // the caller.
  void endDocument() {
    check(xmlTextWriterEndDocument(writer_));
    check(xmlTextWriterFlush(writer_));
    if (!sink_.flush()) failed();
  }

 private:
  Sink& sink_;
  xmlTextWriterPtr writer_ = nullptr;

  static void silent(void*, const char*, ...) {}

  void check(int result) {
    if (result < 0) failed();
  }
  // Works out why a call failed: first the size limit, then a caught interrupt, then a failed
  // write, and the general failure if none of these applies. The size limit has to be read from
  // the sink, because to libxml2 the refusal looks like an ordinary write error.
  [[noreturn]] void failed() {
    if (sink_.tooLarge)
      throw SubmissionTooLarge("the submission would be larger than the " +
                               std::to_string(sink_.largest / 1'000'000) +
                               " MB the CRA takes: split the return");
    InterruptGuard::throwIfCaught();
    // A write that failed: the commit reports its cause (and commits nothing).
    if (sink_.failed) sink_.out->commit();
    throw FileServiceFailure("cannot write the XML return " + sink_.out->destination().string() +
                             ": libxml2's text writer failed");
  }
};

namespace {

void writeAddress(auto& xml, const char* element, const ReturnAddress& address) {
  // The country is written whenever the element is, so an address with nothing in it has to be
  // skipped as a whole, or it would go out as a bare CAN.
  if (address.empty() && address.province.empty()) return;
  xml.start(element);
  xml.text("addr_l1_txt", address.line1);
  xml.text("addr_l2_txt", address.line2);
  xml.text("cty_nm", address.city);
  xml.text("prov_cd", address.province);
  xml.text("cntry_cd", Canada);
  xml.text("pstl_cd", address.postCode);
  xml.end();
}

}  // namespace

// The sink is made first and must outlive the writer, because libxml2 keeps a pointer to it and
// calls Sink::close() when the writer is freed. Being on the heap, it keeps its address.
SubmissionWriter::SubmissionWriter(files::OutputFile& out, const Filer& filer,
                                   std::uint64_t largest)
    : sink_(std::make_unique<Sink>(Sink{&out, largest, 0, false, false, {}})),
      xml_(std::make_unique<Elements>(*sink_)),
      filer_(filer) {
  // write() adds a piece before it tests the size, so the buffer can pass 64 KiB by almost the
  // length of that piece. The extra 4096 bytes take a piece of up to that length without a new
  // allocation.
  sink_->buffer.reserve(SinkBuffer + 4096);
}

SubmissionWriter::~SubmissionWriter() = default;

std::uint64_t SubmissionWriter::bytes() const {
  return sink_->bytes;
}

// Writes the T619, then opens Return and T4. Submission, Return and T4 stay open for the slips and
// are closed by the last end() calls of finish(), so begin() comes once, before the first slip().
void SubmissionWriter::begin() {
  Elements& xml = *xml_;
  xml.document();
  xml.start("Submission");
  xml.attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  xml.attribute("xsi:noNamespaceSchemaLocation", "layout-topologie.xsd");
  xml.start("T619");
  xml.start("TransmitterAccountNumber");
  xml.text("bn15", filer_.transmitterBn);
  xml.end();
  xml.text("sbmt_ref_id", filer_.reference);
  xml.text("summ_cnt", "1");
  xml.text("lang_cd", filer_.language);
  // The name held here is the employer's, so it is left out when somebody else transmits the
  // return.
  if (filer_.transmitterBn == filer_.bn) {
    xml.start("TransmitterName");
    xml.text("l1_nm", cutText(filer_.name, LongestTransmitterText));
    xml.end();
  }
  xml.text("TransmitterCountryCode", Canada);
  xml.start("CNTC");
  xml.text("cntc_nm", cutText(filer_.contact, LongestTransmitterText));
  xml.text("cntc_area_cd", filer_.areaCode);
  xml.text("cntc_phn_nbr", filer_.phone);
  xml.text("cntc_extn_nbr", filer_.extension);
  xml.text("cntc_email_area", filer_.email);
  xml.end();
  xml.end();  // T619
  xml.start("Return");
  xml.start("T4");
}

std::string amendmentNoteProblem(std::string_view note) {
  std::size_t characters = 0;
  // Characters are counted, not bytes, so an accented letter of two bytes counts once. Tabs and
  // line breaks are refused with the other control characters.
  for (std::size_t at = 0; at < note.size(); ++characters) {
    const std::optional<char32_t> c = decodeUtf8(note, at);
    if (!c) return "is not UTF-8 text";
    if (*c < 0x20 || *c == 0x7F || (*c >= 0x80 && *c < 0xA0)) return "holds a control character";
  }
  if (characters > LongestAmendmentNote) return "is longer than 2000 characters";
  return {};
}

// Must give the number of T4Slip elements that slip() writes for the same record. With n codes to
// a slip, n others still make one, and n + 1 make 1 + n / n = 2. The first test also keeps `others
// - 1` from wrapping round when there are none.
std::uint64_t slipsOf(const T4InformationRecord& record) {
  const std::size_t others = SlipReader(record, nullptr).content().others.size();
  return others <= OtherCodesPerSlip ? 1 : 1 + (others - 1) / OtherCodesPerSlip;
}

void SubmissionWriter::slip(const T4InformationRecord& record, ReportType type) {
  const SlipContent content = SlipReader(record, nullptr).content();
  Elements& xml = *xml_;
  std::size_t othersWritten = 0;
  // The loop runs at least once, so a T4 without other amounts still gets its slip. A further
  // T4Slip repeats the name, the numbers and the codes but not T4_AMT, so those amounts are not
  // reported twice.
  do {
    const bool first = othersWritten == 0;
    xml.start("T4Slip");
    xml.start("EMPE_NM");
    xml.text("snm", content.surname);
    xml.text("gvn_nm", content.firstName);
    xml.text("init", content.initial);
    xml.end();
    writeAddress(xml, "EMPE_ADDR", content.address);
    xml.text("sin", content.sin);
    xml.text("empe_nbr", content.key);
    xml.text("bn", filer_.bn);
    xml.text("rpp_dpsp_rgst_nbr", content.rppNumber);
    xml.text("cpp_qpp_xmpt_cd", content.cppExempt ? "1" : "0");
    xml.text("ei_xmpt_cd", content.uicExempt ? "1" : "0");
    xml.text("rpt_tcd", std::string(1, static_cast<char>(type)));
    xml.text("empt_prov_cd", filer_.province);
    if (first) {
      xml.start("T4_AMT");
      for (const auto& [element, text] : content.amounts) xml.text(element, text);
      xml.end();
    }
    const std::size_t upTo = std::min(content.others.size(), othersWritten + OtherCodesPerSlip);
    if (upTo > othersWritten) {
      xml.start("OTH_INFO");
      for (; othersWritten < upTo; ++othersWritten)
        xml.text(content.others[othersWritten].first, content.others[othersWritten].second);
      xml.end();
    }
    xml.end();  // T4Slip
    // Counts T4Slip elements, not T4s; finish() writes this number unless the report brings its
    // own.
    ++slips_;
  } while (othersWritten < content.others.size());
}

void SubmissionWriter::finish(const SummaryFigures& figures, Amount uicRate,
                              const SummaryReport& report) {
  Elements& xml = *xml_;
  const ReturnLines lines = returnLines(figures, uicRate, std::nullopt);
  xml.start("T4Summary");
  xml.text("bn", filer_.bn);
  xml.start("EMPR_NM");
  xml.text("l1_nm", filer_.name);
  xml.end();
  writeAddress(xml, "EMPR_ADDR", filer_.address);
  xml.start("CNTC");
  xml.text("cntc_nm", filer_.contact);
  xml.text("cntc_area_cd", filer_.areaCode);
  xml.text("cntc_phn_nbr", filer_.phone);
  xml.text("cntc_extn_nbr", filer_.extension);
  xml.end();
  xml.text("tx_yr", TaxYear);
  xml.text("slp_cnt", std::to_string(report.slips.value_or(slips_)));
  xml.text("rpt_tcd", std::string(1, static_cast<char>(report.type)));
  if (!report.note.empty()) xml.text("fileramendmentnote", report.note);
  // Zero totals are left out, and T4_TAMT with them when there is none to write, so no empty
  // element appears.
  bool anyTotal = false;
  for (const TotalElement& t : TotalElements)
    anyTotal = anyTotal || !totalOf(t.total, figures, lines).isZero();
  if (anyTotal) {
    xml.start("T4_TAMT");
    for (const TotalElement& t : TotalElements)
      if (const Amount total = totalOf(t.total, figures, lines); !total.isZero())
        xml.text(t.element, money(total));
    xml.end();
  }
  xml.end();  // T4Summary
  xml.end();  // T4
  xml.end();  // Return
  xml.end();  // Submission
  xml.endDocument();
}

}  // namespace t4::employer_return
