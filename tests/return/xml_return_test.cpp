// t4slips-return xml, the real binary on temporary drives: a table of drives, each with the
// submission it gives and its findings, every file written validated against the CRA's schema
// (found beside the source tree, the test skipped with a message when it is absent); the
// T4 Summary's totals against the printed summary's on 10,000 generated T4s; a document with a
// wrong business number on one slip shown to fail the same validation; and the limit of a
// submission's size, through the writer itself.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/failures.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "return/xml_return.h"
#include "support/files.h"
#include "support/return_samples.h"
#include "support/shell_command.h"
#include "support/spawned_program.h"
#include "support/t4_records.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace t4::testing {
namespace {

namespace fs = std::filesystem;
using employer_return::SubmissionTooLarge;

// The CRA's schema of the T4 return, beside the source tree as in CI; nullopt when absent.
std::optional<fs::path> schemaFile() {
  const fs::path file = fs::path(T4_SOURCE_DIR) / ".." / "shared" / "cra-t4-xsd" / "T619_T4.xsd";
  if (!fs::exists(file)) return std::nullopt;
  return file;
}
const std::string NoSchema =
    "the CRA's schema (../shared/cra-t4-xsd beside the source tree) is absent: the XML written "
    "is not validated";

void collect(void* context, const xmlError* error) {
  auto& errors = *static_cast<std::vector<std::string>*>(context);
  errors.push_back("line " + std::to_string(error->line) + ": " + error->message);
}

// What the schema finds wrong with the document `xml`: nothing when it is valid.
std::vector<std::string> schemaErrors(const fs::path& schema, const std::string& xml) {
  std::vector<std::string> errors;
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schema.c_str());
  xmlSchemaPtr parsed = xmlSchemaParse(parser);
  xmlSchemaFreeParserCtxt(parser);
  if (parsed == nullptr) return {"the schema cannot be read"};
  xmlDocPtr document =
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "return.xml", nullptr, XML_PARSE_NONET);
  if (document == nullptr) {
    errors.push_back("not well-formed XML");
  } else {
    xmlSchemaValidCtxtPtr validation = xmlSchemaNewValidCtxt(parsed);
    xmlSchemaSetValidStructuredErrors(validation, reinterpret_cast<xmlStructuredErrorFunc>(&collect),
                                      &errors);
    if (xmlSchemaValidateDoc(validation, document) != 0 && errors.empty())
      errors.push_back("invalid");
    xmlSchemaFreeValidCtxt(validation);
    xmlFreeDoc(document);
  }
  xmlSchemaFree(parsed);
  return errors;
}

// The employer with its address lines (shell words).
std::string employerAt(const std::string& address) {
  return "--name 'Pinecrest Hardware Ltd.' " + address +
         " --province Ont. --account 123456789 --contact 'Jane Doe' --phone '(519) 555-0100' "
         "--email payroll@pinecrest.ca --bn '123 456 782 RP 0001'";
}
const std::string Employer =
    employerAt("--address '12 Main Street' --address 'Pinecrest, Ont.  N0B 2K0'");

class XmlReturn : public ::testing::Test {
 protected:
  ToolRun tool(const std::string& args) {
    return runTool(T4SLIPS_RETURN, dir.path(), drives, args);
  }
  // The records in one transaction, as an import writes them.
  void store(const std::vector<T4InformationRecord>& records) {
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForUpdate("A:T4INFMTN.IND");
    {
      SqliteIndexedFile::WriteBatch batch = file.beginBatch();
      for (const T4InformationRecord& r : records) ASSERT_TRUE(batch.write(r.all(), false).ok());
      batch.commit();
    }
    file.close();
  }
  void keepEmployer(const std::string& options = Employer) {
    const ToolRun kept = tool("employer " + options);
    ASSERT_EQ(kept.status, 0) << kept.err;
  }

  TempDir dir;
  fs::path drives = dir.path() / "drives";
  fs::path xml = dir.path() / "T4.xml";
};

// The elements of a document without its indentation, one a line: "<snm>Abernathy</snm>".
std::string flat(const std::string& xml) {
  std::string out;
  for (const std::string& line : linesOf(xml)) out += line.substr(line.find_first_not_of('\t')) + "\n";
  return out;
}

// A T4 of small earnings, changed by each case.
T4InformationRecord bouchard(std::vector<std::pair<Field, std::string>> more) {
  std::vector<std::pair<Field, std::string>> fields = {
      {t4_record::Key, "E0002"},          {t4_record::Surname, "Bouchard"},
      {t4_record::FirstName, "Luc"},      {t4_record::Sin, "074267204"},
      {t4_record::Address1, "207 Quarry Rd"}, {t4_record::Address2, "Lakemount, Ont."},
      {t4_record::PostCode, "N0B 3M1"},   {t4_record::GrossPay, "001000000"},
      {t4_record::Tax, "000100000"},      {t4_record::UicPremiums, "0030000"},
      {t4_record::UicInsurable, "001000000"}, {t4_record::CanadaPension, "0016600"}};
  for (auto& field : more) fields.push_back(std::move(field));
  return t4Record(fields);
}

