// No password reaches a stream, a message or an exception, wherever it was set and whatever goes wrong.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gmock/gmock.h>

#include "RunHistory/RunHistory.h"
#include "framework/exception.h"
#include "tests/support/Output.h"
#include "tests/support/Server.h"
#include "tests/tools/Command.h"

namespace brio::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// The role brio_password's own, and one that is wrong; each with characters that tempt to be misread.
constexpr const char* kRight = "sandbox-secret";
constexpr const char* kWrong = "wr0ng-secret";

/// Everything that a whole load writes, logs and throws, with every message enabled.
std::string EverythingSaid(bool& loaded) {
  std::string said;
  CapturedOutput output;
  const CapturedMessages messages("debug");
  dbi::RunHistory run(11000, "Alder");
  run.SetTimeQueries(true);
  run.SetTimeParsing(true);
  loaded = false;
  try {
    loaded = run.LoadAllDetInfo();
    run.LoadPOT();
    run.GetDQSubrunInfo();
    run.Dump();
  } catch (const cet::exception& error) { said += error.what(); }
  said += output.StandardOutput() + output.StandardError();
  for (const auto& message : messages.All()) {
    said += message.category + message.text + "\n";
  }
  return said;
}

std::string CommandSaid(int& status) {
  const auto result = RunHistoryCommand({"dump", "--detector", "Alder", "--run", "11000", "--verbose"});
  status = result.status;
  return result.output + result.error;
}

void CheckNothingSaid(const std::string& secret, bool works) {
  bool loaded = false;
  const std::string said = EverythingSaid(loaded);
  EXPECT_EQ(loaded, works) << said;
  EXPECT_FALSE(said.empty());
  EXPECT_THAT(said, Not(HasSubstr(secret)));
  int status = -1;
  const std::string commandSaid = CommandSaid(status);
  EXPECT_EQ(status, works ? 0 : 1) << commandSaid;
  EXPECT_THAT(commandSaid, Not(HasSubstr(secret)));
}

std::string WithoutPassword() { return server::Template("small", "brio_password"); }
std::string EncodedFolder() {
  std::string encoded;
  for (const char character : server::SocketFolder()) {
    encoded += character == '/' ? std::string("%2F") : std::string(1, character);
  }
  return encoded;
}

TEST(Secrets, InTheConnectionString) {
  for (const std::string secret : {kRight, kWrong}) {
    const EnvironmentVariable database("BRIO_DATABASE", WithoutPassword() + " password=" + secret);
    CheckNothingSaid(secret, secret == kRight);
  }
}

TEST(Secrets, InAURI) {
  for (const std::string secret : {kRight, kWrong}) {
    const EnvironmentVariable database("BRIO_DATABASE", "postgresql://brio_password:" + secret + "@" +
                                                            EncodedFolder() + "/small_{detector}");
    CheckNothingSaid(secret, secret == kRight);
  }
}

TEST(Secrets, InTheEnvironment) {
  const EnvironmentVariable database("BRIO_DATABASE", WithoutPassword());
  for (const std::string secret : {kRight, kWrong}) {
    const EnvironmentVariable password("PGPASSWORD", secret);
    CheckNothingSaid(secret, secret == kRight);
  }
}

TEST(Secrets, InServiceAndPasswordFiles) {
  const std::string file = testing::TempDir() + "brio-secrets-" + std::to_string(getpid());
  for (const std::string secret : {kRight, kWrong}) {
    {
      std::ofstream(file) << "[brio-alder]\nhost=" << server::SocketFolder()
                          << "\ndbname=small_alder\nuser=brio_password\npassword=" << secret << "\n";
      const EnvironmentVariable database("BRIO_DATABASE", nullptr);
      const EnvironmentVariable service("PGSERVICEFILE", file);
      CheckNothingSaid(secret, secret == kRight);
    }
    std::ofstream(file) << "*:*:*:*:" << secret << "\n";
    chmod(file.c_str(), 0600);
    const EnvironmentVariable database("BRIO_DATABASE", WithoutPassword() + " passfile=" + file);
    CheckNothingSaid(secret, secret == kRight);
  }
  std::remove(file.c_str());
}

