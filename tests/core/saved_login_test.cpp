/*
 * Checks what login data survives between runs and what reaches the log. SavedLogin writes through
 * a UserDefault store kept in a temporary folder, and both are given the same recording sink. A
 * second store over the same files plays the next start of the app, so its reads show what was
 * really saved.
 */
#include "core/saved_login.h"

#include <gtest/gtest.h>

#include "core/global_state.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

class SavedLoginTest : public ::testing::Test {
 public:
  // Declared in order of need: files uses dir, store uses files and log, and saved uses store.
  test::TempDir dir;
  FileUtils files{dir.dir(), dir.dir()};
  test::RecordingSink log;
  UserDefault store{files, log};
  SavedLogin saved{store, log};
};

TEST_F(SavedLoginTest, FreshInstallHasNoLoginTypeTokenOrServiceTime) {
  EXPECT_EQ(saved.getLastLoginType(), 0);
  EXPECT_EQ(saved.getClientToken(), "");
  EXPECT_EQ(saved.getLastGetServiceTime(), 0);
}

TEST_F(SavedLoginTest, ClearLoginInfoForgetsTypeAndPasswordButKeepsTheToken) {
  saved.saveLastLoginType(5);
  saved.saveClientToken("tok-123");
  store.setStringForKey(SaveKeyDef::SAVE_PASSWORD, "pw");
  store.setStringForKey(SaveKeyDef::SAVE_USERNAME, "player");
  saved.clearLoginInfo();

  // A new store over the same file: what the next run reads.
  UserDefault nextRun(files, log);
  SavedLogin next(nextRun, log);
  EXPECT_EQ(next.getLastLoginType(), 0);
  EXPECT_EQ(next.getClientToken(), "tok-123");
  // The fallback "unset" tells a missing key from an empty one: the password is overwritten with
  // an empty string, not removed.
  EXPECT_EQ(nextRun.getStringForKey(SaveKeyDef::SAVE_PASSWORD, "unset"), "");
  EXPECT_EQ(nextRun.getStringForKey(SaveKeyDef::SAVE_USERNAME), "player");
}

TEST_F(SavedLoginTest, TokenNeverReachesTheLog) {
  saved.saveClientToken("tok-secret-9");
  EXPECT_EQ(saved.getClientToken(), "tok-secret-9");
  // The exact count keeps the loop below from passing on an empty sink.
  ASSERT_EQ(log.lines.size(), 2u);
  for (const auto& line : log.lines) EXPECT_EQ(line.find("tok-secret-9"), std::string::npos) << line;
}

TEST_F(SavedLoginTest, ServiceTimeRoundTrips) {
  saved.setLastGetServiceTime(1796083200);
  EXPECT_EQ(saved.getLastGetServiceTime(), 1796083200);
}

}  // namespace
}  // namespace felt
