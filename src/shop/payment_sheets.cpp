/*
 * Opens the native payment sheets through the bridge and sends the request for the Razorpay key.
 * Host calls go through call(), which logs a failure. The Razorpay sheet packs its fields into one
 * option text and is refused when a field would break that text or no result callback is set.
 * GlobalState carries what must last between calls: the preload flag and the amount of the pending
 * order.
 */
#include "shop/payment_sheets.h"

#include <string_view>
#include <utility>

#include "platform/host_classes.h"

namespace felt {

std::optional<std::string> razorpayCheckoutOptions(const RazorpaySheet& sheet, std::string* refused) {
  const std::pair<const char*, const std::string*> fields[] = {
      {"name", &sheet.merchantName},
      {"description", &sheet.description},
      {"image", &sheet.logoUrl},
      {"order_id", &sheet.orderId},
      {"theme.color", &sheet.themeColor},
      {"currency", &sheet.currency},
      {"amount", &sheet.amount},
      {"prefill.email", &sheet.prefillEmail},
      {"prefill.contact", &sheet.prefillContact},
  };
  std::string text;
  for (const auto& [name, value] : fields) {
    // Values are not escaped, so a comma or equals sign inside one would blur where an option
    // ends. An empty value passes and gives, for instance, image= with nothing after it.
    if (value->find_first_of(",=") != std::string::npos) {
      if (refused) *refused = name;
      return std::nullopt;
    }
    if (!text.empty()) text += ",";
    text += std::string(name) + "=" + *value;
  }
  return text;
}

PaymentSheets::PaymentSheets(GlobalState& gt, NativeBridge& bridge, Identity& identity, LineSink& log,
                             SendRequest sendReqRazorPayKey)
    : gt_(gt),
      bridge_(bridge),
      identity_(identity),
      log_(log),
      sendReqRazorPayKey_(std::move(sendReqRazorPayKey)) {}

bool PaymentSheets::call(const char* method, std::vector<NativeArg> args) {
  NativeResult answer = bridge_.callStaticMethod(host::kActivity, method, args);
  if (!answer.ok) log_.line(std::string(method) + ": host call failed");
  return answer.ok;
}

void PaymentSheets::startPayForSDK_B_Pay(std::int64_t payType, const std::string& hashStr,
                                         const std::string& partnerIdStr, const std::string& txtnIdStr,
                                         NativeCallback callback) {
  if (identity_.getClientVersion() < "1.1.0" || !gt_.isAndroidPlatform()) return;
  call("startSdkPay", {hashStr + "," + partnerIdStr + "," + txtnIdStr, payType, std::move(callback)});
}

void PaymentSheets::preloadRazorpaySdk() {
  // The flag goes up before the host call, and on other platforms too, so a second call returns
  // here even when the first one failed.
  if (gt_.preloadRazorpay) return;
  gt_.preloadRazorpay = true;
  if (gt_.isAndroidPlatform()) call("preloadRazorpay", {});
  log_.line("---------->>> preloadRazorpaySdk finished ... ");
}

void PaymentSheets::reqRazorPayKey() {
  Value body = Value::table();
  body.set("UserID", gt_.userInfo.get("UserID"));
  if (sendReqRazorPayKey_) sendReqRazorPayKey_(body);
}

void PaymentSheets::reqRazorPayOrderID(double amount) {
  if (identity_.getClientVersion() < "1.1.2") return;
  // The key request carries only the UserID, so the amount is kept in gt_ before it is sent.
  gt_.razorPayAmount = amount;
  reqRazorPayKey();
}

void PaymentSheets::startKZRazorpay(const std::string& razorpayKey, const std::string& merchantName,
                                    const std::string& description, const std::string& image,
                                    const std::string& order_id, const std::string& theme_color,
                                    const std::string& currency, const std::string& amount,
                                    const std::string& prefill_email, const std::string& prefill_contact,
                                    bool useLogo, NativeCallback callback) {
  // Filled by position, so this order must match the fields of RazorpaySheet; ten of them are
  // strings, and two swapped ones would still compile.
  startKZRazorpay(RazorpaySheet{razorpayKey, merchantName, description, image, order_id, theme_color,
                                currency, amount, prefill_email, prefill_contact, useLogo,
                                std::move(callback)});
}

void PaymentSheets::startKZRazorpay(RazorpaySheet sheet) {
  if (!gt_.isAndroidPlatform()) return;
  std::string refused;
  std::optional<std::string> options = razorpayCheckoutOptions(sheet, &refused);
  if (!options) {
    log_.line("startKZRazorpay: refused, " + refused + " holds \",\" or \"=\"");
    return;
  }
  if (!sheet.onResult) {
    log_.line("startKZRazorpay: no result callback, refused");
    return;
  }
  // The key travels as its own argument, outside the option text. sheet was taken by value, so its
  // callback can be moved out here.
  call("startKZRazorpay", {sheet.key, *options, sheet.useLogo, std::move(sheet.onResult)});
}

}  // namespace felt
