#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/Connect.h"
#include "database/ConnectionStatistics.h"
#include "database/Table.h"
#include "tests/database/Fixtures.h"
#include "tests/database/SilentHost.h"
#include "tests/support/Output.h"
#include "tests/support/Server.h"

namespace brio::dbi {
namespace {

using test::CapturedMessages;
using test::EnvironmentVariable;
using test::SilentHost;
using test::TemporaryFolder;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

/// What came of trying to connect.
struct Failure {
  bool connected = false;
  long attempts = 0;
  double seconds = 0;
  std::vector<std::string> errors;
};

Failure TryToConnect(int retries) {
  Table table;
  table.SetDetector("Birch");
  const CapturedMessages messages;
  const long before = ConnectionStatistics::Now().connectionAttempts;
  const auto start = std::chrono::steady_clock::now();
  Failure failure;
  failure.connected = table.GetConnection(retries);
  failure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  failure.attempts = ConnectionStatistics::Now().connectionAttempts - before;
  failure.errors = messages.Texts(Severity::Error, "BrioDatabase");
  return failure;
}

class UnreadableConnectionString : public testing::TestWithParam<const char*> {};

TEST_P(UnreadableConnectionString, IsReportedWithoutAnyOfIt) {
  const EnvironmentVariable database("BRIO_DATABASE", GetParam());
  const Failure failure = TryToConnect(3);
  EXPECT_FALSE(failure.connected);
  EXPECT_EQ(failure.attempts, 0);
  EXPECT_THAT(
      failure.errors,
      ElementsAre("the connection string in BRIO_DATABASE cannot be read: it must be a libpq connection "
                  "string (keyword=value pairs with known keywords, or a postgresql:// URI)"));
}

INSTANTIATE_TEST_SUITE_P(
    Connect, UnreadableConnectionString,
    testing::Values("host=/nowhere password=hunter2 hunter3", "host=/nowhere password='hunter2",
                    "host=/nowhere passwort=hunter2", "hunter2=", "host=/nowhere password = a b",
                    "postgresql://me:hunter2%zz@localhost/x", "postgresql://me:hunter2@[::1/x",
                    "postgresql://me:hunt@er2@localhost/x", "postgres://me:hunt/er2@localhost/x",
                    "postgresql://localhost/x?passwort=hunter2", "mysql://me:hunter2@localhost/x",
                    "host=/nowhere port=hunter2"));

TEST(Connect, AnUnknownServiceIsFinal) {
  const TemporaryFolder folder;
  const EnvironmentVariable file("PGSERVICEFILE", folder.Write("services", "[other]\nhost=/nowhere\n"));
  const EnvironmentVariable database("BRIO_DATABASE", "service=nowhere-{detector}");
  const Failure failure = TryToConnect(3);
  EXPECT_FALSE(failure.connected);
  EXPECT_EQ(failure.attempts, 1);
  EXPECT_THAT(failure.errors, ElementsAre("definition of service \"nowhere-birch\" not found"));
}

TEST(Connect, WithoutAnySettingTheMessageTellsWhatToSet) {
  const TemporaryFolder folder;
  const EnvironmentVariable file("PGSERVICEFILE", folder.Write("services", ""));
  const std::string wanted =
      "definition of service \"brio-birch\" not found; BRIO_DATABASE is not set: set it to a connection "
      "string, or "
      "define that service in your PostgreSQL service file";
  const EnvironmentVariable unset("BRIO_DATABASE", nullptr);
  EXPECT_THAT(TryToConnect(0).errors, ElementsAre(wanted));
  const EnvironmentVariable empty("BRIO_DATABASE", "");
  EXPECT_THAT(TryToConnect(0).errors, ElementsAre(wanted));
}

TEST(Connect, ADefinedServiceWhoseServerIsAwayIsNotCalledMissing) {
  const TemporaryFolder folder;
  const EnvironmentVariable file("PGSERVICEFILE",
                                 folder.Write("services", "[brio-birch]\nhost=" + folder.Path() + "\n"));
  const EnvironmentVariable unset("BRIO_DATABASE", nullptr);
  EXPECT_THAT(TryToConnect(0).errors,
              ElementsAre(AllOf(HasSubstr(folder.Path()), Not(HasSubstr("BRIO_DATABASE")))));
}

TEST(Connect, AServerThatDoesNotRunIsTriedAgainWithPauses) {
  const TemporaryFolder folder;
  const EnvironmentVariable database("BRIO_DATABASE", "host=" + folder.Path() + " password=hunter2");
  const Failure failure = TryToConnect(2);
  EXPECT_FALSE(failure.connected);
  EXPECT_EQ(failure.attempts, 3);
  EXPECT_GE(failure.seconds, 0.3);  // halves of 0.2 s and 0.4 s
  EXPECT_LT(failure.seconds, 10.0);
  EXPECT_THAT(failure.errors,
              ElementsAre(AllOf(HasSubstr(folder.Path()), HasSubstr("No such file or directory"),
                                Not(HasSubstr("hunter2")))));
}

TEST(Connect, IsTriedOnceWithoutRetriesAndWithANegativeNumberOfThem) {
  const TemporaryFolder folder;
  const EnvironmentVariable database("BRIO_DATABASE", "host=" + folder.Path());
  EXPECT_EQ(TryToConnect(0).attempts, 1);
  EXPECT_EQ(TryToConnect(-5).attempts, 1);
}

TEST(Connect, EachFurtherAttemptIsAnnouncedAtInfo) {
  const TemporaryFolder folder;
  const EnvironmentVariable database("BRIO_DATABASE", "host=" + folder.Path());
  Table table;
  table.SetDetector("Birch");
  const CapturedMessages messages("info");
  EXPECT_FALSE(table.GetConnection(1));
  EXPECT_THAT(messages.Texts(Severity::Info, "BrioDatabase"),
              ElementsAre(HasSubstr("trying again to connect, after: connection to server on socket")));
}

TEST(Connect, ADetectorWithoutNameIsNotConnectedFor) {
  const EnvironmentVariable database("BRIO_DATABASE", "host=/nowhere");
  Table table;
  const CapturedMessages messages;
  const long before = ConnectionStatistics::Now().connectionAttempts;
  EXPECT_FALSE(table.GetConnection(3));
  EXPECT_EQ(ConnectionStatistics::Now().connectionAttempts, before);
  EXPECT_EQ(messages.All().size(), 1U);
}

TEST(Connect, AHostThatNeverAnswersIsGivenUpAfterTheTimeOut) {
  const SilentHost host;
  const EnvironmentVariable database("BRIO_DATABASE", "host=" + host.Folder() + " connect_timeout=2");
  const Failure failure = TryToConnect(0);
  EXPECT_FALSE(failure.connected);
  EXPECT_EQ(failure.attempts, 1);
  EXPECT_GE(failure.seconds, 1.9);
  EXPECT_LT(failure.seconds, 9.0);
  EXPECT_THAT(failure.errors,
              ElementsAre("connection to server at \"" + host.Folder() + ":5432\" failed: timeout expired"));
}

TEST(Connect, ATimeOutCanPass) {
  const SilentHost host;
  const EnvironmentVariable database("BRIO_DATABASE", "host=" + host.Folder() + " connect_timeout=2");
  EXPECT_EQ(TryToConnect(1).attempts, 2);
}

TEST(Connect, TheServicesTimeOutIsHonoured) {
  const SilentHost host;
  const EnvironmentVariable file(
      "PGSERVICEFILE",
      host.FolderObject().Write("services", "[brio-birch]\nhost=" + host.Folder() + "\nconnect_timeout=2\n"));
  const EnvironmentVariable unset("BRIO_DATABASE", nullptr);
  const Failure failure = TryToConnect(0);
  EXPECT_GE(failure.seconds, 1.9);
  EXPECT_LT(failure.seconds, 9.0);
}

TEST(Connect, WithoutATimeOutOfItsOwnAHostIsGivenTenSeconds) {
  const SilentHost host;
  const EnvironmentVariable database("BRIO_DATABASE", "host=" + host.Folder());
  const Failure failure = TryToConnect(0);
  EXPECT_GE(failure.seconds, 9.9);
  EXPECT_LT(failure.seconds, 60.0);
}

/// Connects with a deadline some time from now.
Failure ConnectWithin(std::chrono::milliseconds time, const std::string& connectionString, int retries) {
  const CapturedMessages messages;
  const long before = ConnectionStatistics::Now().connectionAttempts;
  const auto start = std::chrono::steady_clock::now();
  Failure failure;
  failure.connected = Connect(connectionString, retries, start + time) != nullptr;
  failure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  failure.attempts = ConnectionStatistics::Now().connectionAttempts - before;
  failure.errors = messages.Texts(Severity::Error, "BrioDatabase");
  return failure;
}

TEST(Connect, PastTheDeadlineNothingIsBegun) {
  const TemporaryFolder folder;
  const Failure failure = ConnectWithin(std::chrono::milliseconds(0), "host=" + folder.Path(), 3);
  EXPECT_EQ(failure.attempts, 0);
  EXPECT_THAT(failure.errors, ElementsAre("no time is left to connect"));
}

TEST(Connect, TheDeadlineEndsAnAttempt) {
  const SilentHost host;
  for (const std::string timeout : {"0", "600"}) {
    const Failure failure = ConnectWithin(std::chrono::milliseconds(1500),
                                          "host=" + host.Folder() + " connect_timeout=" + timeout, 3);
    EXPECT_EQ(failure.attempts, 1);
    EXPECT_GE(failure.seconds, 1.4);
    EXPECT_LT(failure.seconds, 60.0);
    EXPECT_THAT(failure.errors, ElementsAre("connection to server at \"" + host.Folder() +
                                            ":5432\" failed: timeout expired"));
  }
}

TEST(Connect, TheDeadlineEndsTheWayAlongTheHosts) {
  const SilentHost one;
  const SilentHost other;
  const Failure failure =
      ConnectWithin(std::chrono::milliseconds(1500),
                    "host=" + one.Folder() + "," + other.Folder() + " connect_timeout=600", 0);
  EXPECT_LT(failure.seconds, 60.0);
  EXPECT_THAT(failure.errors, ElementsAre("connection to server at \"" + one.Folder() +
                                          ":5432\" failed: timeout expired\nno time is left to connect"));
}

TEST(Connect, NoPauseBeginsThatWouldLastPastTheDeadline) {
  const TemporaryFolder folder;
  const Failure failure = ConnectWithin(std::chrono::milliseconds(1500), "host=" + folder.Path(), 1'000'000);
  EXPECT_GE(failure.attempts, 2);
  EXPECT_LT(failure.seconds, 60.0);
  EXPECT_THAT(failure.errors, ElementsAre(HasSubstr("No such file or directory")));
}

TEST(Connect, ATimeOutThatIsNoNumberIsNotForEver) {
  const SilentHost host;
  const EnvironmentVariable database("BRIO_DATABASE", "host=" + host.Folder() + " connect_timeout=soon");
  const Failure failure = TryToConnect(0);
  EXPECT_GE(failure.seconds, 9.9);
  EXPECT_LT(failure.seconds, 60.0);
}

}  // namespace
}  // namespace brio::dbi
