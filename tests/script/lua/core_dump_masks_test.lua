-- gt.dump masks card numbers, passwords and phone numbers at every depth, as
-- the dump of sent messages does.
-- expect-output: "bankCardNo" = "***"
-- expect-output: = "***5678"
-- expect-output: "nick"
-- expect-count: 0 6222020200112233
-- expect-count: 0 hunter2
-- expect-count: 0 13812345678
-- expect-output: masked dump test passed

gt.dump({
  nick = "kz",
  loginPassword = "hunter2",
  modileNum = "13812345678",
  bank = {bankCardNo = "6222020200112233"},
}, "player")
print("masked dump test passed")
