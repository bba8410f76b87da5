// The signer's settings: create and sign take them from the same rows, and exactly one way to
// sign must be named, with only what that way uses.
#include <gtest/gtest.h>

#include <initializer_list>

#include "base/failure.h"
#include "create_options.h"
#include "help_text.h"
#include "sign_options.h"

namespace {
// Loops over SignOptions, the table that ties a flag's two spellings to its help text and
// SignSettings member, and checks that create's rows, its argument parser and both help texts
// agree with it. The second test hands built-up settings to CheckSignSettings, once worded for
// create and once for sign. Given sets the members it is handed to one fixed text, so its rows
// differ by which members are set.
TEST(SignOptions, CreateAndSignTakeTheSameRows) {
  const std::string createHelp = CommandHelp("create"), signHelp = CommandHelp("sign");
  for (const SignOption& option : SignOptions) {
    const CreateOption* row = FindCreateOption(option.CreateName);
    ASSERT_NE(row, nullptr) << option.CreateName;
    EXPECT_STREQ(row->Help, option.Help);
    // Fresh settings for each option, so that a value stored for an earlier one cannot hide a flag
    // that fills the wrong member.
    CreateSettings settings;
    ApplyCreateArguments({SignFlag(option, true), "value"}, settings);
    EXPECT_EQ(settings.Sign.*option.Field, "value") << option.CreateName;
    EXPECT_NE(signHelp.find(SignFlag(option, false) + " " + option.Value), std::string::npos);
    EXPECT_NE(createHelp.find(SignFlag(option, true) + " " + option.Value), std::string::npos);
  }
}

// The settings with the given fields set.
SignSettings Given(std::initializer_list<std::optional<std::string> SignSettings::*> fields) {
  SignSettings settings;
  // The value holds {in} for the sake of Signer: its row below passes with it, while "sign-it
  // {out}" is refused.
  for (const auto field : fields) settings.*field = "given {in}";
  return settings;
}

TEST(SignOptions, OneWayToSignAndOnlyWhatItUses) {
  using S = SignSettings;
  struct Case {
    SignSettings Settings;
    const char* CreateError;  // "" for settings that pass
    const char* SignError;
  } cases[] = {
      {Given({&S::Cert, &S::Key}), "", ""},
      {Given({&S::Pkcs12, &S::KeyPassFile, &S::Timestamp}), "", ""},
      {Given({&S::Signer}), "", ""},
      {Given({}), "one of --sign-cert with --sign-key, --sign-pkcs12 or --signer",
       "one of --cert with --key, --pkcs12 or --signer"},
      {Given({&S::Cert}), "--sign-cert and --sign-key go together", "--cert and --key go together"},
      {Given({&S::Key, &S::Pkcs12}), "one of", "one of"},
      {Given({&S::Signer, &S::Url}), "--sign-url is for osslsigncode", "--url is for osslsigncode"},
  };
  SignSettings noFile;
  noFile.Signer = "sign-it {out}";
  for (const bool inCreate : {true, false}) {
    EXPECT_THROW(CheckSignSettings(noFile, inCreate), UsageError);
  }
  for (const Case& row : cases) {
    for (const bool inCreate : {true, false}) {
      const std::string expected = inCreate ? row.CreateError : row.SignError;
      try {
        CheckSignSettings(row.Settings, inCreate);
        EXPECT_EQ(expected, "");
      } catch (const UsageError& error) {
        // A row that should pass needs this check of its own: find("") gives 0 on whatever text,
        // so the next line would accept the error.
        EXPECT_NE(expected, "");
        EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
      }
    }
  }
}
}  // namespace