const std::string AbernathySlip =
    "<T4Slip>\n<EMPE_NM>\n<snm>Abernathy</snm>\n<gvn_nm>Claire</gvn_nm>\n<init>M</init>\n"
    "</EMPE_NM>\n<EMPE_ADDR>\n<addr_l1_txt>14 Birchwood Cres</addr_l1_txt>\n"
    "<cty_nm>Pinecrest</cty_nm>\n<prov_cd>ON</prov_cd>\n<cntry_cd>CAN</cntry_cd>\n"
    "<pstl_cd>N0B 2K0</pstl_cd>\n</EMPE_ADDR>\n<sin>095576179</sin>\n<empe_nbr>E0001</empe_nbr>\n"
    "<bn>123456782RP0001</bn>\n<cpp_qpp_xmpt_cd>0</cpp_qpp_xmpt_cd>\n<ei_xmpt_cd>0</ei_xmpt_cd>\n"
    "<rpt_tcd>O</rpt_tcd>\n<empt_prov_cd>ON</empt_prov_cd>\n<T4_AMT>\n"
    "<empt_incamt>38450.00</empt_incamt>\n<cpp_cntrb_amt>696.00</cpp_cntrb_amt>\n"
    "<empe_eip_amt>1107.60</empe_eip_amt>\n<itx_ddct_amt>6962.00</itx_ddct_amt>\n"
    "<ei_insu_ern_amt>36920.00</ei_insu_ern_amt>\n<cpp_qpp_ern_amt>32200.00</cpp_qpp_ern_amt>\n"
    "</T4_AMT>\n</T4Slip>\n";

// The identification of Bouchard's slip after its name and address, up to its amounts.
std::string bouchardIdentification(const std::string& sin = "074267204", const std::string& flags = "00") {
  return "<sin>" + sin + "</sin>\n<empe_nbr>E0002</empe_nbr>\n<bn>123456782RP0001</bn>\n"
         "<cpp_qpp_xmpt_cd>" + flags.substr(0, 1) + "</cpp_qpp_xmpt_cd>\n<ei_xmpt_cd>" +
         flags.substr(1) + "</ei_xmpt_cd>\n<rpt_tcd>O</rpt_tcd>\n<empt_prov_cd>ON</empt_prov_cd>\n";
}
const std::string BouchardName =
    "<EMPE_NM>\n<snm>Bouchard</snm>\n<gvn_nm>Luc</gvn_nm>\n</EMPE_NM>\n";
const std::string BouchardAddress =
    "<EMPE_ADDR>\n<addr_l1_txt>207 Quarry Rd</addr_l1_txt>\n<cty_nm>Lakemount</cty_nm>\n"
    "<prov_cd>ON</prov_cd>\n<cntry_cd>CAN</cntry_cd>\n<pstl_cd>N0B 3M1</pstl_cd>\n</EMPE_ADDR>\n";
const std::string BouchardAmounts =
    "<T4_AMT>\n<empt_incamt>10000.00</empt_incamt>\n<cpp_cntrb_amt>166.00</cpp_cntrb_amt>\n"
    "<empe_eip_amt>300.00</empe_eip_amt>\n<itx_ddct_amt>1000.00</itx_ddct_amt>\n"
    "<ei_insu_ern_amt>10000.00</ei_insu_ern_amt>\n<cpp_qpp_ern_amt>10000.00</cpp_qpp_ern_amt>\n"
    "</T4_AMT>\n";

struct DriveCase {
  const char* name;
  std::vector<T4InformationRecord> records;  // none: the sample, imported
  std::string employer;                      // options of `employer`
  int status;
  std::vector<std::string> findings;  // the lines of standard error
  std::vector<std::string> parts;     // in the document, in this order (flat)
};

