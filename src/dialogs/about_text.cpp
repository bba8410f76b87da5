/*
 * Builds the about text by joining catalogue messages around the version, in ascending order of
 * message number.
 */
#include "dialogs/about_text.h"

#include "strings/FWSFXStrings19.h"
#include "strings/message_ids.h"

std::string AboutText() {
  std::string text = MessageText(MsgDefaultCaption);
  text += " version ";
  text += VersionText;
  for (unsigned id = MsgAboutFirst; id <= MsgAboutLast; ++id) text += MessageText(id);
  return text;
}
