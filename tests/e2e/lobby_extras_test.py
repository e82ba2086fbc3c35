"""The lobby's extras end to end: after the login the controller opens the
daily bonus (today is not signed in) and the player signs in for the day's
reward; the mail badge counts the unread mails and a new mail's push raises
it; back from a Dragon Tiger round the player reads a mail and verifies his
KYC in the account panel, which lists his pay records."""

from felt_e2e import LOBBY_BY, check, main


def extras_answer(env):
    site = env.site("site")
    args = ["--marquee-every", "0", "--games", "1009", "--bet-seconds", "2"]
    with env.devserver("extras", args, site) as server:
        run = env.run_felt("extras", ["--settings", env.settings(server.update_port), "--proxy",
                                      "127.0.0.1:%d" % server.proxy_port, "--login", "guest", "--tour"],
                           LOBBY_BY + 20)
        requests = server.lines("request ")
        text = server.text()
    for request in ("DaliyCheckInConfig", "DaliyCheckIn", "GetCumulativeDays", "GetMailCount", "GetMailList",
                    "GetMailContent", "GetPayRecord", "GetKyc", "CheckKycInfo", "IsPay", "PidPlayerCount"):
        check("request Client2ProxyReq" + request in requests, "no %s request in %s" % (request, requests))
    check("push new mail" in text, "no new mail pushed")
    check("Sign-in: day 3 reward 300" in run.console, "no sign-in:\n" + run.tail())
    check("Mail: read 1" in run.console, "no mail read:\n" + run.tail())
    check("KYC: status 2" in run.console, "no KYC check:\n" + run.tail())
    check("Lobby: players in the rooms of game 1005" in run.console, "no players per room:\n" + run.tail())
    shots = [path for scene, path in run.shots()]
    for panel in ("SignInView", "MailView", "RecordsView"):
        check(any(panel in p for p in shots), "no screenshot of %s: %s" % (panel, shots))


if __name__ == "__main__":
    main([("the extras answer", extras_answer)])