class XmlOfADrive : public XmlReturn, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(XmlOfADrive, GivesItsSubmission) {
  const DriveCase& c = GetParam();
  if (c.records.empty()) {
    const Command import = run(std::string(T4SLIPS_CSV) + " --drives " + quoted(drives.string()) +
                               " import " + quoted(T4_SAMPLE_CSV) + " >/dev/null 2>&1");
    ASSERT_EQ(import.status, 0);
  } else {
    store(c.records);
  }
  keepEmployer(c.employer);
  writeFile(dir.path() / "T4.xml", "the return of yesterday\n");  // replaced, or left as it was
  ::chmod(xml.c_str(), 0644);
  const ToolRun made = tool("xml --out T4.xml --reference R1");
  EXPECT_EQ(made.status, c.status) << made.err;
  EXPECT_EQ(linesOf(made.err), c.findings);
  if (c.status != 0) {
    EXPECT_EQ(made.out, "");
    EXPECT_EQ(fileBytes(xml), "the return of yesterday\n");
    return;
  }
  EXPECT_EQ(made.out.substr(0, made.out.find(':')), "wrote the T4 return of drive A to T4.xml");
  struct stat status {};
  ASSERT_EQ(::stat(xml.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const std::string document = fileBytes(xml);
  const std::string elements = flat(document);
  std::size_t at = 0;
  for (const std::string& part : c.parts) {
    const std::size_t found = elements.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order:\n" << part << "\nin\n"
                                        << elements;
    at = found + part.size();
  }
  EXPECT_EQ(elements.find("></"), std::string::npos) << "an empty element";
  const std::optional<fs::path> schema = schemaFile();
  if (!schema) GTEST_SKIP() << NoSchema;
  EXPECT_EQ(schemaErrors(*schema, document), std::vector<std::string>{});
}

const std::string Prefix = "t4slips-return: ";

const DriveCase DriveCases[] = {
    {"OneT4",
     {abernathy()},
     Employer,
     0,
     {},
     {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Submission xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:noNamespaceSchemaLocation=\"layout-topologie.xsd\">\n<T619>\n"
      "<TransmitterAccountNumber>\n<bn15>123456782RP0001</bn15>\n</TransmitterAccountNumber>\n"
      "<sbmt_ref_id>R1</sbmt_ref_id>\n<summ_cnt>1</summ_cnt>\n<lang_cd>E</lang_cd>\n"
      "<TransmitterName>\n<l1_nm>Pinecrest Hardware Ltd.</l1_nm>\n</TransmitterName>\n"
      "<TransmitterCountryCode>CAN</TransmitterCountryCode>\n<CNTC>\n<cntc_nm>Jane Doe</cntc_nm>\n"
      "<cntc_area_cd>519</cntc_area_cd>\n<cntc_phn_nbr>555-0100</cntc_phn_nbr>\n"
      "<cntc_email_area>payroll@pinecrest.ca</cntc_email_area>\n</CNTC>\n</T619>\n<Return>\n<T4>\n" +
          AbernathySlip +
          "<T4Summary>\n<bn>123456782RP0001</bn>\n<EMPR_NM>\n<l1_nm>Pinecrest Hardware Ltd.</l1_nm>\n"
          "</EMPR_NM>\n<EMPR_ADDR>\n<addr_l1_txt>12 Main Street</addr_l1_txt>\n"
          "<cty_nm>Pinecrest</cty_nm>\n<prov_cd>ON</prov_cd>\n<cntry_cd>CAN</cntry_cd>\n"
          "<pstl_cd>N0B 2K0</pstl_cd>\n</EMPR_ADDR>\n<CNTC>\n<cntc_nm>Jane Doe</cntc_nm>\n"
          "<cntc_area_cd>519</cntc_area_cd>\n<cntc_phn_nbr>555-0100</cntc_phn_nbr>\n</CNTC>\n"
          "<tx_yr>1992</tx_yr>\n<slp_cnt>1</slp_cnt>\n<rpt_tcd>O</rpt_tcd>\n<T4_TAMT>\n"
          "<tot_empt_incamt>38450.00</tot_empt_incamt>\n<tot_empe_cpp_amt>696.00</tot_empe_cpp_amt>\n"
          "<tot_empe_eip_amt>1107.60</tot_empe_eip_amt>\n<tot_itx_ddct_amt>6962.00</tot_itx_ddct_amt>\n"
          "<tot_empr_cpp_amt>696.00</tot_empr_cpp_amt>\n<tot_empr_eip_amt>1550.64</tot_empr_eip_amt>\n"
          "</T4_TAMT>\n</T4Summary>\n</T4>\n</Return>\n</Submission>\n"}},
    {"TheSample",
     {},
     Employer + " --extension 22 --language f --transmitter-bn 000000000RP0002",
     0,
     {Prefix + "note: E0020 Thibodeau: no address"},
     {"<bn15>000000000RP0002</bn15>", "<lang_cd>F</lang_cd>",
      "<TransmitterCountryCode>CAN</TransmitterCountryCode>",
      "<cntc_extn_nbr>22</cntc_extn_nbr>", AbernathySlip,
      "<empe_nbr>E0003</empe_nbr>\n", "<rpp_dpsp_rgst_nbr>0995751</rpp_dpsp_rgst_nbr>\n",
      "<rpp_cntrb_amt>2260.00</rpp_cntrb_amt>\n", "<chrty_dons_amt>250.00</chrty_dons_amt>\n",
      "<slp_cnt>25</slp_cnt>\n", "<tot_empt_incamt>816241.50</tot_empt_incamt>\n",
      "<tot_empe_cpp_amt>14699.90</tot_empe_cpp_amt>\n",
      "<tot_empe_eip_amt>21943.55</tot_empe_eip_amt>\n",
      "<tot_rpp_cntrb_amt>12036.00</tot_rpp_cntrb_amt>\n",
      "<tot_itx_ddct_amt>136233.00</tot_itx_ddct_amt>\n",
      "<tot_empr_cpp_amt>14699.90</tot_empr_cpp_amt>\n",
      "<tot_empr_eip_amt>30720.97</tot_empr_eip_amt>\n"}},
    {"ExemptFlags",
     {bouchard({{t4_record::CppExempt, "X"}, {t4_record::UicExempt, "Y"},
                {t4_record::UicPremiums, "0000000"}, {t4_record::UicInsurable, "000000000"},
                {t4_record::CanadaPension, "0000000"}})},
     Employer,
     0,
     {},
     {"<T4Slip>\n" + BouchardName + BouchardAddress + bouchardIdentification("074267204", "11") +
      "<T4_AMT>\n<empt_incamt>10000.00</empt_incamt>\n<itx_ddct_amt>1000.00</itx_ddct_amt>\n"
      "<ei_insu_ern_amt>0.00</ei_insu_ern_amt>\n<cpp_qpp_ern_amt>0.00</cpp_qpp_ern_amt>\n"
      "</T4_AMT>\n</T4Slip>\n"}},
    {"EveryBenefit",
     {bouchard({{t4_record::Board, "000010000"}, {t4_record::Housing, "000020050"},
                {t4_record::OtherTravel, "000000301"}, {t4_record::MedicalTravel, "000000402"},
                {t4_record::Auto, "000050003"}, {t4_record::LoanInterest, "000000604"},
                {t4_record::OtherBenefits, "000000705"}, {t4_record::Commissions, "000080006"},
                {t4_record::QuebecPension, "0001000"}, {t4_record::UnionDues, "000001234"},
                {t4_record::RppContributions, "000012345"}, {t4_record::RppNumber, "1234567"}})},
     Employer,
     0,
     {},
     {"<T4Slip>\n" + BouchardName + BouchardAddress +
          "<sin>074267204</sin>\n<empe_nbr>E0002</empe_nbr>\n<bn>123456782RP0001</bn>\n"
          "<rpp_dpsp_rgst_nbr>1234567</rpp_dpsp_rgst_nbr>\n<cpp_qpp_xmpt_cd>0</cpp_qpp_xmpt_cd>\n"
          "<ei_xmpt_cd>0</ei_xmpt_cd>\n<rpt_tcd>O</rpt_tcd>\n<empt_prov_cd>ON</empt_prov_cd>\n"
          "<T4_AMT>\n<empt_incamt>10000.00</empt_incamt>\n<cpp_cntrb_amt>166.00</cpp_cntrb_amt>\n"
          "<qpp_cntrb_amt>10.00</qpp_cntrb_amt>\n<empe_eip_amt>300.00</empe_eip_amt>\n"
          "<rpp_cntrb_amt>123.45</rpp_cntrb_amt>\n<itx_ddct_amt>1000.00</itx_ddct_amt>\n"
          "<ei_insu_ern_amt>10000.00</ei_insu_ern_amt>\n<cpp_qpp_ern_amt>10000.00</cpp_qpp_ern_amt>\n"
          "<unn_dues_amt>12.34</unn_dues_amt>\n</T4_AMT>\n<OTH_INFO>\n"
          "<hm_brd_lodg_amt>300.50</hm_brd_lodg_amt>\n<prscb_zn_trvl_amt>3.01</prscb_zn_trvl_amt>\n"
          "<med_trvl_amt>4.02</med_trvl_amt>\n<prsnl_vhcl_amt>500.03</prsnl_vhcl_amt>\n"
          "<low_int_loan_amt>6.04</low_int_loan_amt>\n<oth_tx_ben_amt>7.05</oth_tx_ben_amt>\n"
          "</OTH_INFO>\n</T4Slip>\n",
      // The seventh code on a second slip of the same employee, without amounts.
      "<T4Slip>\n" + BouchardName + BouchardAddress +
          "<sin>074267204</sin>\n<empe_nbr>E0002</empe_nbr>\n<bn>123456782RP0001</bn>\n"
          "<rpp_dpsp_rgst_nbr>1234567</rpp_dpsp_rgst_nbr>\n<cpp_qpp_xmpt_cd>0</cpp_qpp_xmpt_cd>\n"
          "<ei_xmpt_cd>0</ei_xmpt_cd>\n<rpt_tcd>O</rpt_tcd>\n<empt_prov_cd>ON</empt_prov_cd>\n"
          "<OTH_INFO>\n<empt_cmsn_amt>800.06</empt_cmsn_amt>\n</OTH_INFO>\n</T4Slip>\n",
      "<slp_cnt>2</slp_cnt>\n"}},
    {"NoSin",
     {bouchard({{t4_record::Sin, "           "}}), abernathy()},
     Employer,
     0,
     {Prefix + "note: E0002 Bouchard: no social insurance number: 000000000 is sent"},
     {AbernathySlip, "<T4Slip>\n" + BouchardName + BouchardAddress +
                         bouchardIdentification("000000000") + BouchardAmounts + "</T4Slip>\n"}},
    {"AddressThatDoesNotSplit",
     {bouchard({{t4_record::Address1, "Apt 3 & 4"}, {t4_record::Address2, "207 Quarry Rd"},
                {t4_record::Address3, "RR 2 <Lakemount>"}})},
     employerAt("--address 'PO Box 7' --address 'Pinecrest'"),
     0,
     {Prefix + "note: the employer's details: the last address line \"Pinecrest\" is not read "
               "as city and province: it is sent as an address line",
      Prefix + "note: E0002 Bouchard: the address line \"RR 2 <Lakemount>\" is not read as city "
               "and province (such as \"HAMILTON ON\"): it is sent as an address line, without "
               "city and province"},
     {"<EMPE_ADDR>\n<addr_l1_txt>Apt 3 &amp; 4</addr_l1_txt>\n"
      "<addr_l2_txt>207 Quarry Rd, RR 2 &lt;Lakemount&gt;</addr_l2_txt>\n<cntry_cd>CAN</cntry_cd>\n"
      "<pstl_cd>N0B 3M1</pstl_cd>\n</EMPE_ADDR>\n",
      "<EMPR_ADDR>\n<addr_l1_txt>PO Box 7</addr_l1_txt>\n<addr_l2_txt>Pinecrest</addr_l2_txt>\n"
      "<cntry_cd>CAN</cntry_cd>\n</EMPR_ADDR>\n"}},
    {"DpspPayments",
     {bouchard({{t4_record::DpspPayments, "000150000"}})},
     Employer,
     0,
     {Prefix + "note: E0002 Bouchard: DPSP payments of 1500.00 have no place on a T4 slip of the "
               "return: they are not sent (they are reported on a T4A slip)"},
     {"<T4Slip>\n" + BouchardName + BouchardAddress + bouchardIdentification() + BouchardAmounts +
      "</T4Slip>\n"}},
    {"NameOverTheCraLength",
     {bouchard({{t4_record::FirstName, "Marie-Th\x8Ar\x8Ase"},
                {t4_record::SecondInitial, "\x82"}})},
     Employer + " --contact 'Jean-Baptiste Trois-Rivières-Deschamps II'",
     0,
     {Prefix + "note: the employer's details: the contact \"Jean-Baptiste Trois-Rivières-"
               "Deschamps I...\" has 41 characters, the T619 takes 35: \"Jean-Baptiste "
               "Trois-Rivières-Descha\" is sent there",
      Prefix + "note: E0002 Bouchard: the first name \"Marie-Thèrèse\" has 13 characters, the CRA "
               "takes 12: \"Marie-Thèrès\" is sent"},
     {"<cntc_nm>Jean-Baptiste Trois-Rivières-Descha</cntc_nm>",
      "<EMPE_NM>\n<snm>Bouchard</snm>\n<gvn_nm>Marie-Thèrès</gvn_nm>\n<init>é</init>\n"
      "</EMPE_NM>\n",
      "<cntc_nm>Jean-Baptiste Trois-Rivières-Deschamps II</cntc_nm>"}},
    {"SeriousErrors",
     {abernathy(),
      bouchard({{t4_record::UicInsurable, "123456700"}, {t4_record::Sin, "           "}}),
      t4Record({{t4_record::Key, "E0003"}, {t4_record::FirstName, "Nobody"},
                {t4_record::GrossPay, "000100000"}, {t4_record::UicInsurable, "000100000"}}),
      bouchard({{t4_record::Key, "E0004"}, {t4_record::Board, negative("000010000")}})},
     Employer,
     65,
     {Prefix + "serious: E0002 Bouchard: serious errors (UIC insurable earnings): correct the "
               "T4 in stage 1",
      Prefix + "note: E0002 Bouchard: no social insurance number: 000000000 is sent",
      Prefix + "serious: E0002 Bouchard: the amount 1234567.00 of ei_insu_ern_amt is wider than "
               "the 5 integer digits that the return takes for it",
      Prefix + "serious: E0003: no surname, which every T4 slip of the return needs",
      Prefix + "note: E0003: no address",
      Prefix + "note: E0003: no social insurance number: 000000000 is sent",
      Prefix + "serious: E0004 Bouchard: the amount -100.00 of hm_brd_lodg_amt is below zero, "
               "which the return cannot carry",
      Prefix + "4 serious findings: no XML return written"},
     {}},
    {"DetailsMissing",
     {abernathy()},
     "--name 'Pinecrest Hardware Ltd.' --address '12 Main Street' --account 123456789",
     65,
     {Prefix + "serious: the employer's details: the electronic return needs --bn, --province, "
               "--contact, --phone and --email: keep them with `t4slips-return employer`",
      Prefix + "note: the employer's details: the last address line \"12 Main Street\" is not "
               "read as city and province: it is sent as an address line",
      Prefix + "1 serious finding: no XML return written"},
     {}},
    {"OneDetailMissing",
     {abernathy()},
     "--name 'Pinecrest Hardware Ltd.' --address '12 Main Street' "
     "--address 'Pinecrest ON  N0B 2K0' --account 123456789 --bn 123456782RP0001 --province ON "
     "--contact 'Jane Doe' --phone 519-555-0100",
     65,
     {Prefix + "serious: the employer's details: the electronic return needs --email: keep it "
               "with `t4slips-return employer`",
      Prefix + "1 serious finding: no XML return written"},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Drives, XmlOfADrive, ::testing::ValuesIn(DriveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(XmlReturn, AnOlderTelephoneNumberAndAnEmptyDriveAreSeriousFindings) {
  store({});
  keepEmployer();
  const fs::path details = drives / "A" / "T4EMPLYR.TXT";
  std::string text = fileBytes(details);
  text.replace(text.find("phone = 519-555-0100"), 20, "phone = 555-0100, Jane");
  writeFile(details, text);
  const ToolRun made = tool("xml --out T4.xml");
  EXPECT_EQ(made.status, 65);
  EXPECT_EQ(linesOf(made.err),
            (std::vector<std::string>{
                Prefix + "serious: the employer's details: the telephone number \"555-0100, "
                         "Jane\" is not an area code and 7 digits: give it again with --phone, "
                         "such as 905-555-0100",
                Prefix + "serious: drive A: no T4 to file",
                Prefix + "2 serious findings: no XML return written"}));
  EXPECT_FALSE(fs::exists(xml));
}

TEST_F(XmlReturn, AWriteThatFailsIsAFailureOfTheFileService) {
  store({abernathy()});
  keepEmployer();
  const ToolRun full = tool("xml --out /dev/full --reference R1");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "t4slips-return: cannot write the XML return /dev/full: No space left on "
                      "device\n");
  EXPECT_EQ(full.out, "");
  // Nor is it written where the output service writes nothing, beside a T4 file: refused first.
  const ToolRun refused = tool("xml --out drives/A/T4.xml --reference R1");
  EXPECT_EQ(refused.status, 64);
  EXPECT_EQ(refused.err, "t4slips-return: will not write the XML return drives/A/T4.xml: it is in "
                         "the drives folder " + drives.string() +
                             ", which holds the T4 information files\n");
  EXPECT_FALSE(fs::exists(drives / "A" / "T4.xml"));
}

// SIGINT while the return is written (to a FIFO that the test does not read, so that the
// program waits in its write): status 130 and the interrupt said, nothing else.
TEST_F(XmlReturn, AnInterruptWhileItWritesEndsTheRun) {
  const std::vector<T4InformationRecord> many = numberedAbernathies(1000);
  store(many);
  keepEmployer();
  const fs::path fifo = dir.path() / "T4.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  SpawnedProgram program({T4SLIPS_RETURN, "--drives", drives.string(), "xml", "--out",
                          fifo.string(), "--reference", "R1"},
                         dir.path(), dir.path() / "out", dir.path() / "err");
  // Until the FIFO is full: the program waits in a write.
  int waiting = 0;
  for (int wait = 0; wait < 2000 && waiting < 60000; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::ioctl(reader, FIONREAD, &waiting);
  }
  ASSERT_GE(waiting, 60000);
  program.signal(SIGINT);
  EXPECT_EQ(program.waitForExit(), 130);
  ::close(reader);
  EXPECT_EQ(fileBytes(dir.path() / "err"), "t4slips-return: interrupted (SIGINT)\n");
  EXPECT_EQ(fileBytes(dir.path() / "out"), "");
}

TEST_F(XmlReturn, TheReferenceIsMadeFromTheDateWhenNoneIsGiven) {
  store({abernathy()});
  keepEmployer();
  const Command made =
      run("cd " + quoted(dir.path().string()) + " && FAKETIME='1993-02-26 10:00:00' LD_PRELOAD=" +
          T4_FAKETIME_LIBRARY + " " + T4SLIPS_RETURN + " --drives " + quoted(drives.string()) +
          " xml --out T4.xml 2>&1");
  EXPECT_EQ(made.status, 0);
  EXPECT_EQ(made.output,
            "wrote the T4 return of drive A to T4.xml: 1 T4 slip and the T4 Summary, submission "
            "reference 19930226 (made from the date; --reference ID gives another)\n");
  EXPECT_NE(fileBytes(xml).find("<sbmt_ref_id>19930226</sbmt_ref_id>"), std::string::npos);
}

// The summary's figures: the amount of line `number` of a printed summary page.
std::map<std::string, std::string> summaryLines(const std::string& page) {
  std::map<std::string, std::string> lines;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line, '\r');) {
    line.erase(0, line.find_first_not_of("\n\f"));
    if (line.size() != 80) continue;
    std::string number = line.substr(3, 2), amount = line.substr(64, 14);
    number.erase(0, number.find_first_not_of(' '));
    amount.erase(0, amount.find_first_not_of(' '));
    if (line.substr(8, 17) == "RPP contributions") number = "RPP";
    if (!number.empty() && number != "  ") lines[number] = amount;
  }
  return lines;
}

