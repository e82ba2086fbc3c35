#!/usr/bin/env python3
"""Which of the shell's 120 message handlers and which request senders the
end-to-end runs reached. Every `felt` run traces each frame it receives
("recv", with the message type; a registered type reaches its handler) and
sends ("send"); this reads those traces and the shell's own route and sender
tables (src/session/net_tables.cpp, src/session/net_senders.h), and prints
the reached and the unreached with the reason each unreached one has.

    python3 tools/handler_coverage.py [TRACE_OR_FOLDER ...]   (default: build/e2e)

Exits 1 when a handler or sender is unreached without a reason below."""

import json
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))

SESSION_TESTS = ("reached by the session tests (tests/session: a scripted client against felt-devserver), "
                 "which leave no trace; the end-to-end runs log in as guests")

# Why a message is never reached end to end, by message type.
REASONS = {
    "Client2ProxyAckMoblieLogin": SESSION_TESTS,
    "Client2ProxyAckTokenLogin": SESSION_TESTS,
    "Client2ProxyReqMoblieLogin": SESSION_TESTS,
    "Client2ProxyReqTokenLogin": SESSION_TESTS,
    "Client2ProxyAckLogout": "the example lobby logs out locally (clearLoginInfo, replaceToLogin); no module sends the logout request",
    "Client2ProxyAckPokerProduct": "the example lobby has no room list; a game's tile enters its first room",
    "Client2ProxyAckTeenPattiProduct": "as above: no room list",
    "Client2ProxyReqAckProductList": "as above: no room list",
    "Client2ProxyAckMobileRegister": "phone login needs no registration step (login by SMS code, then by token)",
    "Client2ProxyAckMobileSmsCode": "the dev server takes a fixed SMS code; the phone panel does not ask for one",
    "Client2ProxyAckMobileResetPwd": "no passwords: phone login is by SMS code",
    "Client2ProxyAckCheckMobileUsed": "no registration step, so no check of a used number",
    "Client2ProxyAckModifyNickName": "the example modules have no nickname editor",
    "Client2ProxyPushPayNotiy": "top-ups complete in the payment sheet's web flow, which the dev server does not run",
    "Client2ProxyAckWithDraw": "the example modules have no withdrawal view",
    "Client2ProxyAckWithDrawRecord": "no withdrawal view",
    "Client2ProxyAckGetToken": "token refresh is the proxy's, not asked for by the example modules",
    "Client2ProxyPushModityHead": "the example modules have no avatar editor (photo upload)",
    "Client2ProxyUserBreak": "other players' connections are bots that never drop",
    "Client2ProxyUserResume": "as above",
    "Client2ProxyAckRebateRecord": "the example modules have no rebate (agent) view",
    "Client2ProxyAckSetAgent": "no agent view",
    "Client2ProxyAckRebateInfo": "no agent view",
    "Client2ProxyTransWebMsg": "pushed only by felt-devserver's pushTransWeb on command (the session tests use it)",
    "Client2ProxyAckRazorPayKey": "the shop's Razorpay sheet needs the native host; the desktop shell has none",
    "Client2ProxyAckRazorPayOrderID": "as above",
    "Client2ProxyAckCheckSms": "the KYC check takes a name and a number; no module asks for an SMS check",
    "Client2ProxyAckPayment": "orders are placed by the payment pages over HTTP",
    "RummySrvToDeskPushPlayingInfo": "a snapshot for joining a running round; the dev server deals every player in at a new round (and a match anew)",
    "Desk2BigBattleSrvPushRandPlayer": "the betting tables rank no players",
    "Desk2BigBattleSrvPushLuckyStar": "Dragon Tiger has no lucky-star area",
    "Desk2PokerWarSrvPushRandPlayer": "the betting tables rank no players",
    "Desk2PokerWarSrvPushLuckyStar": "Poker War's lucky area is paid in its result",
    # Requests.
    "Client2ProxyReqLogout": "as Client2ProxyAckLogout",
    "Client2ProxyReqPokerProduct": "no room list",
    "Client2ProxyReqGetProductList": "no room list",
    "Client2ProxyReqMobileRegister": "no registration step",
    "Client2ProxyReqMobileSmsCode": "no SMS code request",
    "Client2ProxyReqMobileResetPwd": "no passwords",
    "Client2ProxyReqCheckMobileUsed": "no registration step",
    "Client2ProxyReqModifyNickName": "no nickname editor",
    "Client2ProxyReqWithDraw": "no withdrawal view",
    "Client2ProxyReqWithDrawRecord": "no withdrawal view",
    "Client2ProxyReqGetToken": "no token refresh",
    "Client2ProxyReqRebateRecord": "no agent view",
    "Client2ProxyReqSetAgent": "no agent view",
    "Client2ProxyReqRebateInfo": "no agent view",
    "Client2ProxyReqRazorPayKey": "needs the native host",
    "Client2ProxyReqRazorPayOrderID": "needs the native host",
    "Client2ProxyReqCheckSms": "no SMS check",
    "Client2ProxyReqPayment": "orders are placed over HTTP",
}


