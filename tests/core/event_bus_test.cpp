/*
 * Registers subscribers on an EventBus, dispatches events by name or by key, and reads the calls
 * back from a journal that each subscriber appends to, so both the set and the order of calls are
 * checked. Subscribers are called newest first, and an entry is identified by its target together
 * with its method. Much of the work is in changing the list during a dispatch. Dispatches that
 * reach nobody show up as lines in the recording log, which several tests count.
 */
#include "core/event_bus.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/global_state.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

// The exact text the log must hold, followed directly by the event's name; the comparison is on
// the whole line.
const std::string kUnheard = "###### >>> 分发消息失败！未监听消息:";

// A subscriber that writes its name to a shared journal when called.
struct Subscriber {
  std::string name;
  std::vector<std::string>* journal;
  void onEvent(const Value&, std::span<const Value>) { journal->push_back(name); }
  void onOther(const Value&, std::span<const Value>) { journal->push_back(name + ".other"); }
};

class EventBusTest : public ::testing::Test {
 public:
  // An entry for `target` whose call runs `body` after journaling its name.
  ListenerEntry entry(Subscriber& target, std::function<void()> body = {}) {
    // Target and method form the entry's identity; the empty braces leave out the life watch. The
    // name is journaled before the body runs, so calls made by a nested dispatch appear after
    // their caller. The target is held by reference and the body by copy.
    return {{&target, methodId<&Subscriber::onEvent>()}, {}, [this, &target, body](const Value&, auto) {
              journal.push_back(target.name);
              if (body) body();
            }};
  }

  // Declared before the bus, which is built with it.
  test::RecordingSink log;
  EventBus bus{log};
  std::vector<std::string> journal;
  Subscriber a{"A", &journal}, b{"B", &journal}, c{"C", &journal}, d{"D", &journal};
  Subscriber newcomer{"N", &journal};
  int nested = 0;
};

TEST_F(EventBusTest, CallsNewestFirstWithTheNameAndArguments) {
  std::vector<Value> seen;
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(a));
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(b));
  // A plain closure has no method id, so the address of a local stands in as the second half of
  // the identity. It only has to be non-null and distinct.
  bus.registerEventListener("Ping", {{&c, &seen}, {}, [&](const Value& name, std::span<const Value> args) {
                                       journal.push_back("C");
                                       seen.push_back(name);
                                       seen.insert(seen.end(), args.begin(), args.end());
                                     }});
  bus.dispatchEvent("Ping", 7, "x", true);
  EXPECT_EQ(journal, (std::vector<std::string>{"C", "B", "A"}));
  // The event's name arrives as a separate first parameter, and the arguments follow in the order
  // given.
  EXPECT_EQ(seen, (std::vector<Value>{"Ping", 7, "x", true}));
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(EventBusTest, AKeyReachesTheNamesSubscribersWhenEverTheyCameAndOutlivesRemoveAll) {
  // Taken before anyone has subscribed: a key stands for the name and not for a list that already
  // exists.
  EventBus::Key ping = bus.key("Ping");
  ASSERT_TRUE(ping);
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(a));
  EXPECT_EQ(bus.key("Ping").operator bool(), true);
  const Value args[] = {Value(1)};
  bus.dispatchEvent(ping, args);
  EXPECT_EQ(journal, (std::vector<std::string>{"A"}));

  bus.removeAllEventListener();
  // The same key is used across the removal, so it must not point at anything the removal
  // destroyed.
  bus.dispatchEvent(ping, args);
  EXPECT_EQ(log.lines.size(), 1u) << "a key with no subscribers is reported like its name";
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(b));
  bus.dispatchEvent(ping, args);
  EXPECT_EQ(journal, (std::vector<std::string>{"A", "B"}));

  std::vector<Value> heard;
  // Registered under 7.0 and dispatched through the key of 7: both are one name, and the
  // subscriber receives it as the integer.
  bus.registerEventListener(7.0, {{&c, &heard}, {}, [&](const Value& name, auto) { heard.push_back(name); }});
  bus.dispatchEvent(bus.key(7), args);
  EXPECT_EQ(heard, (std::vector<Value>{Value(7)}));
  // Nil cannot name an event, so its key tests false.
  EXPECT_FALSE(bus.key(Value()));
  bus.dispatchEvent(EventBus::Key(), args);
  // Still the one line from before: unlike an unheard name, an empty key is not even reported.
  EXPECT_EQ(log.lines.size(), 1u) << "a default key names nothing and dispatches nothing";
}