std::string elementText(const std::string& xml, const std::string& element) {
  const std::size_t start = xml.find("<" + element + ">");
  if (start == std::string::npos) return "(none)";
  const std::size_t from = start + element.size() + 2;
  return xml.substr(from, xml.find('<', from) - from);
}

std::string zoned(long value, std::size_t width) {
  std::string digits = std::to_string(value);
  return std::string(width - digits.size(), '0') + digits;
}

TEST_F(XmlReturn, TheSummaryTotalsAreThePrintedSummarysOn10000T4s) {
  constexpr int T4Count = 10000;
  std::vector<T4InformationRecord> records;
  for (int n = 0; n < T4Count; ++n)
    records.push_back(t4Record({{t4_record::Key, "G" + zoned(n, 4)},
                                {t4_record::Surname, "Surname" + std::to_string(n)},
                                {t4_record::FirstName, "First"},
                                {t4_record::Sin, "095576179"},
                                {t4_record::Address1, "1 Street"},
                                {t4_record::Address2, "Hull QC"},
                                {t4_record::GrossPay, zoned(100000 + (n * 7919L) % 899999, 9)},
                                {t4_record::Tax, zoned((n * 104729L) % 99999, 9)},
                                {t4_record::UicPremiums, zoned((n * 31L) % 999, 7)},
                                {t4_record::CanadaPension, zoned((n * 17L) % 999, 7)},
                                {t4_record::UicInsurable, zoned((n * 13L) % 500000, 9)},
                                {t4_record::RppContributions, zoned((n * 11L) % 9000, 9)}}));
  store(records);
  keepEmployer(Employer + " --uic-rate 1.3");
  const ToolRun made = tool("xml --out T4.xml --reference BIG");
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(tool("summary --printer summary.prn").status, 0);
  const std::map<std::string, std::string> page =
      summaryLines(fileBytes(dir.path() / "summary.prn"));
  const std::string document = fileBytes(xml);
  const std::map<std::string, std::string> fromXml = {
      {"88", elementText(document, "slp_cnt")},
      {"14", elementText(document, "tot_empt_incamt")},
      {"16", elementText(document, "tot_empe_cpp_amt")},
      {"27", elementText(document, "tot_empr_cpp_amt")},
      {"18", elementText(document, "tot_empe_eip_amt")},
      {"19", elementText(document, "tot_empr_eip_amt")},
      {"22", elementText(document, "tot_itx_ddct_amt")},
      {"RPP", elementText(document, "tot_rpp_cntrb_amt")},
  };
  for (const auto& [line, amount] : fromXml) {
    ASSERT_TRUE(page.contains(line)) << line;
    EXPECT_EQ(amount, page.at(line)) << "line " << line;
  }
  EXPECT_EQ(fromXml.at("88"), std::to_string(T4Count));
  const std::optional<fs::path> schema = schemaFile();
  if (!schema) GTEST_SKIP() << NoSchema;
  EXPECT_EQ(schemaErrors(*schema, document), std::vector<std::string>{});
}