TEST(Secrets, InAServiceFileThatCannotBeRead) {
  const std::string file = testing::TempDir() + "brio-secrets-" + std::to_string(getpid());
  for (const std::string line : {"password wr0ng-secret", "passwort=wr0ng-secret", "wr0ng-secret"}) {
    std::ofstream(file) << "[brio-alder]\nhost=" << server::SocketFolder() << "\n" << line << "\n";
    const EnvironmentVariable database("BRIO_DATABASE", nullptr);
    const EnvironmentVariable service("PGSERVICEFILE", file);
    CheckNothingSaid(kWrong, false);
  }
  std::remove(file.c_str());
}

constexpr const char* kMiswritten[] = {
    "host=/nowhere password='s3cret",
    "host=/nowhere password=word s3cret",
    "host=/nowhere pasword=s3cret",
    "host=/nowhere port=5432password=s3cret",
    "host=/nowhere dbname=small password = s3cret\\",
    "password s3cret = x",
    "postgresql://user:s3cret/word@localhost/small",
    "postgresql://user:p/s3cret@localhost/small",
    "postgresql://user:p@s3cret@localhost/small",
    "postgresql://user:50%s3cret@localhost/small",
    "postgresql://user:s3cret@localhost:port/small",
    "postgres://user:s3cret@[localhost/small",
    "postgresql://user:s3cret@localhost/small?sslmode=s",
    "postgresql://u:p?s3cret/x@localhost/y",
    "user:s3cret@localhost/small",
    "user:s3cret@localhost",
    ":s3cret@localhost",
    "//user:s3cret@localhost/small",
    "postgresql:user:s3cret@localhost/small",
    "host=user:s3cret@localhost dbname=small",
    "host=localhost,user:s3cret@localhost dbname=small",
    "hostaddr=user:s3cret@127.0.0.1 dbname=small",
    "host=/nowhere dbname=user:s3cret@localhost/small",
    "host=/nowhere dbname=postgresql://user:s3cret@localhost/small",
    "host=/nowhere user=user:s3cret@localhost",
    "service=user:s3cret@localhost",
    "postgresql:///user:s3cret@localhost",
};

TEST(Secrets, InMiswrittenConnectionStrings) {
  for (const char* string : kMiswritten) {
    SCOPED_TRACE(string);
    const EnvironmentVariable database("BRIO_DATABASE", string);
    CheckNothingSaid("s3cret", false);
  }
}

TEST(Secrets, InTheWrongPlaceOfAServiceFile) {
  const std::string file = testing::TempDir() + "brio-secrets-" + std::to_string(getpid());
  const EnvironmentVariable database("BRIO_DATABASE", nullptr);
  const EnvironmentVariable service("PGSERVICEFILE", file);
  for (const std::string line :
       {"host=user:s3cret@localhost", "host=/nowhere password=s3cret", "host=/nowhere\nport=s3cret",
        "host=/nowhere\ndbname=user:s3cret@localhost/small", "host=/nowhere\nuser=user:s3cret@localhost"}) {
    SCOPED_TRACE(line);
    std::ofstream(file) << "[brio-alder]\n" << line << "\n";
    CheckNothingSaid("s3cret", false);
  }
  std::remove(file.c_str());
}

TEST(Secrets, InTheWrongVariable) {
  for (const char* variable : {"PGHOST", "PGHOSTADDR", "PGPORT", "PGDATABASE", "PGUSER"}) {
    SCOPED_TRACE(variable);
    const EnvironmentVariable database("BRIO_DATABASE", "application_name=x");
    const EnvironmentVariable nowhere("PGHOST", "/nowhere");
    const EnvironmentVariable wrong(variable, "user:s3cret@localhost/small");
    CheckNothingSaid("s3cret", false);
  }
}

}  // namespace
}  // namespace brio::test
