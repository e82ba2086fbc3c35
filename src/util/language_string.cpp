/*
 * Holds the interface texts in English and Hindi and picks between them. load() reads the stored
 * language and passes it through chooseLanguage, so the object it builds gets one of the two known
 * names. lookup() then finds the table with tableOf and searches it for the key. English is the
 * answer to every unknown language, but there is no such fallback for a single key.
 */
#include "util/language_string.h"

#include "platform/user_default.h"

namespace felt {

namespace {

// These names serve both as the values compared with the stored setting and as the ones handed to
// tableOf, so changing one would make settings already saved under the old name read as English.
constexpr const char* kEnglish = "English";
constexpr const char* kHindi = "Hindi";

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Keys are matched exactly, so they must keep their spelling, odd ones included. Blanks at the
// start or end, as in " Players" and "OTP send to ", belong to the text, which is meant to be
// joined to something else.
const StringTable& LanguageString::English() {
  static const StringTable table{
      {"Facebook", "Facebook"},
      {"Whatsapp", "Whatsapp"},
      {"Share", "Share"},
      {"login_play", "Play Now"},
      {"login_cash", "Cash"},
      {"login_bouns", "Bonus"},
      {"login_holderNumber", "Enter mobile number"},
      {"login_ENTER", "ENTER"},
      {"login_OTP", "OTP send to "},
      {"login_receive", "Didn't receive the OTP?"},
      {"login_resend", "Resend"},
      {"login_s", "s"},
      {"gamelist_online", "Online"},
      {"gamelist_maxPlayer", "Max Players"},
      {"gamelist_minEntry", "Min Entry"},
      {"gamelist_entryFee", "Entry Fee"},
      {"gamelist_pointValue", "Point Value"},
      {"gamelist_active", "Active"},
      {"gamelist_player", " Players"},
      {"gamelist_free", "Free"},
      {"filter_player", "Players"},
      {"filter_typr", "Type"},
      {"more_menu", "Menu"},
      {"leaveTable", "Leave Table"},
      {"tips", "Tips"},
      {"switchTableTip", "Do you want to switch to another table?"},
      {"offline", "Offline"},
      {"waiting", "Waiting"},
      {"points_Pure", "Pure Sequence"},
      {"Sequence", "Sequence"},
      {"Set", "Set"},
      {"Invalid", "Invalid"},
      {"points_waitPlayer", "Waiting for other players"},
      {"points_waitTime", "The game will start in %d second(s)"},
      {"points_waitDeclare", "Waiting for the other players to declare"},
      {"points_bigCard", " won the toss and will play first. Reseating players in their order."},
      {"points_score", "Score:%d"},
      {"points_winDeclare", "You won! Waiting for the other players to declare."},
      {"points_loseDeclare", " has declared. Group your cards and declare."},
      {"points_finishSlot", "FINISH\nSLOT"},
      {"points_closeDeck", "Closed Deck"},
      {"points_openDeck", "Open Deck"},
      {"points_btnDrop", "Drop"},
      {"points_btnDiscard", "Discard"},
      {"points_btnGroup", "Group"},
      {"points_btnFinish", "Finish"},
      {"points_switchTip", "You will lose %d.Are you sure you want to switch table?"},
      {"points_lobbyTip", "You will lose %d.Are you sure you want to leave the table?"},
      {"pool_score", "Score"},
      {"pool_deal", "Deal"},
      {"pool_scoreTitle", "Score Board"},
      {"unknown_error", "unknown error:"},
      {"rebateInfo_error", "Rebate query failed:"},
  };
  return table;
}

// Carries the same keys as the English table, and a new key has to go into both, because lookup()
// does not try English when a Hindi entry is absent. Each "%d" must stay in the translation, as
// must the outer blanks and the line break in "points_finishSlot".
const StringTable& LanguageString::Hindi() {
  static const StringTable table{
      {"Facebook", "फेसबुक"},
      {"Whatsapp", "व्हाट्सएप"},
      {"Share", "साझा करें"},
      {"login_play", "अभी खेलें"},
      {"login_cash", "नकद"},
      {"login_bouns", "बोनस"},
      {"login_holderNumber", "मोबाइल नंबर दर्ज करें"},
      {"login_ENTER", "दर्ज करें"},
      {"login_OTP", "OTP भेजा गया "},
      {"login_receive", "OTP नहीं मिला?"},
      {"login_resend", "फिर से भेजें"},
      {"login_s", "से."},
      {"gamelist_online", "ऑनलाइन"},
      {"gamelist_maxPlayer", "अधिकतम खिलाड़ी"},
      {"gamelist_minEntry", "न्यूनतम प्रवेश"},
      {"gamelist_entryFee", "प्रवेश शुल्क"},
      {"gamelist_pointValue", "पॉइंट मूल्य"},
      {"gamelist_active", "सक्रिय"},
      {"gamelist_player", " खिलाड़ी"},
      {"gamelist_free", "मुफ़्त"},
      {"filter_player", "खिलाड़ी"},
      {"filter_typr", "प्रकार"},
      {"more_menu", "मेनू"},
      {"leaveTable", "टेबल छोड़ें"},
      {"tips", "सुझाव"},
      {"switchTableTip", "क्या आप दूसरी टेबल पर जाना चाहते हैं?"},
      {"offline", "ऑफ़लाइन"},
      {"waiting", "प्रतीक्षा"},
      {"points_Pure", "शुद्ध सीक्वेंस"},
      {"Sequence", "सीक्वेंस"},
      {"Set", "सेट"},
      {"Invalid", "अमान्य"},
      {"points_waitPlayer", "दूसरे खिलाड़ियों की प्रतीक्षा है"},
      {"points_waitTime", "खेल %d सेकंड में शुरू होगा"},
      {"points_waitDeclare", "दूसरे खिलाड़ियों के डिक्लेयर करने की प्रतीक्षा है"},
      {"points_bigCard", " ने टॉस जीता और पहले खेलेगा। खिलाड़ियों को उनके क्रम में बैठाया जा रहा है।"},
      {"points_score", "स्कोर:%d"},
      {"points_winDeclare", "आप जीत गए! दूसरे खिलाड़ियों के डिक्लेयर करने की प्रतीक्षा है।"},
      {"points_loseDeclare", " ने डिक्लेयर किया है। अपने पत्तों को समूह में रखें और डिक्लेयर करें।"},
      {"points_finishSlot", "फिनिश\nस्लॉट"},
      {"points_closeDeck", "बंद डेक"},
      {"points_openDeck", "खुला डेक"},
      {"points_btnDrop", "ड्रॉप"},
      {"points_btnDiscard", "फेंकें"},
      {"points_btnGroup", "समूह"},
      {"points_btnFinish", "फिनिश"},
      {"points_switchTip", "आप %d खो देंगे।क्या आप वाकई टेबल बदलना चाहते हैं?"},
      {"points_lobbyTip", "आप %d खो देंगे।क्या आप वाकई टेबल छोड़ना चाहते हैं?"},
      {"pool_score", "स्कोर"},
      {"pool_deal", "डील"},
      {"pool_scoreTitle", "स्कोर बोर्ड"},
      {"unknown_error", "अज्ञात त्रुटि:"},
      {"rebateInfo_error", "रिबेट की जानकारी नहीं मिली:"},
  };
  return table;
}

// Hindi needs both the exact stored name and permission to switch. With switching off a stored
// "Hindi" yields English, and so does "hindi" in lower case.
std::string LanguageString::chooseLanguage(const std::string& stored, bool isCanSwitchLanguage) {
  if (isCanSwitchLanguage && stored == kHindi) return kHindi;
  return kEnglish;
}

LanguageString LanguageString::load(const UserDefault& store, bool isCanSwitchLanguage) {
  // The store is only read: a Hindi setting overruled here stays saved and counts again once
  // switching is allowed.
  return LanguageString(chooseLanguage(store.getStringForKey(kLanguageKey, kEnglish), isCanSwitchLanguage));
}

const StringTable& LanguageString::tableOf(const std::string& language) {
  // Compares the content of the name, and any name but "Hindi" leads to the English table.
  return language == kHindi ? Hindi() : English();
}

// Walks the table from the front and returns a copy of the first match, so the cost grows with the
// number of entries. An unknown key gives an empty string without any notice, which a caller
// cannot tell from an entry whose text is empty. "%d" is returned as it stands, for the caller to
// fill in.
std::string LanguageString::lookup(const std::string& language, std::string_view key) {
  for (const auto& [k, text] : tableOf(language)) {
    if (k == key) return std::string(text);
  }
  return {};
}

}  // namespace felt
