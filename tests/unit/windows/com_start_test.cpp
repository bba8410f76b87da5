// COM as the stub starts it for its GUI thread: a single-threaded apartment, which the shell's
// folder browser requires (it fails in a multithreaded one). Wine's shell does not insist, so the
// apartment is asked of COM itself, on a thread of its own.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include "startup/run_extractor.h"

namespace {
struct Answers {
  HRESULT SameModel = E_FAIL;
  HRESULT OtherModel = E_FAIL;
};

DWORD WINAPI StartAndAsk(void* data) {
  auto& answers = *static_cast<Answers*>(data);
  StartCom();
  answers.SameModel = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  answers.OtherModel = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(answers.SameModel)) CoUninitialize();
  CoUninitialize();
  return 0;
}
}  // namespace

TEST(StartComTest, StartsASingleThreadedApartment) {
  Answers answers;
  const HANDLE thread = CreateThread(nullptr, 0, StartAndAsk, &answers, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(answers.SameModel, S_FALSE);  // already started, in the same model
  EXPECT_EQ(answers.OtherModel, RPC_E_CHANGED_MODE);
}
