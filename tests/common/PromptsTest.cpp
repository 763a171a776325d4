/*
 * Checks that qtFilter turns '|'-separated description and pattern pairs into Qt's ';;' filters,
 * with ';' between patterns becoming blanks and *.* becoming *.
 */
#include "Prompts.h"

#include <gtest/gtest.h>

using namespace ardanis;

TEST(Prompts, FiltersBecomeQtFiltersAndAllFilesMatchesFilesWithoutDot)
{
    EXPECT_EQ(qtFilter("measuring data files (*.umd)|*.umd|all files (*.*)|*.*"),
              "measuring data files (*.umd);;all files (*)");
    EXPECT_EQ(qtFilter("pictures (*.bmp;*.jpg;*.ico)|*.bmp;*.jpg;*.ico|all files (*.*)|*.*"),
              "pictures (*.bmp *.jpg *.ico);;all files (*)");
    EXPECT_EQ(qtFilter("Text|*.txt"), "Text (*.txt)");
    EXPECT_EQ(qtFilter(""), "");
}