TEST_F(EventBusTest, SameTargetAndMethodRegisteredTwiceIsCalledOnce) {
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(a));
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(a));
  bus.dispatchEvent("Ping");
  // A second entry would have made the journal "A", "A".
  EXPECT_EQ(journal, (std::vector<std::string>{"A"}));
}

TEST_F(EventBusTest, OneTargetWithTwoMethodsGetsBothAndLosesBothByType) {
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(a));
  // Same target but another method, hence a separate entry and not a duplicate.
  bus.registerEventListener("Ping", memberListener<&Subscriber::onOther>(a));
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(b));
  bus.dispatchEvent("Ping");
  EXPECT_EQ(journal, (std::vector<std::string>{"B", "A.other", "A"}));

  journal.clear();
  // Removal by type looks at the target only, so both methods go and B stays.
  bus.removeTargetEventListenerByType(&a, "Ping");
  bus.dispatchEvent("Ping");
  EXPECT_EQ(journal, (std::vector<std::string>{"B"}));
}

TEST_F(EventBusTest, RegistrationWithAMissingPartDoesNothing) {
  struct Case {
    const char* what;
    Value name;
    ListenerEntry entry;
  };
  // One callable and one method id serve all rows, so a row differs from a valid registration only
  // in the part it lacks.
  auto call = [&](const Value&, std::span<const Value>) { journal.push_back("called"); };
  const void* method = methodId<&Subscriber::onEvent>();
  Case cases[] = {
      {"nil name", Value(), {{&a, method}, {}, call}},      {"false name", false, {{&a, method}, {}, call}},
      {"no target", "Ping", {{nullptr, method}, {}, call}}, {"no method", "Ping", {{&a, nullptr}, {}, call}},
      {"no callable", "Ping", {{&a, method}, {}, nullptr}},
  };
  // The bus is not cleared between rows, so an entry wrongly kept under "Ping" would show at once
  // in that row's check. The entry is moved out, so a row can be used only once.
  for (auto& c : cases) {
    bus.registerEventListener(c.name, std::move(c.entry));
    bus.dispatchEvent("Ping");
    EXPECT_TRUE(journal.empty()) << c.what;
  }
}

TEST_F(EventBusTest, UnheardEventLogsTheLineAndCreatesNoList) {
  bus.dispatchEvent("Nobody", 1);
  bus.dispatchEvent(EventType::NETWORK_ERROR);
  // A numeric name is logged in its text form, here "1".
  EXPECT_EQ(log.lines, (std::vector<std::string>{kUnheard + "Nobody", kUnheard + "1"}));
  // Neither the dispatch nor this query may leave a list behind for a name nobody subscribed to.
  EXPECT_EQ(bus.listenerCount("Nobody"), 0u);
}

TEST_F(EventBusTest, NumberAndTextNamesDifferButWholeNumbersMatchIntegers) {
  bus.registerEventListener(1, memberListener<&Subscriber::onEvent>(a));
  bus.registerEventListener("1", memberListener<&Subscriber::onEvent>(b));
  bus.dispatchEvent(1);
  bus.dispatchEvent(1.0);
  bus.dispatchEvent("1");
  // The integer 1 and 1.0 both reach A; the text "1" is another name and reaches B.
  EXPECT_EQ(journal, (std::vector<std::string>{"A", "A", "B"}));
}

