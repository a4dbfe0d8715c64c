// The portable pieces of the FTP transfer: URL splitting, listing lines, the
// case-insensitive remote search (over a scripted session) and the status lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ftp/listing.hpp"
#include "ftp/remote_search.hpp"
#include "ftp/status_lines.hpp"
#include "ftp/transfer.hpp"
#include "ftp/url.hpp"

namespace velmora::ftp {
namespace {

TEST(FtpUrl, SplitsEveryPart) {
  auto u = split_url("ftp://bob:s3cret@files.example.com:2121/pub/a%20b.txt");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "ftp");
  EXPECT_EQ(u->user, "bob");
  EXPECT_EQ(u->password, "s3cret");
  EXPECT_EQ(u->host, "files.example.com");
  EXPECT_EQ(u->port, 2121);
  EXPECT_EQ(u->path, "/pub/a b.txt");

  u = split_url("ftp://host");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->host, "host");
  EXPECT_EQ(u->port, 21);
  EXPECT_EQ(u->path, "");
  EXPECT_EQ(u->user, "");

  u = split_url("ftps://[::1]:990/x/");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->host, "[::1]");
  EXPECT_EQ(u->port, 990);
  EXPECT_EQ(u->path, "/x/");
}

TEST(FtpUrl, CredentialsMayHoldEscapedAndBareSeparators) {
  // The last '@' ends the credentials; %40 and %3A decode inside them.
  auto u = split_url("ftp://me%40home:p@ss:w%3Ard@h/f");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->user, "me@home");
  EXPECT_EQ(u->password, "p@ss:w:rd");
  EXPECT_EQ(u->host, "h");
  u = split_url("ftp://onlyuser@h/f");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->user, "onlyuser");
  EXPECT_EQ(u->password, "");
  // A '%' not followed by two hex digits stays.
  u = split_url("ftp://h/100%/x%4");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->path, "/100%/x%4");
}

TEST(FtpUrl, RefusesWhatCannotBeSplit) {
  EXPECT_FALSE(split_url(""));
  EXPECT_FALSE(split_url("files.example.com/a.txt"));
  EXPECT_FALSE(split_url("ftp:/h/a"));
  EXPECT_FALSE(split_url("://h/a"));
  EXPECT_FALSE(split_url("1ftp://h/a"));
  EXPECT_FALSE(split_url("ftp://h:0/a"));
  EXPECT_FALSE(split_url("ftp://h:65536/a"));
  EXPECT_FALSE(split_url("ftp://h:12x/a"));
  EXPECT_FALSE(split_url("ftp://[::1/a"));
  EXPECT_FALSE(split_url("ftp://h/" + std::string(1000, 'a')));
  EXPECT_TRUE(split_url("ftp://h/" + std::string(998, 'a')));
  EXPECT_TRUE(split_url("ftp://h:65535/a"));
}

TEST(FtpUrl, SchemeTests) {
  EXPECT_TRUE(is_ftp_scheme("ftp"));
  EXPECT_TRUE(is_ftp_scheme("ftps"));
  EXPECT_TRUE(is_ftp_scheme("FTP"));
  EXPECT_FALSE(is_ftp_scheme("http"));
  EXPECT_FALSE(is_ftp_scheme("ft"));
  EXPECT_FALSE(is_ftp_scheme("sftp"));
  EXPECT_TRUE(is_secure_scheme("ftps"));
  EXPECT_FALSE(is_secure_scheme("ftp"));
  EXPECT_FALSE(is_secure_scheme("ftpsx"));
}

struct ListingCase {
  const char* line;
  const char* name;  // nullptr: no entry
  bool folder;
};

TEST(FtpListing, ReadsUnixAndDosLines) {
  const ListingCase cases[] = {
      {"-rw-r--r--   1 root     root         6 Dec 08 05:42 a.txt", "a.txt", false},
      {"drwxr-xr-x   2 owner    group     4096 Jan  1  2014 Photos 2014", "Photos 2014", true},
      {"-rw-r--r--   1 owner    group        0 Mar 15 10:00  leading blank", " leading blank",
       false},
      {"lrwxrwxrwx   1 u g 11 Feb 29 23:59 latest -> Photos 2014", "latest", false},
      {"-rw-r--r-- 1 ftp ftp 1234 Oct 31  2001 x y\r", "x y", false},
      {"-r--r--r--   1 0 0 12 jun 1 1:05 lower-month", "lower-month", false},
      {"drwxr-xr-x 3 1000 Dec 08 05:42 nogroup", "nogroup", true},
      {"01-15-20  10:30AM       <DIR>          Old Stuff", "Old Stuff", true},
      {"12-31-99  11:59PM               1234 report.doc", "report.doc", false},
      {"total 12", nullptr, false},
      {"", nullptr, false},
      {"garbage line with words", nullptr, false},
      {"-rw-r--r--   1 root root 6 Dec 08 05:42", nullptr, false},
      {"drwxr-xr-x 2 u g 4096 Dec 8 5:4 name", nullptr, false},
      {"01-15-20  10:30AM  notasize name", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ListingEntry entry;
    const bool ok = parse_listing_line(c.line, entry);
    ASSERT_EQ(ok, c.name != nullptr);
    if (!ok) continue;
    EXPECT_EQ(entry.name, c.name);
    EXPECT_EQ(entry.is_folder, c.folder);
  }
}

TEST(FtpListing, SplitsLinesAndDropsDotEntries) {
  const std::string text =
      "total 8\r\n"
      "drwxr-xr-x 2 u g 4096 Jan 01 00:00 .\r\n"
      "drwxr-xr-x 2 u g 4096 Jan 01 00:00 ..\r\n"
      "-rw-r--r-- 1 u g 3 Jan 01 00:00 .profile\r\n"
      "-rw-r--r-- 1 u g 3 Jan 01 00:00 one\n"
      "drwxr-xr-x 2 u g 4096 Jan 01 00:00 two";
  const auto entries = parse_listing(text);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, ".profile");
  EXPECT_EQ(entries[1].name, "one");
  EXPECT_EQ(entries[2].name, "two");
  EXPECT_TRUE(entries[2].is_folder);
}

