// VeUtl_UploadFile and VeUtl_DownloadFile through fmhost against a real FTP server
// (tests/ftp/server.py, pyftpdlib) on 127.0.0.1.  The local side is a hermetic drive C:.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fmhost_runner.hpp"

namespace {

namespace stdfs = std::filesystem;

constexpr const char* kPython = "/usr/bin/python3";
const std::string kServerScript = std::string(VELMORA_SOURCE_DIR) + "/tests/ftp/server.py";
const std::string kTlsPem = std::string(VELMORA_TEST_DATA) + "/ftp/localhost.pem";

std::string read_file(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const stdfs::path& p, const std::string& content) {
  stdfs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// Every byte value, line ends of all kinds, in an order that shows shifts and cuts.
std::string binary_bytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  std::mt19937 gen(seed);
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  for (std::size_t i = 0; i + 4 < n; i += 997) s.replace(i, 4, "\r\n\n\r");
  return s;
}

// Compares contents without printing megabytes of bytes when they differ.
::testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  return ::testing::AssertionFailure() << actual.size() << " bytes instead of " << expected.size()
                                       << ", first difference at byte " << i;
}

// A parameter value between single quotes, with backslashes and quotes escaped.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'' || c == '"') out += '\\';
    out += c;
  }
  return out + "'";
}

