// Yes/no columns read the same in every session language: "S", and the yes
// letters older sessions stored in theirs; never a no letter.
#include "core/StoredFlags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StoredFlags, WhatReadsAsYes) {
  struct Case {
    std::string stored;
    bool yes;
  };
  for (const Case& c :
       {Case{"S", true}, Case{"s", true}, Case{"S ", true},  // CHAR padding
        Case{"Y", true}, Case{"J", true}, Case{"O", true}, Case{"E", true}, Case{"д", true},
        Case{"ن", true},
        // Every language's no letter, and what is not a letter at all.
        Case{"N", false}, Case{"H", false}, Case{"н", false}, Case{"لا", false}, Case{"", false},
        Case{" ", false}, Case{"1", false}, Case{"SIM", false}, Case{"YES", false}})
    EXPECT_EQ(core::StoredFlagIsYes(c.stored), c.yes) << '"' << c.stored << '"';
}

TEST(StoredFlags, WrittenAsTheSeedHoldsThem) {
  EXPECT_EQ(core::StoredFlag(true), "S");
  EXPECT_EQ(core::StoredFlag(false), "N");
}

}  // namespace
