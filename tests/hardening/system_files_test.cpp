// The real file system, where a file can be read while it is written: the
// work file named as the document, or included into itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/platform.h"
#include "driver/run_control.h"

namespace vantorell::hardening {
namespace {

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// Runs in a scratch folder, with files bounded to 256 MB so that a run that
// copies its own output again and again ends in a failed write instead of
// filling the disk.
class SystemFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    char pattern[] = "/tmp/vantorell-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
    std::filesystem::current_path(scratch_);
    rlimit bound{256 << 20, 256 << 20};
    setrlimit(RLIMIT_FSIZE, &bound);
    std::signal(SIGXFSZ, SIG_IGN);
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(scratch_);
  }

  // The whole program with its console sent to /dev/null.
  int run(const std::vector<std::string>& arguments) {
    int savedOut = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    int status;
    {
      auto os = makeSystemPlatform();
      status = runProgram(*os, arguments);
    }
    dup2(savedOut, 1);
    close(savedOut);
    return status;
  }

  std::filesystem::path home_;
  std::filesystem::path scratch_;
};

TEST_F(SystemFiles, AFileIsReadAsItWasWhenOpened) {
  writeFile("f.txt", "before\n");
  auto os = makeSystemPlatform();
  auto source = os->openFileForReading("f.txt");
  ASSERT_NE(source, nullptr);
  auto sink = os->openFileForWriting("f.txt", true);
  ASSERT_TRUE(sink->write("after\n", 6));
  ASSERT_TRUE(sink->finish());
  std::string read;
  char buffer[64];
  while (size_t n = source->read(buffer, sizeof buffer)) read.append(buffer, n);
  EXPECT_EQ(read, "before\n");
  EXPECT_EQ(readFile("f.txt"), "before\nafter\n");
}

// Larger than the copy of the work file kept in memory and than a write
// buffer, so that the passes read the work file while the document grows.
TEST_F(SystemFiles, TheDocumentNamedAsTheWorkFile) {
  std::string text, document;
  for (int i = 0; i < 150000; ++i) {
    std::string number = std::to_string(i);
    text.append("line ").append(number).append(" [[ 1 ]]\n");
    document.append("line ").append(number).append(" 1      \n");
  }
  writeFile("in.txt", text);
  EXPECT_EQ(run({"in.txt", "TEMP.FIL"}), 0);
  std::string written = readFile("TEMP.FIL");
  ASSERT_EQ(written.size(), text.size() + document.size());  // no diff of megabytes
  EXPECT_TRUE(written == text + document);
}

TEST_F(SystemFiles, AnIncludeOfTheWorkFile) {
  std::string plain;
  for (int i = 0; i < 20000; ++i)
    plain.append("plain line ").append(std::to_string(i)).append("\n");
  writeFile("in.txt", plain + "#include TEMP.FIL\nend\n");
  EXPECT_EQ(run({"in.txt", "out.txt"}), 0);
  // The include reads what pass 1 had written when it opened the file.
  std::string out = readFile("out.txt");
  ASSERT_LE(out.size(), 2 * plain.size() + 4);
  EXPECT_TRUE(out.starts_with(plain));
  EXPECT_TRUE(out.ends_with("end\n"));
}

}  // namespace
}  // namespace vantorell::hardening
