-- The example modules' own texts in the run's language (languageString's
-- `language`, chosen once per process); a key the modules do not carry is
-- looked up in the shell's tables.
local own = {
  English = {
    guest_login = "Guest Login",
    phone_login = "Phone Login",
    agree = "I agree to the",
    agreement = "User Agreement",
    must_agree = "Please accept the User Agreement first",
    phone_title = "PHONE LOGIN",
    phone_number = "Enter your phone number",
    sms_code = "Enter the SMS code",
    get_code = "Get Code",
    code_sent = "A code was sent to ",
    login = "Login",
    bad_number = "Enter a phone number of 10 digits",
    bad_code = "Enter the 4-digit code",
    last_used = "LAST",
    preparing = "Preparing the lobby... ",
    server_switch = "Connecting to another server, please try again",
    id = "ID: ",
    online = " online",
    shop = "Shop",
    settings = "Settings",
    logout = "Log out",
    logout_ask = "Do you want to log out?",
    coming_soon = "Coming soon",
    settings_title = "SETTINGS",
    music = "Music",
    effects = "Sound effects",
    language = "Language",
    language_next = "The language changes at the next start",
    shop_title = "SHOP",
    bonus = "Bonus +",
    pay_with = "Pay with",
    buy = "Buy",
    place_bets = "Place your bets",
    dealing = "Dealing...",
    dragon_wins = "DRAGON WINS",
    tiger_wins = "TIGER WINS",
    tie_wins = "TIE",
    you_win = "You win ",
    bet_refused = "Bet refused",
    round = "Round ",
    back = "Lobby",
    welcome = "Welcome to Felt Cards! Good luck at the tables.",
  },
  Hindi = {
    guest_login = "अतिथि लॉगिन",
    phone_login = "फ़ोन लॉगिन",
    agree = "मैं सहमत हूँ",
    agreement = "उपयोगकर्ता अनुबंध",
    must_agree = "कृपया पहले उपयोगकर्ता अनुबंध स्वीकार करें",
    phone_number = "अपना फ़ोन नंबर दर्ज करें",
    sms_code = "SMS कोड दर्ज करें",
    get_code = "कोड पाएँ",
    login = "लॉगिन",
    shop = "दुकान",
    settings = "सेटिंग्स",
    logout = "लॉग आउट",
    music = "संगीत",
    effects = "ध्वनि",
    language = "भाषा",
    place_bets = "अपना दांव लगाएँ",
    back = "लॉबी",
  },
}

local strings = {}

function strings.language()
  return (languageString and languageString.language) or "English"
end

function strings.get(key)
  local lang = strings.language()
  local text = (own[lang] and own[lang][key]) or own.English[key]
  if text then return text end
  local shell = languageString and languageString[lang]
  return shell and shell[key] or key
end

return strings
