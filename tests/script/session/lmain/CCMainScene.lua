-- The session tests' lobby: an empty scene of the class the in-game push shows.
local CCMainScene = class("CCMainScene", felt.Scene)
return CCMainScene
