-- languageString is chosen once for the run and is the choice the session's
-- texts follow; Sound is the one service of gt.soundEngine.
-- expect-output: util language sound test passed

assert(languageString.language == "English", "nothing stored: English")
local English, Hindi = languageString.English, languageString.Hindi
for key in pairs(English) do assert(Hindi[key], "Hindi lacks " .. key) end
assert(languageString[languageString.language].points_waitTime == "The game will start in %d second(s)")
assert(Hindi.unknown_error ~= English.unknown_error)

felt.UserDefault.setStringForKey("language", "Hindi")
assert(languageString.language == "English", "a new choice applies from the next start")

local sound = gt.soundEngine
assert(sound and Sound.create() == sound, "one sound service")
assert(Sound.SID.gongneng_btn == "poker/gongneng_btn" and sound.SID.lobbyBg == "gamebg")
sound:setSoundEffectVolume(40)
assert(sound:getSoundEffectVolume() == 40)
sound:setMusicVolume(70)
assert(sound:getMusicVolume() == 70)
assert(sound:playEffect("") == nil, "an empty name plays nothing")
assert(math.type(sound:playEffect(Sound.SID.fapai)) == "integer", "an effect's handle")
sound:stopEffect(nil)
sound:playMusic(Sound.SID.lobbyBg, true)
sound:stopMusic()
sound:vibrate()
print("util language sound test passed")
