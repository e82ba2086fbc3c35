-- The proxy address book the login module hands to the shell, by channel
-- ("c" + channel id; "c10000" serves every other channel). The back end of
-- the example edition lives beside its update server.
return function()
  local backEnd = Constant.getOss()
  return {
    c10000 = {ip = {{ip = "127.0.0.1", port = "30202"}}, url = backEnd},
    c10049 = {ip = {{ip = "127.0.0.1", port = "30202"}, {ip = "localhost", port = "30202"}}, url = backEnd},
  }
end
