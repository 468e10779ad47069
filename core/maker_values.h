#pragma once
// Values of the maker's own accounts and services that the plant's program was shipped
// with. None is known here: each is empty, so nothing goes to the maker by default. An
// empty mail preset changes nothing, an empty SMS gateway opens nothing, and no host is
// taken for the maker's second FTP server.
struct MailPreset {
  const char* server;
  const char* account;
  const char* sender;
  const char* testAddress;
  const char* password;
};
inline constexpr MailPreset kMakerMailPresets[2] = {{"", "", "", "", ""}, {"", "", "", "", ""}};
// The default sender of the plant's mail ([ZovMail] mailfrom).
inline constexpr char kMakerMailSender[] = "";
// The phone number the SMS test is sent to until a site types its own.
inline constexpr char kMakerTestPhoneNumber[] = "";
// The host of the SMS gateway's send page (port 8080, path /sms/send).
inline constexpr char kSmsGatewayHost[] = "";
// The maker's FTP host, the default of [ftp] FtpHost.
inline constexpr char kMakerFtpHost[] = "";
// The maker's second FTP host, whose accounts have a catalogue of their own.
inline constexpr char kMakerSecondFtpHost[] = "";
// The maker's network shares where a technician moves the checklist reports and the
// settings archive copied to a USB drive.
inline constexpr char kMakerChecklistPdfShare[] = "";
inline constexpr char kMakerChecklistZipShare[] = "";
// The maker's production-display page (its query key "data" names the plant's system) and
// the weather page shown beside the production by default.
inline constexpr char kMakerWebDisplayAddress[] = "";
inline constexpr char kDefaultWeatherPageAddress[] = "";
// The maker's web server, whose "/melbcontrol/" folder holds the upgrade packages.
inline constexpr char kMakerWebHost[] = "";
// The maker's checklist FTP server, where the energy system's inspection checklists go.
inline constexpr char kMakerChecklistFtpHost[] = "";