TEST_F(EventBusTest, DestroyedSceneTargetIsNotCalledAndItsEntryIsDropped) {
  LifeToken nodeLife;
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(a, nodeLife.watch()));
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(b));
  // Only the token ends. The subscriber object itself still exists, so a wrong call would show in
  // the journal and not crash the test.
  nodeLife.end();
  bus.dispatchEvent("Ping");
  EXPECT_EQ(journal, (std::vector<std::string>{"B"}));
  // The dispatch dropped the dead entry as it met it, taking the count from two to one.
  EXPECT_EQ(bus.listenerCount("Ping"), 1u);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(EventBusTest, LastSubscriberFoundDestroyedLogsTheUnheardLine) {
  LifeToken nodeLife;
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(a, nodeLife.watch()));
  nodeLife.end();
  bus.dispatchEvent("Ping");
  EXPECT_TRUE(journal.empty());
  // The list was not empty when the dispatch began, but nobody in it could be called, so it counts
  // as unheard.
  EXPECT_EQ(log.lines, (std::vector<std::string>{kUnheard + "Ping"}));
}

TEST_F(EventBusTest, RemoveTargetAllTakesItFromEveryListKeepingOthersInOrder) {
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(b));
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(a));
  bus.registerEventListener("Ping", memberListener<&Subscriber::onOther>(a));
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(c));
  bus.registerEventListener("Pong", memberListener<&Subscriber::onEvent>(a));
  // The two entries of A lie side by side between B and C, so a removal that skips the element
  // after an erased one would leave the second behind.
  bus.removeTargetAllEventListener(&a);
  bus.dispatchEvent("Ping");
  bus.dispatchEvent("Pong");
  EXPECT_EQ(journal, (std::vector<std::string>{"C", "B"}));
  // A was the only subscriber of "Pong", so that dispatch is now unheard, while "Ping" still has
  // two.
  EXPECT_EQ(log.lines, (std::vector<std::string>{kUnheard + "Pong"}));
}

TEST_F(EventBusTest, AfterRemoveAllNobodyIsReached) {
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(a));
  bus.registerEventListener(1, memberListener<&Subscriber::onEvent>(b));
  bus.removeAllEventListener();
  bus.dispatchEvent("Ping");
  bus.dispatchEvent(1);
  EXPECT_TRUE(journal.empty());
  // One line for each of the two dispatches.
  EXPECT_EQ(log.lines.size(), 2u);
}