// A server in memory: folder path -> entries; counts its listings.
class ScriptedSession : public platform::FtpSession {
 public:
  std::map<std::string, std::vector<platform::FtpEntry>> folders;
  std::string current = "/home/me";
  std::uint32_t current_error = 0;
  std::vector<std::string> listed;

  std::uint32_t connect(const platform::FtpLogin&) override { return 0; }
  std::uint32_t list(std::string_view path, std::vector<platform::FtpEntry>& out) override {
    listed.emplace_back(path);
    auto it = folders.find(std::string(path));
    if (it == folders.end()) return platform::kFtpServerRefused;
    out = it->second;
    return 0;
  }
  std::uint32_t current_folder(std::string& out) override {
    out = current;
    return current_error;
  }
  std::uint32_t get(std::string_view, std::string_view) override { return 0; }
  std::uint32_t put(std::string_view, std::string_view) override { return 0; }
};

TEST(FtpRemoteSearch, WalksFoldersInTheServersLetterCase) {
  ScriptedSession s;
  s.folders["/"] = {{"Docs", true}, {"readme", false}};
  s.folders["/Docs/"] = {{".Hidden", true}, {"Q3 Report.PDF", false}, {"Archive", true}};
  s.folders["/Docs/Archive/"] = {{"Old.txt", false}};
  EXPECT_EQ(find_ignoring_case(s, "/docs/q3 report.pdf"), "/Docs/Q3 Report.PDF");
  EXPECT_EQ(find_ignoring_case(s, "\\DOCS\\archive\\OLD.TXT"), "/Docs/Archive/Old.txt");
  EXPECT_EQ(find_ignoring_case(s, "/docs//archive/old.txt"), "/Docs/Archive/Old.txt");
  // A folder found last keeps its "/".
  EXPECT_EQ(find_ignoring_case(s, "/docs/archive"), "/Docs/Archive/");
  // Entries beginning with "." are never candidates, whatever the case.
  EXPECT_EQ(find_ignoring_case(s, "/docs/.hidden"), std::nullopt);
  EXPECT_EQ(find_ignoring_case(s, "/docs/.Hidden"), std::nullopt);
  EXPECT_EQ(find_ignoring_case(s, "/docs/missing.pdf"), std::nullopt);
  // A component that is a file cannot be walked into.
  EXPECT_EQ(find_ignoring_case(s, "/readme/x"), std::nullopt);
}

TEST(FtpRemoteSearch, RelativePathsStartAtTheCurrentFolder) {
  ScriptedSession s;
  s.folders["/home/me/"] = {{"Inbox", true}};
  s.folders["/home/me/Inbox/"] = {{"Mail.EML", false}};
  EXPECT_EQ(find_ignoring_case(s, "inbox/mail.eml"), "/home/me/Inbox/Mail.EML");
  s.current = "/home/me/";
  EXPECT_EQ(find_ignoring_case(s, "INBOX/MAIL.eml"), "/home/me/Inbox/Mail.EML");
  s.current_error = platform::kFtpServerRefused;
  s.listed.clear();
  EXPECT_EQ(find_ignoring_case(s, "inbox/mail.eml"), std::nullopt);
  EXPECT_TRUE(s.listed.empty());
}

TEST(FtpRemoteSearch, DoubleByteNamesCompareByteForByte) {
  ScriptedSession s;
  // "\x83\x5c" is a katakana whose second byte is the backslash code; "\x83\x61" has
  // a second byte that is a lower-case letter, which must not be upper-cased.
  const std::string so = "\x83\x5c";
  const std::string ti = "\x83\x61";
  s.folders["/"] = {{so + "Dir", true}, {ti + "x", false}};
  s.folders["/" + so + "Dir/"] = {{"File", false}};
  EXPECT_EQ(find_ignoring_case(s, "/" + so + "dir/file"), "/" + so + "Dir/File");
  EXPECT_EQ(find_ignoring_case(s, "/" + ti + "X"), "/" + ti + "x");
  EXPECT_EQ(upper_native(ti + "ab"), ti + "AB");
  EXPECT_EQ(find_ignoring_case(s, "/\x83\x41X"), std::nullopt);
}

