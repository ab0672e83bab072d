// The permission-string scrambler and the password digest: round trips, the
// shape of scrambled text, and the cases that give nothing back.
#include <gtest/gtest.h>

#include <string>

#include "core/Crypta.h"
#include "core/PasswordDigest.h"

namespace {

using core::Crypto;

bool upperHex(const std::string& s) {
  return s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST(Crypta, ScramblesToUpperHexAndBack) {
  struct Case {
    std::string clear, key;
  };
  std::string allBytes;
  for (int c = 1; c <= 254; ++c) allBytes.push_back(static_cast<char>(c));
  const Case cases[] = {{"1111", "12clientes"},
                        {std::string(50, '0'), "3acerto_estoque"},
                        {"0101100", ""},
                        {allBytes, "7vendas"},
                        {"x", "a-key-longer-than-the-text-by-far"}};
  for (const Case& c : cases) {
    const std::string scrambled = core::Crypta(c.clear, c.key);
    EXPECT_EQ(scrambled.size(), 2 + 2 * c.clear.size()) << c.key;
    EXPECT_TRUE(upperHex(scrambled)) << scrambled;
    EXPECT_EQ(core::DeCrypta(scrambled, c.key), c.clear) << c.key;
    EXPECT_NE(core::DeCrypta(scrambled, "9" + c.key), c.clear) << c.key;
  }
  // The same text is written differently from call to call (random offset):
  // among several writes at least two differ.
  const std::string first = core::Crypta(std::string(20, '1'), "k");
  bool differs = false;
  for (int i = 0; i < 20 && !differs; ++i)
    differs = core::Crypta(std::string(20, '1'), "k") != first;
  EXPECT_TRUE(differs);
}

TEST(Crypta, ActionsAndShortInputs) {
  const std::string scrambled = Crypto("E", "1111", "key");
  EXPECT_EQ(scrambled.size(), 10u);
  EXPECT_EQ(Crypto("D", scrambled, "key"), "1111");
  EXPECT_NE(Crypto("D", scrambled, "other"), "1111");
  EXPECT_EQ(Crypto("e", "1111", "key"), "");
  EXPECT_EQ(Crypto("d", scrambled, "key"), "");
  EXPECT_EQ(Crypto("X", "1111", "key"), "");
  EXPECT_EQ(Crypto("D", "A7", "key"), "");
  EXPECT_EQ(Crypto("D", "", "key"), "");
  // A trailing odd character is ignored.
  EXPECT_EQ(Crypto("D", scrambled + "F", "key"), "1111");
  // Offset 0, then (0 + '1') mod 255 XOR 0 under an empty key.
  EXPECT_EQ(Crypto("D", "0031", ""), "1");
  // Not hexadecimal reads as 0: t = 0 XOR 0 = 0 is not above offset 0, so
  // the code is 0 - 0 + 255.
  EXPECT_EQ(Crypto("D", "zz0G", ""), std::string(1, static_cast<char>(255)));
}

TEST(Crypta, PasswordDigestCoversTheNameAsStored) {
  // The seed's administrator row: name "ADMINISTRADOR", password "admin".
  EXPECT_EQ(core::passwordDigest("ADMINISTRADORadmin"), "15E8982C53555EC54FFE339EED4335AA");
  EXPECT_NE(core::passwordDigest("administradoradmin"), core::passwordDigest("ADMINISTRADORadmin"));
  EXPECT_EQ(core::passwordDigest("senhaçã"), core::passwordDigest("senha??"));
}

}  // namespace