// Subscribers A, B, C, D registered in that order, so a dispatch visits D
// first. Each case lets one subscriber change the list while it runs.
TEST_F(EventBusTest, ChangesDuringADispatchNeverCallTwiceNorSkipWhatStays) {
  // The actor is the first letter of the subscriber that performs the action. The first journal is
  // taken from the dispatch during which it acts, the second from a dispatch afterwards.
  struct Case {
    const char* what;
    char actor;
    std::function<void(EventBusTest&)> action;
    std::vector<std::string> firstDispatch;
    std::vector<std::string> secondDispatch;
  };
  Case cases[] = {
      {"removes itself",
       'C',
       [](EventBusTest& t) { t.bus.removeTargetAllEventListener(&t.c); },
       {"D", "C", "B", "A"},
       {"D", "B", "A"}},
      {"removes one not yet visited",
       'C',
       [](EventBusTest& t) { t.bus.removeTargetEventListenerByType(&t.b, "Ping"); },
       {"D", "C", "A"},
       {"D", "C", "A"}},
      {"removes one already visited",
       'B',
       [](EventBusTest& t) { t.bus.removeTargetAllEventListener(&t.d); },
       {"D", "C", "B", "A"},
       {"C", "B", "A"}},
      {"removes several around itself",
       'C',
       [](EventBusTest& t) {
         // Takes out one already called, the caller itself and one still to come. Only B is left,
         // and it must still be reached although the entries around it are gone.
         t.bus.removeTargetAllEventListener(&t.d);
         t.bus.removeTargetAllEventListener(&t.c);
         t.bus.removeTargetAllEventListener(&t.a);
       },
       {"D", "C", "B"},
       {"B"}},
      {"registers a newcomer",
       'C',
       [](EventBusTest& t) { t.bus.registerEventListener("Ping", t.entry(t.newcomer)); },
       {"D", "C", "B", "A"},
       {"N", "D", "C", "B", "A"}},
      {"dispatches again and removes inside",
       'C',
       [](EventBusTest& t) {
         // Traced: D and C are journaled, B is removed, and the inner dispatch calls D, C and A,
         // with C returning here at once. Then A is removed, so the outer dispatch has nobody
         // left. That gives D, C, D, C, A.
         if (t.nested++ > 0) return;
         t.bus.removeTargetAllEventListener(&t.b);
         t.bus.dispatchEvent("Ping");
         t.bus.removeTargetAllEventListener(&t.a);
       },
       {"D", "C", "D", "C", "A"},
       {"D", "C"}},
      {"removes everything",
       'C',
       [](EventBusTest& t) { t.bus.removeAllEventListener(); },
       {"D", "C", "B", "A"},
       {}},
      {"removes everything then registers",
       'C',
       [](EventBusTest& t) {
         // Removing everything does not stop the dispatch in progress: B and A, still to come, are
         // called, unlike after a removal by target. The newcomer is reached from the next
         // dispatch on.
         t.bus.removeAllEventListener();
         t.bus.registerEventListener("Ping", t.entry(t.newcomer));
       },
       {"D", "C", "B", "A"},
       {"N"}},
  };
  for (const auto& tc : cases) {
    // Rows share one fixture, so entries, journal and nesting count are reset before each.
    bus.removeAllEventListener();
    journal.clear();
    nested = 0;
    for (Subscriber* s : {&a, &b, &c, &d}) {
      std::function<void()> body;
      // Only the actor gets a body. It refers to the row in the table, which outlives both
      // dispatches.
      if (s->name[0] == tc.actor) body = [this, &tc] { tc.action(*this); };
      bus.registerEventListener("Ping", entry(*s, body));
    }
    bus.dispatchEvent("Ping");
    EXPECT_EQ(journal, tc.firstDispatch) << tc.what;
    // The second dispatch shows what stayed; the actor acts again where it
    // stayed, which changes nothing further (the nested case guards itself).
    nested = 1;
    journal.clear();
    bus.dispatchEvent("Ping");
    EXPECT_EQ(journal, tc.secondDispatch) << tc.what;
  }
}

// The same changes made by a lone subscriber, which a dispatch calls by a
// shorter way than a list of several.
TEST_F(EventBusTest, ALoneSubscriberMayChangeItsListWhileItRuns) {
  struct Case {
    const char* what;
    std::function<void(EventBusTest&)> action;
    std::vector<std::string> firstDispatch;
    std::vector<std::string> secondDispatch;
    // Counted over both dispatches. A subscriber that removes itself gives two lines: one from the
    // dispatch it ran in, which ends with an empty list, and one from the next, which finds
    // nobody.
    std::size_t unheardLines;
  };
  Case cases[] = {
      {"removes itself", [](EventBusTest& t) { t.bus.removeTargetAllEventListener(&t.a); }, {"A"}, {}, 2},
      {"dispatches again",
       [](EventBusTest& t) {
         // The count goes from 0 to 1 before the inner dispatch, so the inner call does not
         // dispatch again. It is not reset afterwards, so the second dispatch calls A just once.
         if (t.nested++ == 0) t.bus.dispatchEvent(t.bus.key("Ping"), {});
       },
       {"A", "A"},
       {"A"},
       0},
      {"registers a newcomer",
       [](EventBusTest& t) { t.bus.registerEventListener("Ping", t.entry(t.newcomer)); },
       {"A"},
       {"N", "A"},
       0},
      {"removes everything then registers",
       [](EventBusTest& t) {
         t.bus.removeAllEventListener();
         // The newcomer is added to the list the running dispatch has just seen emptied; it must
         // not be called until the next one.
         t.bus.registerEventListener("Ping", t.entry(t.newcomer));
       },
       {"A"},
       {"N"},
       0},
  };
  for (const auto& tc : cases) {
    bus.removeAllEventListener();
    journal.clear();
    log.lines.clear();
    nested = 0;
    bus.registerEventListener("Ping", entry(a, [this, &tc] { tc.action(*this); }));
    // First by key, then by name below, so both ways of dispatching meet the changed list.
    bus.dispatchEvent(bus.key("Ping"), {});
    EXPECT_EQ(journal, tc.firstDispatch) << tc.what;
    journal.clear();
    bus.dispatchEvent("Ping");
    EXPECT_EQ(journal, tc.secondDispatch) << tc.what;
    EXPECT_EQ(log.lines.size(), tc.unheardLines) << tc.what << ": a dispatch nobody heard is logged";
  }
}