// Records what a transfer asks of its session; the remote side always has the file.
struct SessionLog {
  int opened = 0;
  platform::FtpLogin login;
  std::string get_remote, get_local, put_local, put_remote;
};

class RecordingSession : public ScriptedSession {
 public:
  explicit RecordingSession(SessionLog& log) : log_(log) {}
  std::uint32_t connect(const platform::FtpLogin& login) override {
    log_.login = login;
    return 0;
  }
  std::uint32_t list(std::string_view path, std::vector<platform::FtpEntry>& out) override {
    out = {{std::string(path), false}};
    return 0;
  }
  std::uint32_t get(std::string_view remote, std::string_view local) override {
    log_.get_remote = remote;
    log_.get_local = local;
    return 0;
  }
  std::uint32_t put(std::string_view local, std::string_view remote) override {
    log_.put_local = local;
    log_.put_remote = remote;
    return 0;
  }

 private:
  SessionLog& log_;
};

class FtpTransferPlan : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velmora-ftp-unit-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ / "folder");
    std::ofstream(dir_ / "file.txt") << "x";
    std::ofstream(dir_ / "folder" / "taken.txt") << "y";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The drive C: is the root folder unless the environment says otherwise.
  std::string native(const std::string& relative) const {
    std::string path = "C:" + dir_.string() + (relative.empty() ? "" : "/" + relative);
    for (auto& c : path) c = c == '/' ? '\\' : c;
    return path;
  }

  std::int32_t run(TransferRequest request) {
    return transfer(request, [this]() -> std::unique_ptr<platform::FtpSession> {
      ++log.opened;
      return std::make_unique<RecordingSession>(log);
    });
  }

  std::filesystem::path dir_;
  SessionLog log;
};

TEST_F(FtpTransferPlan, LocalChecksComeBeforeAnyNetwork) {
  TransferRequest r;
  r.url = "ftp://h/taken.txt";
  r.local_path = native("folder");
  EXPECT_EQ(run(r), 80);  // the folder already holds a file of the remote name
  r.local_path = native("file.txt");
  EXPECT_EQ(run(r), 80);
  r.url = "http://h/x";
  r.local_path = native("new.txt");
  EXPECT_EQ(run(r), -1);
  r.direction = Direction::kUpload;
  r.url = "ftp://h/x";
  r.local_path = native("folder");
  EXPECT_EQ(run(r), 2);
  EXPECT_EQ(log.opened, 0);
}

TEST_F(FtpTransferPlan, TargetsAndLogin) {
  TransferRequest r;
  r.url = "ftps://bob@h:2121/pub/new.bin";
  r.user = "ignored";
  r.password = "pw";
  r.timeout_ms = 5000;
  r.passive = true;
  r.local_path = native("folder") + "\\";
  EXPECT_EQ(run(r), 0);
  EXPECT_EQ(log.get_remote, "/pub/new.bin");
  EXPECT_EQ(log.get_local, native("folder") + "\\new.bin");
  EXPECT_EQ(log.login.host, "h");
  EXPECT_EQ(log.login.port, 2121);
  EXPECT_EQ(log.login.user, "bob");
  EXPECT_EQ(log.login.password, "pw");
  EXPECT_TRUE(log.login.secure);
  EXPECT_TRUE(log.login.passive);
  EXPECT_EQ(log.login.timeout_ms, 5000u);

  r = TransferRequest{};
  r.direction = Direction::kUpload;
  r.url = "ftp://h/inbox/";
  r.local_path = native("file.txt");
  EXPECT_EQ(run(r), 0);
  EXPECT_EQ(log.put_remote, "/inbox/file.txt");
  EXPECT_EQ(log.login.port, 21);
  EXPECT_FALSE(log.login.secure);
  EXPECT_FALSE(log.login.passive);
  r.url = "ftp://h/inbox/renamed.txt";
  EXPECT_EQ(run(r), 0);
  EXPECT_EQ(log.put_remote, "/inbox/renamed.txt");
  // A URL that cannot be split still reaches the session, which refuses the empty host.
  r.url = "not a url";
  EXPECT_EQ(run(r), 0);
  EXPECT_EQ(log.login.host, "");
  EXPECT_EQ(log.opened, 4);
}

TEST(FtpStatusLines, EveryNarratedStatusHasItsLine) {
  using platform::FtpStatus;
  EXPECT_EQ(status_line(FtpStatus::kResolving), "IPアドレスの取得中.\n");
  EXPECT_EQ(status_line(FtpStatus::kConnected), "サーバへ接続終了.\n");
  EXPECT_EQ(status_line(FtpStatus::kRedirect), "自動リダイレクトによる要求の転送中.\n");
  EXPECT_EQ(status_line(static_cast<FtpStatus>(42)), "");
  for (int s : {10, 11, 20, 21, 30, 31, 40, 41, 50, 51, 60, 70, 100, 110}) {
    const auto line = status_line(static_cast<FtpStatus>(s));
    EXPECT_TRUE(line.ends_with(".\n")) << s;
  }
}

}  // namespace
}  // namespace velmora::ftp