std::vector<std::string> folder_names(const stdfs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : stdfs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The test server as a child process; stopped when the object goes.
class FtpServer {
 public:
  explicit FtpServer(std::vector<std::string> args) {
    int out[2];
    if (::pipe(out) != 0) return;
    std::vector<std::string> argv_text = {kPython, kServerScript};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      std::vector<char*> argv;
      for (auto& a : argv_text) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(kPython, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    if (line.rfind("PORT ", 0) == 0) port_ = std::stoi(line.substr(5));
  }
  ~FtpServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

class FtpTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velmora-ftp-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    local_ = base_ / "local";
    remote_ = base_ / "remote";
    stdfs::create_directories(local_);
    stdfs::create_directories(remote_);
  }
  void TearDown() override {
    std::error_code ec;
    stdfs::permissions(local_ / "locked", stdfs::perms::owner_all, ec);
    stdfs::remove_all(base_, ec);
  }

  std::unique_ptr<FtpServer> start(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--root",       remote_.string(), "--user",
                                     "alice:secret", "--user",         "reader:pw:elr"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto server = std::make_unique<FtpServer>(args);
    EXPECT_GT(server->port(), 0) << "the test FTP server did not start";
    return server;
  }

  std::string url(int port, const std::string& path, const std::string& login = "alice:secret") {
    return "ftp://" + (login.empty() ? "" : login + "@") + "127.0.0.1:" + std::to_string(port) +
           path;
  }

  // C:\<relative> on the hermetic drive.
  static std::string local_path(const std::string& relative) { return "C:\\" + relative; }

  RunResult call(const std::string& function, const std::string& parameter,
                 std::vector<std::string> flags = {}) {
    std::vector<std::string> args = flags;
    args.push_back(function);
    args.push_back(parameter);
    RunResult r = run_fmhost(args, {{"VELMORA_DRIVES", "C=" + local_.string()}});
    // A failed transfer is an answer, not a failed run; under the sanitizers this also
    // holds every path, the refused ones first, to freeing all it took.
    EXPECT_EQ(r.status, 0) << function << " " << parameter << "\n" << r.err;
    return r;
  }

  // The one result line of a call ("" for success without a result).
  std::string answer(const std::string& function, const std::string& parameter) {
    const RunResult r = call(function, parameter);
    const auto out = lines(r.out);
    return out.empty() ? std::string() : out.front();
  }

  std::string download(const std::string& url_text, const std::string& dest,
                       const std::string& extra = "") {
    return answer("VeUtl_DownloadFile",
                  "URL=" + quoted(url_text) + " DEST=" + quoted(dest) + " " + extra);
  }
  std::string upload(const std::string& url_text, const std::string& src,
                     const std::string& extra = "") {
    return answer("VeUtl_UploadFile",
                  "URL=" + quoted(url_text) + " SRC=" + quoted(src) + " " + extra);
  }

  stdfs::path base_, local_, remote_;
};

std::string error_code(const std::string& line) {
  if (line.rfind("ERROR=", 0) != 0) return "";
  return line.substr(6,
                     line.find(' ') == std::string::npos ? std::string::npos : line.find(' ') - 6);
}

TEST_F(FtpTransfer, DownloadsTextAndBinaryByteForByteInBothModes) {
  const std::string text = "first line\r\nsecond line\nthird\r\n";
  const std::string binary = binary_bytes(3 * 1024 * 1024 + 17, 7);
  write_file(remote_ / "notes.txt", text);
  write_file(remote_ / "data" / "blob.bin", binary);
  write_file(remote_ / "empty.dat", "");
  // A server that lists and sends this file but will not tell its size.
  write_file(remote_ / "nosize-notes.txt", text);
  auto server = start();
  for (const std::string mode : {"PASSIVE", "passive", "ACTIVE", ""}) {
    SCOPED_TRACE("MODE=" + mode);
    stdfs::remove_all(local_);
    stdfs::create_directories(local_);
    const std::string m = mode.empty() ? "" : "MODE=" + mode;
    EXPECT_EQ(download(url(server->port(), "/notes.txt"), local_path("notes.txt"), m), "");
    EXPECT_EQ(download(url(server->port(), "/data/blob.bin"), local_path("b.bin"), m), "");
    EXPECT_EQ(download(url(server->port(), "/empty.dat"), local_path("e.dat"), m), "");
    EXPECT_EQ(download(url(server->port(), "/nosize-notes.txt"), local_path("n.txt"), m), "");
    EXPECT_EQ(read_file(local_ / "notes.txt"), text);
    EXPECT_EQ(read_file(local_ / "n.txt"), text);
    EXPECT_TRUE(same_bytes(read_file(local_ / "b.bin"), binary));
    EXPECT_TRUE(stdfs::exists(local_ / "e.dat"));
    EXPECT_EQ(stdfs::file_size(local_ / "e.dat"), 0u);
  }
}

TEST_F(FtpTransfer, UploadsTextAndBinaryByteForByteInBothModes) {
  const std::string text = "a\r\nb\nc";
  const std::string binary = binary_bytes(2 * 1024 * 1024 + 5, 11);
  write_file(local_ / "up.txt", text);
  write_file(local_ / "up.bin", binary);
  auto server = start();
  for (const std::string mode : {"PASSIVE", "active"}) {
    SCOPED_TRACE("MODE=" + mode);
    const std::string m = "MODE=" + mode;
    EXPECT_EQ(upload(url(server->port(), "/t-" + mode + ".txt"), local_path("up.txt"), m), "");
    EXPECT_EQ(upload(url(server->port(), "/b-" + mode + ".bin"), local_path("up.bin"), m), "");
    EXPECT_EQ(read_file(remote_ / ("t-" + mode + ".txt")), text);
    EXPECT_TRUE(same_bytes(read_file(remote_ / ("b-" + mode + ".bin")), binary));
  }
  // An existing remote file is replaced.
  write_file(local_ / "up.txt", "replaced");
  EXPECT_EQ(upload(url(server->port(), "/t-PASSIVE.txt"), local_path("up.txt"), "MODE=PASSIVE"),
            "");
  EXPECT_EQ(read_file(remote_ / "t-PASSIVE.txt"), "replaced");
  EXPECT_EQ(read_file(local_ / "up.txt"), "replaced");
}

TEST_F(FtpTransfer, FolderTargetsOnBothSides) {
  write_file(local_ / "report.csv", "1,2,3\n");
  stdfs::create_directories(remote_ / "inbox");
  write_file(remote_ / "outbox" / "photo.jpg", "JPEGDATA");
  stdfs::create_directories(local_ / "downloads");
  auto server = start();
  const int port = server->port();
  // A URL ending in "/" names the remote folder: the file keeps its own name.
  EXPECT_EQ(upload(url(port, "/inbox/"), local_path("report.csv")), "");
  EXPECT_EQ(read_file(remote_ / "inbox" / "report.csv"), "1,2,3\n");
  // Without the "/" the URL path is the remote file's name.
  EXPECT_EQ(upload(url(port, "/inbox/renamed.csv"), local_path("report.csv")), "");
  EXPECT_EQ(read_file(remote_ / "inbox" / "renamed.csv"), "1,2,3\n");
  // A download into a folder (with or without a final backslash) uses the remote name.
  EXPECT_EQ(download(url(port, "/outbox/photo.jpg"), local_path("downloads")), "");
  EXPECT_EQ(read_file(local_ / "downloads" / "photo.jpg"), "JPEGDATA");
  stdfs::remove(local_ / "downloads" / "photo.jpg");
  EXPECT_EQ(download(url(port, "/outbox/photo.jpg"), local_path("downloads\\")), "");
  EXPECT_EQ(read_file(local_ / "downloads" / "photo.jpg"), "JPEGDATA");
}

TEST_F(FtpTransfer, NeverOverwritesALocalFile) {
  write_file(remote_ / "a.txt", "remote content");
  write_file(local_ / "a.txt", "local content");
  write_file(local_ / "dir" / "a.txt", "inside");
  auto server = start();
  // The target file exists, named directly or found inside a target folder.
  EXPECT_EQ(error_code(download(url(server->port(), "/a.txt"), local_path("a.txt"))), "-80");
  EXPECT_EQ(error_code(download(url(server->port(), "/a.txt"), local_path("dir"))), "-80");
  EXPECT_EQ(read_file(local_ / "a.txt"), "local content");
  EXPECT_EQ(read_file(local_ / "dir" / "a.txt"), "inside");
  EXPECT_EQ(folder_names(local_ / "dir"), std::vector<std::string>{"a.txt"});
}

TEST_F(FtpTransfer, CredentialsFromUrlWinOverUserAndPassword) {
  write_file(remote_ / "a.txt", "x");
  auto server = start();
  const int port = server->port();
  EXPECT_EQ(error_code(download(url(port, "/a.txt", "alice:wrong"), local_path("1"))), "-12014");
  EXPECT_EQ(
      download(url(port, "/a.txt", "alice:secret"), local_path("2"), "USER=alice PASSWORD=wrong"),
      "");
  EXPECT_EQ(error_code(download(url(port, "/a.txt", "alice:wrong"), local_path("3"),
                                "USER=alice PASSWORD=secret")),
            "-12014");
  EXPECT_EQ(download(url(port, "/a.txt", ""), local_path("4"), "USER=alice PASSWORD=secret"), "");
  // A user in the URL, the password from PASSWORD.
  EXPECT_EQ(download(url(port, "/a.txt", "alice"), local_path("5"), "PASSWORD=secret"), "");
  EXPECT_EQ(folder_names(local_), (std::vector<std::string>{"2", "4", "5"}));
}

TEST_F(FtpTransfer, FindsRemoteFilesIgnoringLetterCase) {
  write_file(remote_ / "Projects" / "Q3" / "Summary.TXT", "summary");
  write_file(remote_ / "Projects" / ".Secret.txt", "hidden");
  auto server = start();
  const int port = server->port();
  EXPECT_EQ(download(url(port, "/projects/q3/summary.txt"), local_path("s.txt")), "");
  EXPECT_EQ(read_file(local_ / "s.txt"), "summary");
  // Into a folder: the local name is the one asked for.
  stdfs::create_directories(local_ / "in");
  EXPECT_EQ(download(url(port, "/PROJECTS/Q3/SUMMARY.TXT"), local_path("in")), "");
  EXPECT_EQ(read_file(local_ / "in" / "SUMMARY.TXT"), "summary");
  // Names beginning with "." only in their exact case.
  EXPECT_EQ(download(url(port, "/Projects/.Secret.txt"), local_path("h1")), "");
  EXPECT_EQ(read_file(local_ / "h1"), "hidden");
  EXPECT_EQ(error_code(download(url(port, "/Projects/.secret.txt"), local_path("h2"))), "-2");
  EXPECT_FALSE(stdfs::exists(local_ / "h2"));
}

TEST_F(FtpTransfer, MissingRemoteFileIsNotFound) {
  write_file(remote_ / "dir" / "a.txt", "x");
  auto server = start();
  const int port = server->port();
  EXPECT_EQ(error_code(download(url(port, "/dir/nothing.txt"), local_path("n"))), "-2");
  EXPECT_EQ(error_code(download(url(port, "/nodir/a.txt"), local_path("n"))), "-2");
  EXPECT_TRUE(folder_names(local_).empty());
}

TEST_F(FtpTransfer, DroppedDataConnectionLeavesNoFile) {
  write_file(remote_ / "drop-video.bin", binary_bytes(4 * 1024 * 1024, 3));
  auto server = start();
  // Passive: the data connection stands before the transfer starts, so the drop comes
  // mid-transfer.
  const std::string passive = error_code(
      download(url(server->port(), "/drop-video.bin"), local_path("video.bin"), "MODE=PASSIVE"));
  EXPECT_EQ(passive, "-12030");
  EXPECT_TRUE(folder_names(local_).empty()) << "a partial or temporary file was left";
  // Active: the server connects back and may drop before the client has accepted, so the
  // call may also end as a failed connection; either way nothing is left behind.
  const std::string active =
      error_code(download(url(server->port(), "/drop-video.bin"), local_path("video.bin")));
  EXPECT_TRUE(active == "-12030" || active == "-12029") << active;
  EXPECT_TRUE(folder_names(local_).empty()) << "a partial or temporary file was left";
}

TEST_F(FtpTransfer, StalledDataConnectionTimesOutAndLeavesNoFile) {
  write_file(remote_ / "stall-video.bin", binary_bytes(4 * 1024 * 1024, 5));
  stdfs::create_directories(local_ / "in");
  auto server = start();
  EXPECT_EQ(error_code(download(url(server->port(), "/stall-video.bin"), local_path("in"),
                                "TIMEOUT=1 MODE=PASSIVE")),
            "-12002");
  EXPECT_TRUE(folder_names(local_ / "in").empty());
}

TEST_F(FtpTransfer, SilentServerTimesOut) {
  FtpServer silent({"--silent"});
  ASSERT_GT(silent.port(), 0);
  EXPECT_EQ(error_code(download(url(silent.port(), "/a.txt"), local_path("a"), "TIMEOUT=1")),
            "-12002");
  write_file(local_ / "up.txt", "x");
  EXPECT_EQ(error_code(upload(url(silent.port(), "/a.txt"), local_path("up.txt"), "TIMEOUT=1")),
            "-12002");
}

TEST_F(FtpTransfer, RefusedConnectionAndUnknownHost) {
  // A port that was free a moment ago: nothing listens there.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  const int port = ntohs(addr.sin_port);
  EXPECT_EQ(error_code(download(url(port, "/a.txt"), local_path("a"))), "-12029");
  // ".invalid" never resolves (RFC 2606), and asking costs no traffic beyond the resolver.
  EXPECT_EQ(error_code(download("ftp://host.invalid/a.txt", local_path("a"))), "-12007");
  EXPECT_TRUE(folder_names(local_).empty());
}

TEST_F(FtpTransfer, FailedUploadLeavesTheLocalFileAlone) {
  const std::string content = binary_bytes(100000, 9);
  write_file(local_ / "keep.bin", content);
  auto server = start();
  // "reader" may list and read but not store.
  EXPECT_EQ(
      error_code(upload(url(server->port(), "/keep.bin", "reader:pw"), local_path("keep.bin"))),
      "-12003");
  EXPECT_TRUE(same_bytes(read_file(local_ / "keep.bin"), content));
  EXPECT_FALSE(stdfs::exists(remote_ / "keep.bin"));
  // A remote folder that does not exist.
  EXPECT_EQ(error_code(upload(url(server->port(), "/no/such/"), local_path("keep.bin"))), "-12003");
  EXPECT_TRUE(same_bytes(read_file(local_ / "keep.bin"), content));
}

TEST_F(FtpTransfer, ParameterAndLocalErrors) {
  write_file(local_ / "f.txt", "x");
  stdfs::create_directories(local_ / "folder");
  const std::string u = "ftp://127.0.0.1:9/a.txt";
  EXPECT_EQ(error_code(answer("VeUtl_DownloadFile", "DEST=" + quoted(local_path("x")))), "-50");
  EXPECT_EQ(error_code(answer("VeUtl_DownloadFile", "URL=" + quoted(u))), "-50");
  EXPECT_EQ(error_code(answer("VeUtl_UploadFile", "URL=" + quoted(u))), "-50");
  EXPECT_EQ(error_code(download(u, "ftp://elsewhere/x")), "-50");
  EXPECT_EQ(error_code(upload(u, "http://elsewhere/x")), "-50");
  EXPECT_EQ(error_code(upload(u, local_path("missing.txt"))), "-43");
  EXPECT_EQ(error_code(upload(u, local_path("folder"))), "-2");
  EXPECT_EQ(error_code(download("http://127.0.0.1:9/a.txt", local_path("x"))), "1");
  EXPECT_EQ(error_code(upload("https://127.0.0.1:9/a.txt", local_path("f.txt"))), "1");
}

// A local target that cannot be written is refused before anything is fetched, and
// nothing is made in its place: a missing folder on the way, a file where a folder
// should be, a folder named with a final "\\" that is not there (never a file of that
// name), a path too long.
TEST_F(FtpTransfer, LocalTargetsThatCannotBeWritten) {
  write_file(remote_ / "a.txt", "remote");
  write_file(local_ / "file.txt", "x");
  auto server = start();
  const std::string u = url(server->port(), "/a.txt");
  EXPECT_EQ(error_code(download(u, local_path("nofolder\\a.txt"))), "-120");
  EXPECT_EQ(error_code(download(u, local_path("file.txt\\a.txt"))), "-120");
  EXPECT_EQ(error_code(download(u, local_path("nofolder\\"))), "-3");
  EXPECT_EQ(error_code(download(u, local_path(std::string(300, 'n')))), "-50");
  EXPECT_EQ(folder_names(local_), std::vector<std::string>{"file.txt"});
  // The same folder, once it exists, takes the file under its remote name.
  stdfs::create_directories(local_ / "nofolder");
  EXPECT_EQ(download(u, local_path("nofolder\\")), "");
  EXPECT_EQ(read_file(local_ / "nofolder" / "a.txt"), "remote");
}

// Only a regular file is sent: a FIFO without a writer would hold the call for ever, a
// device would send without end.  Each is refused with access denied before anything
// reaches the server.
TEST_F(FtpTransfer, UploadRefusesFifoSocketAndDeviceAtOnce) {
  ASSERT_EQ(::mkfifo((local_ / "pipe.dat").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (local_ / "sock.dat").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::vector<std::string> names = {"pipe.dat", "sock.dat"};
  if (::mknod((local_ / "zero.dat").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0) {
    names.push_back("zero.dat");
  }
  auto server = start();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_code(upload(url(server->port(), "/" + name), local_path(name))), "-5");
    EXPECT_EQ(error_code(upload(url(server->port(), "/in/"), local_path(name))), "-5");
  }
  ::close(sock);
  EXPECT_TRUE(folder_names(remote_).empty());
}

TEST_F(FtpTransfer, DebugOutputNarratesWithoutThePassword) {
  write_file(remote_ / "a.txt", "x");
  auto server = start();
  const RunResult r =
      call("VeUtl_DownloadFile",
           "URL=" + quoted(url(server->port(), "/a.txt")) + " DEST=" + quoted(local_path("a")),
           {"--debug"});
  EXPECT_EQ(read_file(local_ / "a"), "x");
  EXPECT_EQ(r.err.find("secret"), std::string::npos);
  // The lines are native text (code page 932) or, once converted for the terminal, UTF-8.
  const std::string connecting_utf8 = "サーバへ接続中.\n";
  const std::string connecting_cp932 =
      "\x83\x54\x81\x5B\x83\x6F\x82\xD6\x90\xDA\x91\xB1\x92\x86.\n";
  EXPECT_TRUE(r.err.find(connecting_utf8) != std::string::npos ||
              r.err.find(connecting_cp932) != std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("\tDownload"), std::string::npos);
}

TEST_F(FtpTransfer, ExplicitTlsWithFtpsUrls) {
  write_file(remote_ / "secure.txt", "over tls");
  write_file(local_ / "up.txt", "tls upload");
  auto server = start({"--tls", kTlsPem});
  const int port = server->port();
  const auto secure = [&](const std::string& function, const std::string& parameter) {
    const RunResult r =
        run_fmhost({function, parameter},
                   {{"VELMORA_DRIVES", "C=" + local_.string()}, {"SSL_CERT_FILE", kTlsPem}});
    const auto out = lines(r.out);
    return out.empty() ? std::string() : out.front();
  };
  const std::string base = "ftps://alice:secret@127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(secure("VeUtl_DownloadFile", "URL=" + quoted(base + "/secure.txt") + " DEST=" +
                                             quoted(local_path("s.txt")) + " MODE=PASSIVE"),
            "");
  EXPECT_EQ(read_file(local_ / "s.txt"), "over tls");
  EXPECT_EQ(secure("VeUtl_UploadFile", "URL=" + quoted(base + "/") + " SRC=" +
                                           quoted(local_path("up.txt")) + " MODE=PASSIVE"),
            "");
  EXPECT_EQ(read_file(remote_ / "up.txt"), "tls upload");
  // Without the certificate's issuer among the trusted ones, the server is refused.
  const RunResult untrusted = run_fmhost(
      {"VeUtl_DownloadFile", "URL=" + quoted(base + "/secure.txt") +
                                 " DEST=" + quoted(local_path("t.txt")) + " MODE=PASSIVE"},
      {{"VELMORA_DRIVES", "C=" + local_.string()}});
  EXPECT_EQ(error_code(lines(untrusted.out).empty() ? "" : lines(untrusted.out).front()), "-12045");
  EXPECT_FALSE(stdfs::exists(local_ / "t.txt"));
}

}  // namespace
