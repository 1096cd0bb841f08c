/*
 * Checks that a default-constructed IniFile has no section "x".
 */
#include "app/IniFile.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

TEST(IniFile, placeholder) { IniFile f; EXPECT_FALSE(f.hasSection("x")); }