TEST_F(EventBusTest, ALoneSubscriberEndingItsDispatchLeavesTheOuterOneRunning) {
  // Ends the dispatch in progress, which at that moment is the inner "Pong" and not "Ping".
  bus.registerEventListener("Pong", entry(c, [this] { bus.endDispatch(); }));
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(a));
  bus.registerEventListener("Ping", entry(b, [this] { bus.dispatchEvent("Pong"); }));
  bus.dispatchEvent("Ping");
  // B is called first and dispatches "Pong", which calls C. A comes last and would be missing if
  // the end had reached the outer dispatch.
  EXPECT_EQ(journal, (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(EventBusTest, ALoneSubscriberThatThrowsLeavesItsListUsable) {
  auto held = std::make_shared<int>(0);
  // Watches the value that the closure is about to own alone: it expires exactly when the bus
  // destroys the closure.
  std::weak_ptr<int> closure = held;
  // The pointer is moved in, so the test keeps no share of it. The subscriber's address fills both
  // halves of the identity, as the closure has no method id.
  bus.registerEventListener("Ping", {{&a, &a}, {}, [held = std::move(held)](const Value&, auto) {
                                       throw std::runtime_error("boom");
                                     }});
  // The exception passes through the bus to the caller and is not swallowed.
  EXPECT_THROW(bus.dispatchEvent("Ping"), std::runtime_error);
  bus.removeTargetAllEventListener(&a);
  EXPECT_TRUE(closure.expired()) << "no dispatch is left running, so the removed closure is released";
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(b));
  bus.dispatchEvent("Ping");
  EXPECT_EQ(journal, (std::vector<std::string>{"B"}));
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(EventBusTest, TracesEachDispatchWithNameAndListenerCount) {
  test::TempDir dir;
  Trace trace;
  ASSERT_TRUE(trace.open(dir.file("trace.jsonl")));
  bus.attachTrace(&trace);
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(a));
  bus.registerEventListener("Ping", memberListener<&Subscriber::onEvent>(b));
  bus.dispatchEvent("Ping");
  bus.dispatchEvent(1);
  // Rows are buffered, so the trace is closed before the file is read.
  trace.close();
  std::string text = dir.read("trace.jsonl");
  // Each row is one JSON object on a line of its own: the text up to the first newline is the
  // first dispatch, the rest is the second.
  auto first = parseJson(text.substr(0, text.find('\n')));
  auto second = parseJson(text.substr(text.find('\n') + 1));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->get("kind"), Value("event"));
  EXPECT_EQ(first->get("name"), Value("Ping"));
  EXPECT_EQ(first->get("listeners"), Value(2));
  EXPECT_EQ(second->get("name"), Value(1));
  // An unheard dispatch is traced too, with a count of zero, and its numeric name stays a number.
  EXPECT_EQ(second->get("listeners"), Value(0));
}

}  // namespace
}  // namespace felt
