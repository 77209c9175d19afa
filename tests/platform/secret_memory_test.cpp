// Wiping secrets: nothing of a wiped text stays in its storage, a secret
// kept with storeSecret never moves, so it leaves no copy behind, and the
// secrets' own storage is its small region, wiped whenever a block of it
// is given back.
#include "platform/secret_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

bool inSecretRegion(const void* block) {
  const char* start = static_cast<const char*>(secretRegion());
  const char* at = static_cast<const char*>(block);
  return start != nullptr && at >= start && at < start + secretRegionSize();
}

TEST(SecretString, LivesInTheSecretsRegionAndLeavesItWipedWhenItGoes) {
  const char* storage = nullptr;
  {
    SecretString passcode;
    storeSecret(passcode, "pZ4qK9w", 255);
    storage = passcode.data();
    ASSERT_TRUE(inSecretRegion(storage)) << "the passcode is not in the secrets' region";
  }
  // The block is given back: the region is still mapped, and the block holds
  // nothing of the passcode.
  for (std::size_t i = 0; i < 255; ++i) ASSERT_EQ(storage[i], '\0') << "byte " << i << " stays";
}

TEST(SecretString, MoreSecretsThanTheRegionHoldsStillWork) {
  const auto text = [](std::size_t i) { return std::string(100, static_cast<char>('a' + i % 26)); };
  std::vector<SecretString> many(200);
  for (std::size_t i = 0; i < many.size(); ++i) storeSecret(many[i], text(i), 200);
  std::size_t inRegion = 0;
  for (std::size_t i = 0; i < many.size(); ++i) {
    EXPECT_EQ(many[i], text(i));
    inRegion += inSecretRegion(many[i].data()) ? 1u : 0u;
  }
  EXPECT_GT(inRegion, 0u);
  EXPECT_LT(inRegion, many.size());  // the rest came from the heap
  SecretString longer;
  storeSecret(longer, std::string(4000, 'z'), 4000);  // larger than any block
  EXPECT_EQ(longer, std::string(4000, 'z'));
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
