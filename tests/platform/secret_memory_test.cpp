// Wiping secrets: nothing of a wiped text stays in its storage, and a secret
// kept with storeSecret never moves, so it leaves no copy behind.
#include "platform/secret_memory.h"

#include <gtest/gtest.h>

#include <string>

namespace veradozi {
namespace {

// The bytes of the storage, up to its capacity, that are not zero.
std::size_t bytesLeft(const std::string& text) {
  const char* storage = text.data();
  std::size_t left = 0;
  for (std::size_t i = 0; i < text.capacity(); ++i) left += storage[i] != '\0' ? 1 : 0;
  return left;
}

TEST(Wipe, LeavesNothingOfTheTextInItsStorageBeyondItsEndToo) {
  for (std::size_t length : {std::size_t{5}, std::size_t{40}, std::size_t{126}}) {
    SCOPED_TRACE(length);
    std::string secret(length, 'k');
    secret.resize(length / 2);  // what was cut off still sits in the storage
    const std::size_t capacity = secret.capacity();
    ASSERT_GT(bytesLeft(secret), secret.size());

    wipe(secret);

    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(secret.capacity(), capacity);
    EXPECT_EQ(bytesLeft(secret), 0u);
  }
}

TEST(StoreSecret, KeepsTheValueInStorageThatNeverMovesAndBoundsIt) {
  std::string passcode = "short";
  storeSecret(passcode, "first passcode", 255);
  const char* storage = passcode.data();
  EXPECT_EQ(passcode, "first passcode");
  EXPECT_GE(passcode.capacity(), 255u);

  const std::string longest(300, 'x');
  storeSecret(passcode, longest, 255);
  EXPECT_EQ(passcode, std::string(255, 'x'));
  EXPECT_EQ(passcode.data(), storage);
  storeSecret(passcode, "", 255);
  EXPECT_EQ(passcode, "");
  EXPECT_EQ(passcode.data(), storage);
}

}  // namespace
}  // namespace veradozi

namespace veradozi {
namespace {

TEST(SameSecret, IsTrueForTheSameBytesAlone) {
  const std::string secret = "JACKPOT";
  EXPECT_TRUE(sameSecret("JACKPOT", secret));
  EXPECT_TRUE(sameSecret("", ""));
  for (std::size_t i = 0; i < secret.size(); ++i) {
    std::string wrong = secret;
    wrong[i] = static_cast<char>(wrong[i] ^ 0x20);  // the same letter in the other case
    EXPECT_FALSE(sameSecret(wrong, secret)) << wrong;
  }
  for (const std::string typed : {"", "JACKPO", "JACKPOTS", "ACKPOT", "TOPKCAJ"}) {
    EXPECT_FALSE(sameSecret(typed, secret)) << "'" << typed << "'";
  }
  EXPECT_FALSE(sameSecret(std::string("JACKPOT\0", 8), secret)) << "a zero byte more";
  EXPECT_FALSE(sameSecret("A", ""));
}

}  // namespace
}  // namespace veradozi