// The slips of a document, flat, each from "<T4Slip>" to "</T4Slip>".
std::vector<std::string> slipsOf(const std::string& elements) {
  std::vector<std::string> slips;
  for (std::size_t at = 0; (at = elements.find("<T4Slip>\n", at)) != std::string::npos;) {
    const std::size_t end = elements.find("</T4Slip>\n", at) + 10;
    slips.push_back(elements.substr(at, end - at));
    at = end;
  }
  return slips;
}

// After filing, E0001's gross pay made 39000.00, E0002 deleted and E0004 added, as stage 1
// would: the amended return carries E0001 amended and E0002 cancelled, its summary the return
// as it now stands without E0004 (E0001 and E0003); the additional return E0004 alone. The
// figures are worked out by hand; both documents are valid against the CRA's schema.
TEST_F(XmlReturn, TheAmendedAndTheAdditionalReturnOfWhatChangedSinceFiling) {
  const T4InformationRecord chen =
      bouchard({{t4_record::Key, "E0003"}, {t4_record::Surname, "Chen"}});
  const T4InformationRecord dube =
      bouchard({{t4_record::Key, "E0004"}, {t4_record::Surname, "Dube"}});
  store({abernathy(), bouchard({}), chen});
  keepEmployer();
  ASSERT_EQ(tool("filed --reference R1").status, 0);
  for (const std::string args : {"xml --amended --out a.xml", "xml --additional --out a.xml"}) {
    const ToolRun nothing = tool(args);
    EXPECT_EQ(nothing.status, 65) << args;
    EXPECT_NE(nothing.err.find("since the return filed on "), std::string::npos) << nothing.err;
    EXPECT_NE(nothing.err.find("(`t4slips-return changes` shows 0 added, 0 deleted, 0 changed, "
                               "of 3 T4s filed): no XML return written"),
              std::string::npos)
        << nothing.err;
    EXPECT_FALSE(fs::exists(dir.path() / "a.xml"));
  }
  {
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForUpdate("A:T4INFMTN.IND");
    T4InformationRecord changed = abernathy();
    changed.set(t4_record::GrossPay, "003900000");
    ASSERT_TRUE(file.rewrite(changed.all()).ok());
    ASSERT_TRUE(file.remove("E0002").ok());
    ASSERT_TRUE(file.write(dube.all()).ok());
    file.close();
  }

  const ToolRun amended =
      tool("xml --amended --note 'Gross pay of E0001 corrected' --out amended.xml --reference R2");
  ASSERT_EQ(amended.status, 0) << amended.err;
  EXPECT_EQ(amended.out.substr(0, amended.out.find(" since ")),
            "wrote the amended T4 return of drive A to amended.xml: 2 T4 slips (1 amended, 1 "
            "cancelled)");
  const std::string amendedXml = fileBytes(dir.path() / "amended.xml");
  const std::string amendedElements = flat(amendedXml);
  std::string amendedSlip = AbernathySlip;
  amendedSlip.replace(amendedSlip.find("<rpt_tcd>O"), 10, "<rpt_tcd>A");
  amendedSlip.replace(amendedSlip.find("38450.00"), 8, "39000.00");
  const std::string cancelledSlip = "<T4Slip>\n" + BouchardName + BouchardAddress +
                                    bouchardIdentification() + BouchardAmounts + "</T4Slip>\n";
  std::string cancelled = cancelledSlip;
  cancelled.replace(cancelled.find("<rpt_tcd>O"), 10, "<rpt_tcd>C");
  EXPECT_EQ(slipsOf(amendedElements), (std::vector<std::string>{amendedSlip, cancelled}));
  const std::string amendedSummary =
      "<tx_yr>1992</tx_yr>\n<slp_cnt>2</slp_cnt>\n<rpt_tcd>A</rpt_tcd>\n"
      "<fileramendmentnote>Gross pay of E0001 corrected</fileramendmentnote>\n<T4_TAMT>\n"
      "<tot_empt_incamt>49000.00</tot_empt_incamt>\n<tot_empe_cpp_amt>862.00</tot_empe_cpp_amt>\n"
      "<tot_empe_eip_amt>1407.60</tot_empe_eip_amt>\n<tot_itx_ddct_amt>7962.00</tot_itx_ddct_amt>\n"
      "<tot_empr_cpp_amt>862.00</tot_empr_cpp_amt>\n<tot_empr_eip_amt>1970.64</tot_empr_eip_amt>\n"
      "</T4_TAMT>\n</T4Summary>\n";
  EXPECT_NE(amendedElements.find(amendedSummary), std::string::npos) << amendedElements;
  EXPECT_NE(amendedElements.find("<sbmt_ref_id>R2</sbmt_ref_id>"), std::string::npos);

  const ToolRun additional = tool("xml --additional --out additional.xml --reference R3");
  ASSERT_EQ(additional.status, 0) << additional.err;
  EXPECT_EQ(additional.out.substr(0, additional.out.find(" since ")),
            "wrote the additional T4 return of drive A to additional.xml: 1 T4 slip of the 1 T4 "
            "added");
  const std::string additionalXml = fileBytes(dir.path() / "additional.xml");
  const std::string additionalElements = flat(additionalXml);
  std::string added = cancelledSlip;
  added.replace(added.find("<snm>Bouchard"), 13, "<snm>Dube");
  added.replace(added.find("<empe_nbr>E0002"), 15, "<empe_nbr>E0004");
  EXPECT_EQ(slipsOf(additionalElements), std::vector<std::string>{added});
  const std::string additionalSummary =
      "<tx_yr>1992</tx_yr>\n<slp_cnt>1</slp_cnt>\n<rpt_tcd>O</rpt_tcd>\n<T4_TAMT>\n"
      "<tot_empt_incamt>10000.00</tot_empt_incamt>\n<tot_empe_cpp_amt>166.00</tot_empe_cpp_amt>\n"
      "<tot_empe_eip_amt>300.00</tot_empe_eip_amt>\n<tot_itx_ddct_amt>1000.00</tot_itx_ddct_amt>\n"
      "<tot_empr_cpp_amt>166.00</tot_empr_cpp_amt>\n<tot_empr_eip_amt>420.00</tot_empr_eip_amt>\n"
      "</T4_TAMT>\n</T4Summary>\n";
  EXPECT_NE(additionalElements.find(additionalSummary), std::string::npos) << additionalElements;

  // Once the amended return is recorded, there is nothing left to amend.
  ASSERT_EQ(tool("filed --amended --reference R2").status, 0);
  EXPECT_EQ(tool("xml --amended --out again.xml").status, 65);
  EXPECT_FALSE(fs::exists(dir.path() / "again.xml"));

  const std::optional<fs::path> schema = schemaFile();
  if (!schema) GTEST_SKIP() << NoSchema;
  EXPECT_EQ(schemaErrors(*schema, amendedXml), std::vector<std::string>{});
  EXPECT_EQ(schemaErrors(*schema, additionalXml), std::vector<std::string>{});
}

