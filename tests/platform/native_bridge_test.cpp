/*
 * Checks two hosts for calls into platform code: DesktopHost, which fails them, and ScriptedHost,
 * which answers by script. A script ties a "Class.method" key to a fixed or computed answer, and
 * calls are recorded for the test to look at. Callbacks passed as arguments stay with the host
 * until the test fires them, and the fired texts wait in a queue until pump delivers them.
 */
#include "platform/native_bridge.h"

#include <gtest/gtest.h>

#include "platform/scripted_host.h"

namespace felt {
namespace {

TEST(DesktopHost, EveryCallFailsWithoutAValue) {
  DesktopHost host;
  NativeResult r = host.callStaticMethod("SDK", "getChannelId", {});
  // ok is what marks a failed call. A nil value alone does not, since a call that worked may also
  // have nothing to return.
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.value.isNil());
}

TEST(ScriptedHost, UnknownMethodsFailLikeTheDesktopButAreRecorded) {
  ScriptedHost host;
  // The call below differs only in the case of one letter, so keys must match exactly; a misspelt
  // method shows up as a failed call under its own key.
  host.answerText("SDK.getAppName", "Teen Patti");
  NativeResult r =
      host.callStaticMethod("SDK", "getAppname", {"x", NativeCallback([](const std::string&) {})});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.value.isNil());
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].key(), "SDK.getAppname");
  EXPECT_EQ(host.callbackCount(), 0u);  // a failed call hands nothing over
}

TEST(ScriptedHost, AnswersAreFixedOrComputedFromTheArguments) {
  ScriptedHost host;
  host.answerText("SDK.getPackageName", "com.example.felt");
  host.answerBool("SDK.isInstalled", true);
  // A computed answer sees the arguments of the call. at() throws if a test passes fewer than the
  // four it reads.
  host.answer("SDK.echo", [](const std::vector<NativeArg>& args) {
    return NativeResult{true, Value(args.at(0).asText() + ":" + std::to_string(args.at(1).asInteger()) + ":" +
                                    (args.at(2).asBool() ? "y" : "n") + ":" + args.at(3).describe())};
  });
  // Success with nothing to return, which must stay distinct from an unknown method.
  host.answer("SDK.noAnswer", NativeResult{true, Value()});

  EXPECT_EQ(host.callStaticMethod("SDK", "getPackageName", {}).value, Value("com.example.felt"));
  EXPECT_EQ(host.callStaticMethod("SDK", "isInstalled", {"com.whatsapp"}).value, Value(true));
  NativeResult echoed = host.callStaticMethod("SDK", "echo", {"a", 7, true, 1.5f});
  EXPECT_TRUE(echoed.ok);
  // Each argument went through the accessor of its own kind: text a, integer 7, true as y, and 1.5
  // through describe.
  EXPECT_EQ(echoed.value, Value("a:7:y:1.5"));
  NativeResult none = host.callStaticMethod("SDK", "noAnswer", {});
  EXPECT_TRUE(none.ok);
  EXPECT_TRUE(none.value.isNil());

  auto echoes = host.callsTo("SDK.echo");
  ASSERT_EQ(echoes.size(), 1u);
  ASSERT_EQ(echoes[0].args.size(), 4u);
  // The record keeps the kind of each argument, so 7 is an Integer and 1.5f a Float even after the
  // call is over.
  EXPECT_EQ(echoes[0].args[1].kind(), NativeArg::Kind::Integer);
  EXPECT_EQ(echoes[0].args[3].kind(), NativeArg::Kind::Float);
  // Takes the scripted answer away, so a method that worked above fails like an unknown one.
  host.forget("SDK.isInstalled");
  EXPECT_FALSE(host.callStaticMethod("SDK", "isInstalled", {}).ok);
}

TEST(ScriptedHost, CallbacksArriveOnlyWhenPumpedInTheOrderFired) {
  ScriptedHost host;
  // Both methods need an answer first, because a failed call does not hand its callbacks to the
  // host.
  host.answer("SDK.requestPermission", NativeResult{true, Value()});
  host.answer("SDK.share", NativeResult{true, Value()});
  std::vector<std::string> got;
  host.callStaticMethod(
      "SDK", "requestPermission",
      {"CAMERA", NativeCallback([&](const std::string& t) { got.push_back("perm " + t); })});
  host.callStaticMethod("SDK", "share",
                        {NativeCallback([&](const std::string& t) { got.push_back("share " + t); })});
  ASSERT_EQ(host.callbackCount(), 2u);

  EXPECT_TRUE(host.fireCallback("SDK.share", "success"));
  // Callbacks are numbered from 1 in the order they were handed over, so 1 belongs to
  // requestPermission although share fired first.
  EXPECT_TRUE(host.fireCallback(1, "CAMERA,0"));
  EXPECT_TRUE(host.fireCallback(1, "CAMERA,-1"));  // any number of times
  EXPECT_TRUE(got.empty());
  host.pump();
  EXPECT_EQ(got, (std::vector<std::string>{"share success", "perm CAMERA,0", "perm CAMERA,-1"}));
  // The first pump emptied the queue, so nothing is delivered twice.
  host.pump();
  EXPECT_EQ(got.size(), 3u);
}

TEST(ScriptedHost, FiringAnUnknownCallbackIsRefused) {
  ScriptedHost host;
  // Numbering starts at 1, so 0 names no callback, and 1 names none until a call has handed one
  // over.
  EXPECT_FALSE(host.fireCallback(0, "x"));
  EXPECT_FALSE(host.fireCallback(1, "x"));
  EXPECT_FALSE(host.fireCallback("SDK.share", "x"));
  EXPECT_EQ(host.pendingCallbacks(), 0u);
}

TEST(ScriptedHost, TextsFiredFromInsideACallbackWaitForTheNextFrame) {
  ScriptedHost host;
  int calls = 0;
  host.answer("UtilityExtension.download", [&](const std::vector<NativeArg>&) {
    // Fired before the call has returned, so the host must hold the callback by the time it asks
    // the script for an answer.
    host.fireCallback("UtilityExtension.download", "10,100,0");  // the host may answer at once
    return NativeResult{true, Value()};
  });
  host.callStaticMethod("UtilityExtension", "download", {NativeCallback([&](const std::string& text) {
                          ++calls;
                          // Only the first text fires another one; without this test each delivery
                          // would queue the next without end.
                          if (text == "10,100,0") host.fireCallback(1, "100,100,0");
                        })});
  // Delivers only what was queued when it began. The text fired during this pump waits for the
  // second one, so the count here is 1 and not 2.
  host.pump();
  EXPECT_EQ(calls, 1);
  host.pump();
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace felt