def read(rel):
    with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
        return f.read()


def handlers():
    """The 120 routed messages, in the shell's registration order."""
    text = read("src/session/net_tables.cpp")
    start = text.index("std::vector<MsgRoute> routes{")
    named = re.findall(r'\{"(\w+)", "on\w+", "\w*"\}', text[start:text.index("};", start)])
    block = lambda name: re.search(name + r"\[\] = \{(.*?)\};", text, re.S).group(1)
    stems = re.findall(r'"(\w+)"', block("kAccountStems"))
    table = re.findall(r'"(\w+)"', block("kNamedTableMessages"))
    treasure = re.findall(r'"(\w+)"', block("kTreasureKeys"))
    at = text.index("battle[] = {")
    battle = re.findall(r'\{"(\w+)", "\w+"\}', text[at:text.index("};", at)])
    out = (named + table + ["Desk2TreasureSrv" + k for k in treasure] + ["Client2ProxyAck" + s for s in stems] +
           ["Client2ProxyAckGetMailNeedUpdate"] + battle)
    if len(out) != 120 or len(set(out)) != 120:
        sys.exit("handler_coverage: read %d routes (%d distinct), not the shell's 120" % (len(out), len(set(out))))
    return out


def senders():
    """(sender, request message) of every typed sender."""
    return re.findall(r'X\((send\w+), "(\w+)"\)', read("src/session/net_senders.h"))


def traces(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, _, files in os.walk(path):
                for name in files:
                    if name == "trace.jsonl":
                        yield os.path.join(folder, name)
        elif os.path.exists(path):
            yield path


def main():
    paths = sys.argv[1:] or [os.path.join(ROOT, "build", "e2e")]
    received, sent, runs = set(), set(), 0
    for trace in traces(paths):
        runs += 1
        with open(trace, encoding="utf-8", errors="replace") as f:
            for line in f:
                try:
                    row = json.loads(line)
                except ValueError:
                    continue
                if row.get("kind") == "recv":
                    received.add(row.get("type"))
                elif row.get("kind") == "send":
                    sent.add(row.get("type"))
    routes, requests = handlers(), senders()
    unexplained = 0

    def report(title, items, reached):
        nonlocal unexplained
        hit = [i for i in items if i[1] in reached]
        print("%s: %d of %d reached" % (title, len(hit), len(items)))
        for label, message in items:
            if message in reached:
                continue
            reason = REASONS.get(message)
            unexplained += reason is None
            print("  unreached %-40s %s" % (label, reason or "NO REASON GIVEN"))

    print("%d traced runs" % runs)
    report("handlers", [(m, m) for m in routes], received)
    report("senders", requests, sent)
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