TEST_F(XmlReturn, AnAmendedReturnNeedsARecordOfFilingAndANoteOfTheReturnsForm) {
  store({abernathy()});
  keepEmployer();
  const struct {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"xml --amended --out a.xml", 64,
       "t4slips-return: xml --amended: drive A has no record of a filed return (A:T4FILED.IND)"},
      {"xml --additional --out a.xml", 64,
       "t4slips-return: xml --additional: drive A has no record of a filed return"},
      {"xml --note N --out a.xml", 64, "--note goes with xml --amended"},
      {"xml --amended --additional --out a.xml", 64, "xml takes --amended or --additional, not both"},
      {"xml --amended --note \"$(printf 'a\\tb')\" --out a.xml", 64, "--note \"a\\x09b\" holds a control character"},
      {"xml --amended --note " + std::string(2001, 'n') + " --out a.xml", 64,
       "is longer than 2000 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.substr(0, 60));
    const ToolRun refused = tool(c.args);
    EXPECT_EQ(refused.status, c.status);
    EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir.path() / "a.xml"));
  }
}

TEST_F(XmlReturn, AWrongBusinessNumberOnOneSlipFailsTheValidation) {
  const std::optional<fs::path> schema = schemaFile();
  if (!schema) GTEST_SKIP() << NoSchema;
  store({abernathy(), bouchard({})});
  keepEmployer();
  ASSERT_EQ(tool("xml --out T4.xml --reference R1").status, 0);
  const std::string document = fileBytes(xml);
  ASSERT_EQ(schemaErrors(*schema, document), std::vector<std::string>{});
  // The second slip's BN: another account of the same business, then one not of a BN's form.
  const std::size_t second = document.find("<bn>", document.find("<empe_nbr>E0002"));
  ASSERT_NE(second, std::string::npos);
  for (const std::string wrong : {"123456782RP0002", "12345678XRP0001"}) {
    std::string broken = document;
    broken.replace(second + 4, 15, wrong);
    const std::vector<std::string> errors = schemaErrors(*schema, broken);
    ASSERT_FALSE(errors.empty()) << wrong;
    EXPECT_NE(errors.front().find(wrong == "123456782RP0002" ? "keyref" : "bn"),
              std::string::npos)
        << errors.front();
  }
}

