/*
 * Checks that AboutText joins the title, the version and catalogue strings 61 to 66 in the order
 * of their numbers.
 */
#include <gtest/gtest.h>

#include "dialogs/about_text.h"
#include "support/core_test.h"

namespace {
using AboutTextTest = CoreTest;

TEST_F(AboutTextTest, TitleVersionThenTheNoticeAuthorsAndCreditsInOrder) {
  // String 227 is loaded so that its text would show if AboutText took a string it should not;
  // string 66 is a lone blank, hence the blank that ends the expected text.
  LoadCatalogue(DefaultCatalogue, StringBlockBytes({{29, "Title"},
                                                    {61, "\r\nNotice.\r\n"},
                                                    {62, "The authors"},
                                                    {63, " : \r\n- A\r\n"},
                                                    {64, "Credits to"},
                                                    {65, " :\r\n- B\r\n"},
                                                    {66, " "},
                                                    {227, "never asked"}}));
  EXPECT_EQ(AboutText(),
            "Title version 1.9.0.0028\r\nNotice.\r\nThe authors : \r\n- A\r\nCredits to :\r\n- B\r\n ");
}
}  // namespace
