-- The session tests' login scene: an empty scene of the class the shell returns to.
local CCLoginScene = class("CCLoginScene", felt.Scene)
return CCLoginScene