TEST(SubmissionWriter, ASubmissionPastItsLimitIsNotWritten) {
  TempDir dir;
  const fs::path file = dir.path() / "T4.xml";
  writeFile(file, "before\n");
  employer_return::Filer filer;
  filer.bn = filer.transmitterBn = "123456782RP0001";
  filer.name = "Pinecrest Hardware Ltd.";
  filer.province = "ON";
  filer.contact = "Jane Doe";
  filer.areaCode = "519";
  filer.phone = "555-0100";
  filer.email = "payroll@pinecrest.ca";
  filer.language = "E";
  filer.reference = "R1";
  const auto write = [&](std::uint64_t largest, int slips) {
    files::OutputFile out(file, "the XML return");
    employer_return::SubmissionWriter writer(out, filer, largest);
    writer.begin();
    for (int k = 0; k < slips; ++k) writer.slip(abernathy());
    writer.finish({}, Amount::fromUnits(14, 1));
    out.commit();
    return writer.bytes();
  };
  const std::uint64_t bytes = write(1'000'000, 100);
  EXPECT_EQ(fileBytes(file).size(), bytes);
  writeFile(file, "before\n");
  EXPECT_THROW(write(bytes - 1, 100), SubmissionTooLarge);
  EXPECT_EQ(fileBytes(file), "before\n");
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{file.filename().string()})
      << "no temporary file left";
}

}  // namespace
}  // namespace t4::testing
